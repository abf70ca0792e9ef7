// Shared pieces of the SDL host (host-private).
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

namespace host_sdl {
uint16_t VirtualKey(SDL_Keycode key);
// Windows-1252 text to UTF-8 for SDL.
std::string ToUtf8(const char* text);
// Starts SDL's video on a window system (host/sdl/video.cpp); false with the
// reason, in plain words, when there is none to connect to.
bool VideoStart(std::string* reason);
// Whether SDL's video would run on X (the driver is not chosen otherwise and
// DISPLAY names a display), so that the window can be made before SDL starts.
bool VideoOnX11();
// Makes SDL take over the window made before it started
// (host/sdl/x11_takeover.cpp); null, with SDL's reason, when it cannot.
SDL_Window* AdoptX11Window(std::string* why);
}  // namespace host_sdl
