#pragma once
// The one place where text crosses between CP949 (the Korean ANSI code page
// of the recorders, KS files and logs) and UTF-8 (everything else).
#include <string>
#include <string_view>

namespace vorn::cp949 {

// CP949 bytes to UTF-8. A byte sequence that is not valid CP949 becomes '?'
// per offending byte; NUL bytes are kept.
std::string toUtf8(std::string_view cp949);

// UTF-8 to CP949. A character that CP949 cannot hold, or an invalid UTF-8
// sequence, becomes the code page's default character '?'.
std::string fromUtf8(std::string_view utf8);

}  // namespace vorn::cp949
