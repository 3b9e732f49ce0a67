#include "dtg/buffered_input.h"

#include <gtest/gtest.h>

#include <numeric>

#include "base/error.h"
#include "support/dtg_bytes.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  std::iota(v.begin(), v.end(), std::uint8_t{0});
  return v;
}

// Reads, moves back and forth across the buffer's edges and past the end,
// and checks every delivered byte against its offset.
TEST(BufferedInput, DeliversTheFileBytesAtEveryPositionWhateverTheBufferSize) {
  TempDir dir;
  const auto bytes = counting(1000);
  fixture::DtgBytes().raw(bytes).writeTo(dir.path() / "f");
  for (std::size_t bufferSize : {1u, 5u, 64u, 4096u}) {
    SCOPED_TRACE(bufferSize);
    BufferedInput in(dir.path() / "f", bufferSize);
    EXPECT_EQ(in.size(), 1000);
    std::array<std::uint8_t, 37> chunk{};
    for (std::int64_t start : {0, 3, 990, 60, 59, 0, 999, 1000, 500}) {
      in.seek(start);
      const std::size_t n = in.read(chunk);
      ASSERT_EQ(n, static_cast<std::size_t>(std::min<std::int64_t>(37, 1000 - start)));
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(chunk[i], bytes[static_cast<std::size_t>(start) + i]);
      EXPECT_EQ(in.position(), start + static_cast<std::int64_t>(n));
      in.skip(-4);
      const std::int64_t back = in.position();
      const int b = in.readByte();
      if (back < 1000) {
        EXPECT_EQ(b, bytes[static_cast<std::size_t>(back)]);
      }
    }
  }
}

TEST(BufferedInput, AShortReadLeavesTheUndeliveredBytesAlone) {
  const auto bytes = counting(10);
  BufferedInput in(bytes);
  in.seek(8);
  std::array<std::uint8_t, 4> word{0xA0, 0xA1, 0xA2, 0xA3};
  EXPECT_EQ(in.read(word), 2u);
  EXPECT_EQ(word, (std::array<std::uint8_t, 4>{8, 9, 0xA2, 0xA3}));
  EXPECT_EQ(in.read(word), 0u);
  EXPECT_EQ(in.readByte(), -1);
  in.seek(-3);
  EXPECT_EQ(in.position(), 0);
  in.seek(50);
  EXPECT_EQ(in.read(word), 0u);
  EXPECT_EQ(in.position(), 50);
}

TEST(BufferedInput, UnopenableFileThrowsOpenInputWithPathAndReason) {
  TempDir dir;
  try {
    BufferedInput in(dir.path() / "missing.dtg");
    FAIL();
  } catch (const IoError& e) {
    EXPECT_EQ(e.kind(), IoError::Kind::OpenInput);
    EXPECT_EQ(e.path(), dir.path() / "missing.dtg");
    EXPECT_EQ(e.reason(), std::errc::no_such_file_or_directory);
  }
  EXPECT_THROW(BufferedInput{dir.path()}, IoError);  // a folder is no file to read
}

}  // namespace
}  // namespace vorn
