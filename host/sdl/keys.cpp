/*
 * Turns a key code into its virtual-key number in two stages: runs that are consecutive in both
 * numberings are shifted by an offset, and the remaining keys go through a switch. It keeps no
 * state, and the ranges don't overlap, so their order is free.
 */
#include "host/sdl/sdl_host.h"

namespace host_sdl {

// SDL key codes onto Windows virtual-key numbers (0 for keys without one).
uint16_t VirtualKey(SDL_Keycode k) {
    // SDL letter codes are lowercase ASCII, virtual keys uppercase: SDLK_c gives 'A' + 2 = 0x43,
    // with or without Shift.
    if (k >= SDLK_a && k <= SDLK_z) return uint16_t('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return uint16_t('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return uint16_t(0x70 + (k - SDLK_F1));
    // Starts at 1 because SDL numbers keypad 0 after keypad 9; keypad 0 has its own case below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return uint16_t(0x61 + (k - SDLK_KP_1));
    switch (k) {
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
        // Left and right modifiers merge, so the result can't tell the sides apart.
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
        case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
        case SDLK_LALT: case SDLK_RALT: return 0x12;
        case SDLK_PAUSE: return 0x13;
        case SDLK_CAPSLOCK: return 0x14;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_SPACE: return 0x20;
        case SDLK_PAGEUP: return 0x21;
        case SDLK_PAGEDOWN: return 0x22;
        case SDLK_END: return 0x23;
        case SDLK_HOME: return 0x24;
        case SDLK_LEFT: return 0x25;
        case SDLK_UP: return 0x26;
        case SDLK_RIGHT: return 0x27;
        case SDLK_DOWN: return 0x28;
        case SDLK_INSERT: return 0x2D;
        case SDLK_DELETE: return 0x2E;
        case SDLK_KP_0: return 0x60;
        case SDLK_KP_MULTIPLY: return 0x6A;
        case SDLK_KP_PLUS: return 0x6B;
        case SDLK_KP_MINUS: return 0x6D;
        case SDLK_KP_PERIOD: return 0x6E;
        case SDLK_KP_DIVIDE: return 0x6F;
        case SDLK_NUMLOCKCLEAR: return 0x90;
        case SDLK_SCROLLLOCK: return 0x91;
        // Punctuation is matched by the unshifted character the layout gives, so a key yielding,
        // say, é ends at 0.
        case SDLK_SEMICOLON: return 0xBA;
        case SDLK_EQUALS: return 0xBB;
        case SDLK_COMMA: return 0xBC;
        case SDLK_MINUS: return 0xBD;
        case SDLK_PERIOD: return 0xBE;
        case SDLK_SLASH: return 0xBF;
        case SDLK_BACKQUOTE: return 0xC0;
        case SDLK_LEFTBRACKET: return 0xDB;
        case SDLK_BACKSLASH: return 0xDC;
        case SDLK_RIGHTBRACKET: return 0xDD;
        case SDLK_QUOTE: return 0xDE;
        default: return 0;
    }
}

}  // namespace host_sdl
