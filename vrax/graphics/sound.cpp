// The framework's five sounds.
#include "host/host.h"
#include "vrax/graphics/graphics.h"
#include "vrax/graphics/resource_access.h"

namespace {
// Plays a WAVE resource `times` times; false when it does not exist.
bool PlayWave(uint32_t id, int times) {
    gfx::HeldResource wave(TAG("WAVE"), id);
    if (!wave) return false;
    // Also false when a play fails partway, so the caller then beeps even after some repeats.
    for (int i = 0; i < times; ++i)
        if (!HOST_SoundPlayWave(wave.data(), wave.size())) return false;
    return true;
}
}  // namespace

// Sounds 0 and 3 try a resource first and beep only if that fails; the others beep at once. An
// unknown number is silent, and the result is 0 either way.
Err SND_Play(int16_t sound, uint32_t) {
    switch (sound) {
        case 0:
            if (!PlayWave(10000, 1)) HOST_SoundBeep(HostBeep::Default);
            break;
        case 1: HOST_SoundBeep(HostBeep::Asterisk); break;
        case 2: HOST_SoundBeep(HostBeep::Hand); break;
        case 3:
            if (!PlayWave(10001, 3)) HOST_SoundBeep(HostBeep::Exclamation);
            break;
        case 4: HOST_SoundBeep(HostBeep::Question); break;
        default: break;
    }
    return 0;
}
