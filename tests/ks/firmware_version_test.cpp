#include "ks/firmware_version.h"

#include <gtest/gtest.h>

#include <array>

namespace vorn::ks {
namespace {

TEST(FirmwareVersionText, SixDigitsOrNoVersion) {
  const struct {
    std::array<std::uint8_t, hdr::FW_Ver_Size> bytes;
    std::optional<std::string> text;
  } cases[] = {
      {{1, 2, 0, 3, 1, 5}, "V1.2.0.3 B1.5"},
      {{1, 0, 2, 5, 3, 0}, "V1.0.2.5 B3.0"},
      {{0, 0, 0, 0, 0, 0}, "V0.0.0.0 B0.0"},
      {{9, 9, 9, 9, 9, 9}, "V9.9.9.9 B9.9"},
      {{10, 0, 0, 0, 0, 0}, std::nullopt},    // first byte one past a digit
      {{1, 0, 2, 5, 3, 0x30}, std::nullopt},  // an ASCII '0' is no digit here
      {{1, 2, 3, 255, 1, 5}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(firmwareVersionText(c.bytes), c.text) << int(c.bytes[0]) << int(c.bytes[5]);
}

}  // namespace
}  // namespace vorn::ks
