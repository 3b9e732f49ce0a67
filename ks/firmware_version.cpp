/*
 * Formats six version digits, rejecting the whole set when one exceeds 9, which also keeps the
 * text well within the buffer.
 */
#include "ks/firmware_version.h"

#include <algorithm>
#include <cstdio>

namespace vorn::ks {

std::optional<std::string> firmwareVersionText(std::span<const std::uint8_t, hdr::FW_Ver_Size> d) {
  if (std::any_of(d.begin(), d.end(), [](std::uint8_t digit) { return digit > 9; })) return std::nullopt;
  char buf[32];
  std::snprintf(buf, sizeof buf, "V%i.%i.%i.%i B%i.%i", d[0], d[1], d[2], d[3], d[4], d[5]);
  return buf;
}

}  // namespace vorn::ks
