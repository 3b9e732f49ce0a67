#include "cli/json_text.h"

#include <cstdio>

#include "cli/terminal_text.h"

namespace vorn::cli {

std::string jsonString(std::string_view s) {
  std::string out = "\"";
  out.reserve(s.size() + 2);
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const std::size_t n = utf8SequenceLength(s, i);
      if (n == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(s, i, n);
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[7];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

std::string escapedStrayBytes(std::string_view s) {
  bool stray = false;
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c >= 0x80 ? utf8SequenceLength(s, i) : 1;
    if (n == 0) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
      stray = true;
      ++i;
      continue;
    }
    if (c == '\\') out += '\\';
    out.append(s, i, n);
    i += n;
  }
  return stray ? out : std::string();
}

std::string jsonPathMembers(std::string_view utf8Path) {
  std::string out = "\"path\": " + jsonString(utf8Path);
  if (const std::string bytes = escapedStrayBytes(utf8Path); !bytes.empty())
    out += ", \"path_bytes\": " + jsonString(bytes);
  return out;
}

}  // namespace vorn::cli
