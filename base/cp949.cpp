#include "base/cp949.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#endif

namespace vorn::cp949 {

#ifdef _WIN32

namespace {
std::wstring toWide(std::string_view s, UINT cp, DWORD flags) {
  if (s.empty()) return {};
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

// One iconv conversion descriptor, closed when it goes out of scope.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// UTF-8 to CP949 with iconv; an input sequence that cannot be converted is
// replaced by '?' and skipped: `skip(in, left)` tells how many bytes to drop.
// Only bytes that iconv left unread are ever skipped.
template <typename Skip>
std::string convert(const char* to, const char* from, std::string_view input, Skip skip) {
  const Converter cd(to, from);
  std::string out;
  out.reserve(input.size() * 3 / 2 + 8);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char buf[4096];
  while (inLeft > 0) {
    char* outPtr = buf;
    std::size_t outLeft = sizeof buf;
    const std::size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buf, static_cast<std::size_t>(outPtr - buf));
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (incomplete sequence at the end): replace and go on.
      out += '?';
      const std::size_t n = inLeft == 0 ? 0 : std::min(skip(in, inLeft), inLeft);
      in += n;
      inLeft -= n;
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::size_t utf8SequenceLength(const char* p, std::size_t left) {
  const auto c = static_cast<unsigned char>(*p);
  std::size_t n = 1;
  if (c >= 0xF0 && c < 0xF8) n = 4;
  else if (c >= 0xE0) n = 3;
  else if (c >= 0xC0) n = 2;
  if (n > left) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
  return n;
}

// The structure of CP949 text: ASCII bytes stand for themselves; a lead byte
// and a trail byte form one two-byte code, defined or not; any other byte is
// invalid on its own.
bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool isTrailByte(unsigned char b) {
  return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// Appends the UTF-8 form of one two-byte code, or '?' when the code page
// does not define it. The code is converted alone, so whatever iconv reports
// and however far it read, the bytes around the code are never touched:
// glibc, for one, takes both bytes of A2 E8 before it calls them invalid.
void appendTwoByteCode(const Converter& cd, const char* code, std::string& out) {
  char in[2] = {code[0], code[1]};
  char* inPtr = in;
  std::size_t inLeft = sizeof in;
  char buf[16];
  char* outPtr = buf;
  std::size_t outLeft = sizeof buf;
  iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  const std::size_t rc = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
  if (rc == static_cast<std::size_t>(-1) || inLeft != 0 || outPtr == buf)
    out += '?';
  else
    out.append(buf, static_cast<std::size_t>(outPtr - buf));
}

}  // namespace

std::string toUtf8(std::string_view cp949) {
  const Converter cd("UTF-8", "CP949");
  std::string out;
  out.reserve(cp949.size() * 3 / 2 + 8);
  std::size_t i = 0;
  while (i < cp949.size()) {
    const auto b = static_cast<unsigned char>(cp949[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (isLeadByte(b) && i + 1 < cp949.size() && isTrailByte(static_cast<unsigned char>(cp949[i + 1]))) {
      appendTwoByteCode(cd, cp949.data() + i, out);
      i += 2;
    } else {
      out += '?';  // the next byte, if any, is read on its own
      ++i;
    }
  }
  return out;
}

std::string fromUtf8(std::string_view utf8) { return convert("CP949", "UTF-8", utf8, utf8SequenceLength); }

#endif

}  // namespace vorn::cp949
