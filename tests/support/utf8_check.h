#pragma once
// Well-formedness of UTF-8 text made from recorded bytes, for tests and the
// fuzz target.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorn::test {

// Number of code points in `s`, or -1 when `s` is not well-formed UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
inline int utf8CodePoints(std::string_view s) {
  int count = 0;
  for (std::size_t i = 0; i < s.size(); ++count) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) n = 1, cp = c;
    else if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return -1;
    if (i + n > s.size()) return -1;
    for (std::size_t k = 1; k < n; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return -1;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return -1;
    i += n;
  }
  return count;
}

inline bool isWellFormedUtf8(std::string_view s) { return utf8CodePoints(s) >= 0; }

}  // namespace vorn::test
