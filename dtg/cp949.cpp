/*
 * Converts text between CP949 and UTF-8 in both directions. The Windows branch goes through UTF-16
 * as an intermediate form, while the other branch converts directly with iconv and substitutes "?"
 * itself. Both calls keep no state between them, and empty input gives an empty string.
 */
#include "dtg/cp949.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#endif

namespace vorn::cp949 {

#ifdef _WIN32

namespace {
std::wstring toWide(std::string_view s, UINT cp, DWORD flags) {
  // The API treats a length of zero as an error, so empty input never reaches it.
  if (s.empty()) return {};
  // The first call only measures. Passing the length explicitly keeps embedded NULs and counts no
  // terminator.
  const int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}
std::string fromWide(const std::wstring& w, UINT cp) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}
}  // namespace

std::string toUtf8(std::string_view cp949) { return fromWide(toWide(cp949, 949, 0), CP_UTF8); }
std::string fromUtf8(std::string_view utf8) { return fromWide(toWide(utf8, CP_UTF8, 0), 949); }

#else

namespace {

// Converts with iconv; an input sequence that cannot be converted is replaced
// by `replacement` and skipped: `skip(in, left)` tells how many bytes to drop.
template <typename Skip>
std::string convert(const char* to, const char* from, std::string_view input, std::string_view replacement,
                    Skip skip) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  std::string out;
  // Two-byte Hangul grows to three bytes in UTF-8: 100 input bytes reserve 158.
  out.reserve(input.size() * 3 / 2 + 8);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char buf[4096];
  while (inLeft > 0) {
    char* outPtr = buf;
    std::size_t outLeft = sizeof buf;
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Appended before the result is checked, since a failing call has still converted everything
    // ahead of the bad sequence.
    out.append(buf, static_cast<std::size_t>(outPtr - buf));
    if (rc == static_cast<std::size_t>(-1)) {
      // Only `buf` was full; `in` and `inLeft` have already moved on.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (incomplete sequence at the end): replace and go on.
      out.append(replacement);
      const std::size_t n = skip(in, inLeft);
      in += n;
      inLeft -= n;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

std::size_t utf8SequenceLength(const char* p, std::size_t left) {
  const auto c = static_cast<unsigned char>(*p);
  std::size_t n = 1;
  if (c >= 0xF0 && c < 0xF8) n = 4;
  else if (c >= 0xE0) n = 3;
  else if (c >= 0xC0) n = 2;
  // A cut-off sequence drops one byte at a time: a final E2 82 gives n = 3 with 2 left, so each
  // byte becomes its own "?".
  if (n > left) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

std::string toUtf8(std::string_view cp949) {
  // Skipping a single byte lets valid text right after a bad one survive.
  return convert("UTF-8", "CP949", cp949, "?", [](const char*, std::size_t) { return std::size_t{1}; });
}

std::string fromUtf8(std::string_view utf8) {
  return convert("CP949", "UTF-8", utf8, "?", utf8SequenceLength);
}

#endif

}  // namespace vorn::cp949
