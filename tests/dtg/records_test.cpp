#include "dtg/records.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

tst_DATA filled(std::uint8_t b) {
  tst_DATA s;
  s.bytes.fill(b);
  return s;
}

// Only the reader's unwritten samples skip clearing: memory that held other
// samples before still gives cleared ones through the usual calls.
TEST(SampleVector, ResizeAndEmplaceStillClearReusedMemory) {
  SampleVector v(100, filled(0xAB));
  v.clear();
  v.resize(50);
  v.emplace_back();
  for (const auto& s : v) ASSERT_EQ(s.bytes, tst_DATA{}.bytes);

  v.insert(v.end(), UnwrittenSamples(0), UnwrittenSamples(4));  // at the end: left for the caller to fill
  EXPECT_EQ(v.size(), 55u);
}

}  // namespace
}  // namespace vorn
