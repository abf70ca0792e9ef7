// Shared pieces of the SDL host (host-private).
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

namespace host_sdl {
uint16_t VirtualKey(SDL_Keycode key);
// Windows-1252 text to UTF-8 for SDL.
std::string ToUtf8(const char* text);
// Begins starting SDL's video on a thread (host/sdl/video.cpp); false at once,
// with the reason, when there is no display to connect to.
bool VideoBegin(std::string* reason);
// Waits for the start to finish; true when the video is up. A start that
// failed ends the program (see HOST_DisplayOpen). False when it was never begun.
bool VideoReady();
// True while the start begun by VideoBegin may still be running.
bool VideoStarting();
// Stops the video (after waiting for its start).
void VideoEnd();
}  // namespace host_sdl
