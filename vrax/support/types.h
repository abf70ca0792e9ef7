// Basic types shared by the whole framework and the application.
#pragma once
#include <cstddef>
#include <cstdint>

using Err = uint16_t;   // 0 is success; the high byte of a failure names the module
using Tag = uint32_t;   // four characters, the first in the most significant byte

constexpr Tag MakeTag(char a, char b, char c, char d) {
    return (Tag(uint8_t(a)) << 24) | (Tag(uint8_t(b)) << 16) | (Tag(uint8_t(c)) << 8) | Tag(uint8_t(d));
}
// TAG("Main") for a four-character literal.
constexpr Tag TAG(const char (&s)[5]) { return MakeTag(s[0], s[1], s[2], s[3]); }

struct Rect {
    int16_t x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Error codes that several modules share.
namespace errc {
constexpr Err ok = 0;
constexpr Err badParams = 0xF001;       // bad parameters
constexpr Err notHandled = 0xF100;      // nobody handled the request / not supported
constexpr Err memBadArg = 0xF201;
constexpr Err memNotStarted = 0xF202;
constexpr Err noMemory = 0xF204;        // out of memory, or a request above 4 MB
constexpr Err noGlobals = 0xF403;       // no globals under that module id
constexpr Err tickRegister = 0xF803;
}  // namespace errc

// Module ids (high byte names the module; also the high byte of its error codes).
namespace modid {
constexpr uint16_t memory = 0xF200;
constexpr uint16_t tick = 0xF800;
constexpr uint16_t files = 0xF600;
constexpr uint16_t progress = 0xF601;
constexpr uint16_t window = 0xF700;
constexpr uint16_t graphics = 0xF500;
constexpr uint16_t forms = 0xF000;
constexpr uint16_t input = 0xFA00;
constexpr uint16_t notify = 0xF100;  // the notification registry
}  // namespace modid
