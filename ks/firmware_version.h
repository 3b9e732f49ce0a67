#pragma once
// The recorder's firmware version as text, from the six FW_Ver digits of
// the trip header.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dtg/records.h"

namespace vorn::ks {

// "V1.2.0.3 B1.5" for the digits 1, 2, 0, 3, 1, 5; nothing when a byte is
// above 9, since the bytes then hold no version.
std::optional<std::string> firmwareVersionText(std::span<const std::uint8_t, hdr::FW_Ver_Size> digits);

}  // namespace vorn::ks
