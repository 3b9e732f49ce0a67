#include "dtg/sample_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "dtg/records.h"

namespace vorn {
namespace {

Sample filled(std::uint8_t b) {
  Sample s;
  s.bytes.fill(b);
  return s;
}

// Memory as the reader's blocks give it: samples one after the other in
// shared memory.
struct Block {
  std::shared_ptr<Sample[]> samples = std::make_shared<Sample[]>(8);
  std::shared_ptr<const void> keeper() const { return samples; }
  Block() {
    for (std::uint8_t k = 0; k < 8; ++k) samples[k] = filled(k);
  }
};

// Memory that held other samples before gives cleared ones.
TEST(SampleStore, ResizeAndEmplaceStillClearReusedMemory) {
  SampleVector v(100, filled(0xAB));
  v.clear();
  v.resize(50);
  v.emplace_back();
  for (const auto& s : v) ASSERT_EQ(s.bytes, Sample{}.bytes);

  v.appendToFill(4);  // at the end, for the caller to fill
  EXPECT_EQ(v.size(), 55u);
}

TEST(SampleStore, SamplesInPlaceGrowOnlyByTheRunThatFollowsInTheSameMemory) {
  Block block, other;
  SampleVector v = SampleVector::inPlace(block.keeper(), &block.samples[1], 2);
  EXPECT_TRUE(v.isInPlace());
  EXPECT_FALSE(v.extendInPlace(block.keeper(), &block.samples[4], 1));  // a gap
  EXPECT_FALSE(v.extendInPlace(other.keeper(), &block.samples[3], 1));  // held by another keeper
  EXPECT_TRUE(v.extendInPlace(block.keeper(), &block.samples[3], 2));
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v.data(), &block.samples[1]);
  for (std::size_t k = 0; k < v.size(); ++k) EXPECT_EQ(v[k].bytes, filled(static_cast<std::uint8_t>(k + 1)).bytes);
  EXPECT_EQ(v.back().bytes, filled(4).bytes);
  EXPECT_THROW(v.at(4), std::out_of_range);
}

// A trip keeps its memory alive, shares it when copied, and changing its
// samples never writes into memory that others see.
TEST(SampleStore, ChangesGoToACopyOfItsOwnAndTheMemoryLivesAsLongAsItIsSeen) {
  Block block;
  const std::weak_ptr<const void> watch = block.keeper();
  SampleVector v = SampleVector::inPlace(block.keeper(), &block.samples[0], 3);
  SampleVector shared = v;
  block = Block();  // the reader moves on to other memory
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(shared.data(), v.data());

  v.writable()[0] = filled(0xEE);
  v.push_back(filled(0xEF));
  EXPECT_FALSE(v.isInPlace());
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].bytes, filled(0xEE).bytes);
  EXPECT_EQ(v[1].bytes, filled(1).bytes);
  EXPECT_EQ(shared[0].bytes, filled(0).bytes);  // untouched where it lies

  shared.clear();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace vorn
