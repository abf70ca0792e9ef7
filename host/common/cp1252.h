// Text conversions shared by the displays and the clipboard (host-private).
#pragma once
#include <string>

namespace host_text {
// UTF-8 to Windows-1252; characters the code page cannot hold are dropped.
std::string Utf8ToCp1252(const char* utf8);
}  // namespace host_text
