#include "ks/records_ahead.h"

#include <gtest/gtest.h>

#include <string>

#include "support/trip_builder.h"

namespace vorn::ks {
namespace {

using test::recordTime;
using test::TripBuilder;

Trip tripOf(int seconds, int day = 25) {
  return TripBuilder().seconds(recordTime(14, 3, day, 9, 30, 0), seconds).build();
}

// Trip by trip, what formatting ahead gives is what formatting in turn
// gives: the same records after the header's room, the same figures.
TEST(RecordsAhead, GivesEachTripAsFormattingItInItsTurn) {
  const std::size_t pastTheBound = RecordsAhead::kMemoryBound / kRecordSize + 10;
  TripList trips{tripOf(3000), tripOf(0), tripOf(static_cast<int>(pastTheBound), 24), tripOf(7), tripOf(40000, 26)};
  RecordsAhead ahead(trips, 2014);
  for (std::size_t i = 0; i < trips.size(); ++i) {
    SCOPED_TRACE(i);
    KsText inTurn;
    inTurn.start(trips[i].samples.size());
    const TripRecords expected = convertSamples(trips[i], 2014, inTurn);

    RecordsAhead::Trip& got = ahead.take(i);
    EXPECT_EQ(got.text.size(), inTurn.size());
    EXPECT_TRUE(got.text.view().substr(kHeaderSize) == inTurn.view().substr(kHeaderSize));
    EXPECT_EQ(got.records.figures.ksTextSize, expected.figures.ksTextSize);
    EXPECT_EQ(got.records.figures.speedSum, expected.figures.speedSum);
    EXPECT_EQ(got.records.figures.lastTotalKm, expected.figures.lastTotalKm);
    EXPECT_EQ(got.records.cut, expected.cut);
    ahead.handBack(i);
  }
}

// A conversion that ends early (an error, a stop) leaves trips untaken:
// the formatting stops, also while it waits for memory to be handed back.
TEST(RecordsAhead, EndsWhenTheConversionEndsEarly) {
  const int third = static_cast<int>(RecordsAhead::kMemoryBound / kRecordSize / 3);
  TripList trips{tripOf(third), tripOf(third), tripOf(third), tripOf(third), tripOf(third)};
  {
    RecordsAhead ahead(trips, 2014);
    ahead.take(0);  // the rest cannot all be ahead at once
  }
  { RecordsAhead untouched(trips, 2014); }
  SUCCEED();
}

}  // namespace
}  // namespace vorn::ks
