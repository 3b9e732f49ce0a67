#pragma once
// The one place where text crosses between CP949 (the Korean ANSI code page
// of the recorders, KS files and logs) and UTF-8 (everything else).
#include <string>
#include <string_view>

namespace vorn::cp949 {

// CP949 bytes to UTF-8. A lead byte (0x81..0xFE) and a trail byte form one
// two-byte code; a code that the code page does not define becomes one '?'.
// A byte that starts no code (0x80, 0xFF, a lead byte without its trail
// byte) becomes '?' and the byte after it is read on its own. ASCII bytes,
// NUL included, are kept.
std::string toUtf8(std::string_view cp949);

// UTF-8 to CP949. A character that CP949 cannot hold, or an invalid UTF-8
// sequence, becomes the code page's default character '?'.
std::string fromUtf8(std::string_view utf8);

}  // namespace vorn::cp949
