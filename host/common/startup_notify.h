// The desktop's startup notification (the freedesktop "startup-notification"
// messages): a launcher that shows a busy pointer until the program's window
// is up passes an id in DESKTOP_STARTUP_ID, and the program ends the launch
// with a "remove" message broadcast in 20-byte pieces (host-private).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host_startup {

// "remove: ID=<id>", the id quoted when it holds a space, a double quote or
// a backslash (those two then escaped with a backslash).
std::string RemoveMessage(const std::string& id);

// The message with its terminating zero in 20-byte pieces, the last padded
// with zeros: the first goes as _NET_STARTUP_INFO_BEGIN, the others as
// _NET_STARTUP_INFO.
std::vector<std::array<uint8_t, 20>> Pieces(const std::string& message);

}  // namespace host_startup
