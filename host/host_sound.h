// Sound output. Everything is synchronous and silent without an audio device.
#pragma once
#include <cstddef>
#include <cstdint>

// Plays a RIFF WAVE image from memory and returns when it has finished.
// False when the data is not a playable WAVE (nothing is played).
bool HOST_SoundPlayWave(const uint8_t* data, size_t size);
// The system's alert sounds, made as short generated tones.
enum class HostBeep : uint8_t { Default, Asterisk, Hand, Exclamation, Question };
void HOST_SoundBeep(HostBeep kind);
