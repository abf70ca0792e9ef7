// Sounds through SDL audio, played synchronously; silent without a device.
#include <cmath>
#include <cstdio>
#include <vector>

#include "host/host_sound.h"
#include "host/posix/posix_host.h"
#include "host/sdl/sdl_host.h"

namespace {
bool g_audioFailed = false;

// Whether the kernel lists a sound card. Without one, ALSA's library writes
// its failure to find a device on stderr, so it is not tried at all.
bool HasSoundCard() {
    FILE* f = std::fopen("/proc/asound/cards", "r");
    if (!f) return false;
    char line[160];
    bool card = false;
    while (!card && std::fgets(line, sizeof line, f)) {
        int n = -1;
        card = std::sscanf(line, " %d [", &n) == 1 && n >= 0;
    }
    std::fclose(f);
    return card;
}

// Audio is started when the first sound is played, never at program start.
// The sound servers come first; ALSA only where a card exists. A driver
// chosen by the user's environment (SDL_AUDIODRIVER) is left as it is.
bool EnsureAudio() {
    if (g_audioFailed) return false;
    if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
    SDL_SetHint(SDL_HINT_AUDIODRIVER, HasSoundCard() ? "pipewire,pulseaudio,alsa" : "pipewire,pulseaudio");
    // Outside a user session the sound libraries say so on stderr.
    host_posix::QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        g_audioFailed = true;
        return false;
    }
    return true;
}

// Queues the samples and waits until the device has played them.
void PlayQueued(const SDL_AudioSpec& want, const uint8_t* data, uint32_t size) {
    SDL_AudioSpec have{};
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) return;
    if (SDL_QueueAudio(dev, data, size) == 0) {
        SDL_PauseAudioDevice(dev, 0);
        // Bounded wait: a stuck device must not hang the program.
        uint32_t bytesPerSec = uint32_t(want.freq) * want.channels * (SDL_AUDIO_BITSIZE(want.format) / 8);
        uint32_t limit = SDL_GetTicks() + (bytesPerSec ? size * 1000u / bytesPerSec : 0) + 2000;
        while (SDL_GetQueuedAudioSize(dev) > 0 && int32_t(SDL_GetTicks() - limit) < 0) SDL_Delay(5);
        SDL_Delay(30);
    }
    SDL_CloseAudioDevice(dev);
}
}  // namespace

bool HOST_SoundPlayWave(const uint8_t* data, size_t size) {
    if (!data || size < 12 || size > 0x7FFFFFFF) return false;
    // SDL's loader needs the audio subsystem only for playing; parse first.
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return false;
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return false;
    if (EnsureAudio()) {
        spec.callback = nullptr;
        PlayQueued(spec, buf, len);
    }
    SDL_FreeWAV(buf);
    return true;
}

void HOST_SoundBeep(HostBeep kind) {
    if (!EnsureAudio()) return;
    // Frequency and length of each alert tone.
    int freq = 880, ms = 120;
    switch (kind) {
        case HostBeep::Default: freq = 880; ms = 100; break;
        case HostBeep::Asterisk: freq = 1320; ms = 120; break;
        case HostBeep::Hand: freq = 330; ms = 250; break;
        case HostBeep::Exclamation: freq = 660; ms = 200; break;
        case HostBeep::Question: freq = 990; ms = 150; break;
    }
    const int rate = 22050;
    std::vector<int16_t> samples(size_t(rate) * size_t(ms) / 1000);
    for (size_t i = 0; i < samples.size(); ++i) {
        double t = double(i) / rate;
        double fade = std::min(1.0, std::min(double(i), double(samples.size() - i)) / (rate * 0.01));
        samples[i] = int16_t(6000.0 * fade * std::sin(2 * M_PI * freq * t));
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    PlayQueued(want, reinterpret_cast<const uint8_t*>(samples.data()), uint32_t(samples.size() * 2));
}
