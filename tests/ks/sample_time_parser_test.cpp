#include "ks/sample_time_parser.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn::ks {
namespace {

// Whatever order the times come in, the cached parse equals the plain one.
TEST(SampleTimeParser, AgreesWithParseRecordTime) {
  for (int currentYear : {2014, 2090}) {
    SampleTimeParser parser(currentYear);
    auto check = [&](const RecordTime& t) {
      const auto want = parseRecordTime(t, currentYear);
      const auto got = parser.parse(t);
      ASSERT_EQ(got.has_value(), want.has_value()) << recordTimeText(t);
      if (want) {
        ASSERT_EQ(got->centis, want->centis) << recordTimeText(t);
      }
    };
    // Every year, month and day byte up to a little past their ranges, with edge times.
    for (int y = 0; y < 256; ++y)
      for (int m = 0; m <= 13; ++m)
        for (int d = 0; d <= 32; ++d)
          for (const auto& hms : {std::array<int, 4>{0, 0, 0, 0}, std::array<int, 4>{23, 59, 59, 99},
                                  std::array<int, 4>{24, 0, 0, 0}, std::array<int, 4>{12, 60, 0, 0},
                                  std::array<int, 4>{12, 0, 60, 255}, std::array<int, 4>{9, 5, 0, 100},
                                  std::array<int, 4>{23, 59, 59, 255}})
            check(RecordTime{{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d),
                              static_cast<std::uint8_t>(hms[0]), static_cast<std::uint8_t>(hms[1]),
                              static_cast<std::uint8_t>(hms[2]), static_cast<std::uint8_t>(hms[3])}});
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; ++i) {
      RecordTime t;
      for (auto& b : t.bytes) b = static_cast<std::uint8_t>(rng() % 64);
      t.bytes[6] = static_cast<std::uint8_t>(rng() % 128);  // hundredths on both sides of 99
      check(t);
    }
  }
}

}  // namespace
}  // namespace vorn::ks
