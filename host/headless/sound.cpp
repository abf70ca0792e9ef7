// The headless host plays nothing; it logs what would have been played.
#include <string>

#include "host/headless/headless.h"
#include "host/host_sound.h"


bool HOST_SoundPlayWave(const uint8_t* data, size_t size) {
    // Same acceptance as the real host: a RIFF WAVE header.
    if (!data || size < 12 || std::string(reinterpret_cast<const char*>(data), 4) != "RIFF" ||
        std::string(reinterpret_cast<const char*>(data) + 8, 4) != "WAVE")
        return false;
    HeadlessLogSound("wave " + std::to_string(size));
    return true;
}

void HOST_SoundBeep(HostBeep kind) { HeadlessLogSound("beep " + std::to_string(int(kind))); }
