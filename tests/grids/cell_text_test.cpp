#include "grids/cell_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "support/fixture_trip.h"

namespace vorn::grids {
namespace {

using test::fixtureTrip;

TEST(HeaderGridText, EveryColumnOfTheFixture) {
  const Trip t = fixtureTrip();
  const std::string driverName = std::string("홍길동  ") + std::string(2, '\0');  // all ten bytes
  const std::string expected[hdrcol::Count] = {
      "14-03-25 09:30:00.00", driverName, "123456789016789012", "11", "서울12가3456", "KMHJN81BP7U123456",
      "대한운수(주)", "1234567890", "TA-2014-01", "SN000123456789", "VORN-DTG-100        ", "5000", "60000", "200",
      "V1.2.0.3 B1.5", "3000000000", "1", "2", "3", "4", "5", "6", "7", "8", "255", "1", "600002500", "61000",
      "4000000000", "35", "12.3000001907349", "0.5", "123456.789", "1000"};
  for (int c = 0; c < hdrcol::Count; ++c)
    EXPECT_EQ(headerCellText(t, c), expected[c]) << "column " << c << " " << kHeaderGridHeaders[c];
}

TEST(HeaderGridText, FailureTextsAndOutOfRangeValuesAreShown) {
  Trip t = fixtureTrip();
  t.header[hdr::Car_Reg_No] = 12;
  const std::uint8_t twoSyllables[] = {1, 1, 2, 37, 3, 4, 5, 6};
  std::memcpy(t.header.data() + hdr::Car_Reg_Code, twoSyllables, sizeof twoSyllables);
  t.header[hdr::FW_Ver + 5] = 10;
  le::put_i32(t.header, hdr::ODO_Offeset, -35);
  le::put_u16(t.header, hdr::Dist_Percent, 1010);
  EXPECT_EQ(headerCellText(t, hdrcol::Car_Reg_No0), "알수없는 차량유형");
  EXPECT_EQ(headerCellText(t, hdrcol::Car_Reg_No1), "서울12외교3456");
  EXPECT_EQ(headerCellText(t, hdrcol::FW_Ver), "알수없는 버전");
  EXPECT_EQ(headerCellText(t, hdrcol::ODO_Offeset), "-35");
  EXPECT_EQ(headerCellText(t, hdrcol::Dist_Percent), "1010");
  t.header[hdr::Car_Reg_Code] = 18;
  EXPECT_EQ(headerCellText(t, hdrcol::Car_Reg_No1), "지역코드 이상");
  EXPECT_EQ(headerCellText(t, hdrcol::Fuel_Consump, ','), "12,3000001907349");
}

// A recorded name may hold a code the code page does not define (A2 E8):
// it shows as '?', at the end of a field as in its middle.
TEST(HeaderGridText, UndefinedCodesInRecordedNamesShowAsQuestionMarks) {
  Trip t = fixtureTrip();
  std::memcpy(t.header.data() + hdr::Drv_Name, "\xC8\xAB\xB1\xE6\xB5\xBF" "AB" "\xA2\xE8", hdr::Drv_Name_Size);
  std::memcpy(t.header.data() + hdr::Company_Name, "\xA2\xE8" "K" "\xB4\xEB\xC7\xD1" "12345", hdr::Company_Name_Size);
  EXPECT_EQ(headerCellText(t, hdrcol::Drv_Name), "홍길동AB?");
  EXPECT_EQ(headerCellText(t, hdrcol::Company_Name), "?K대한12345");
}

TEST(TrailerGridText, EveryColumnOfTheFixture) {
  const Trip t = fixtureTrip();
  const std::string expected[trlcol::Count] = {
      "14-03-25 10:30:00.50", "120047", "600062500", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "21",
      "22", "23", "1.5", "12.3000001907349", "1E20", "255"};
  for (int c = 0; c < trlcol::Count; ++c)
    EXPECT_EQ(trailerCellText(t, c), expected[c]) << "column " << c << " " << kTrailerGridHeaders[c];
}

TEST(TrailerGridText, TripWithoutTrailerAndOdometerEdges) {
  Trip t = fixtureTrip();
  t.trailer = {};
  le::put_i32(t.header, hdr::ODO_Offeset, -1);
  EXPECT_EQ(tripEndText(t), "종료 데이터 없음");
  EXPECT_EQ(trailerCellText(t, trlcol::Time), "00-00-00 00:00:00.00");
  EXPECT_EQ(trailerCellText(t, trlcol::ODO), "4294967295");  // offset -1 read as unsigned
  EXPECT_EQ(trailerCellText(t, trlcol::IdleStop_Cnt), "0");
  EXPECT_EQ(trailerCellText(t, trlcol::TFuel_Consump), "0");
  EXPECT_EQ(trailerCellText(t, trlcol::Evt_Count), "0");

  le::put_u16(t.header, hdr::Dist_Percent, 1010);
  le::put_i32(t.header, hdr::ODO_Offeset, 35);
  le::put_u32(t.trailer, trl::ODO_Pulse_Cnt, 600062500u);
  EXPECT_EQ(trailerCellText(t, trlcol::ODO), "121259");
  le::put_u16(t.header, hdr::K_Factor, 0);
  EXPECT_EQ(trailerCellText(t, trlcol::ODO), "");  // nothing to divide by
}

TEST(SampleGridText, RowsOfTheFixture) {
  const Trip t = fixtureTrip();
  const char* first[smpcol::Count] = {"1",   "14-03-25 09:30:00.00", "72", "1450",   "37512345", "127012345",
                                      "275", "-23",                  "12", "0x0001", "0x0000",   "  1.500"};
  const char* second[smpcol::Count] = {"2",     "14-03-25 09:30:01.00", "255",    "65535",  "4294967295", "127012345",
                                       "275",   "-32768",               "32767",  "0x00A1", "0xBEEF",     "1234.568"};
  for (int c = 0; c < smpcol::Count; ++c) {
    EXPECT_EQ(sampleCellText(t.samples[0], 0, c), first[c]) << "column " << c;
    EXPECT_EQ(sampleCellText(t.samples[1], 1, c), second[c]) << "column " << c;
  }
}

// The fuel cell reads as "%7.3f" does in the C locale, with the float
// widened to double first.
TEST(SampleGridText, FuelAsFixedThreeDecimalsSevenWide) {
  const struct {
    float fuel;
    const char* text;
  } cases[] = {{0.0f, "  0.000"},       {1.5f, "  1.500"},          {-1.5f, " -1.500"},
               {0.0005f, "  0.001"},    {1234.5678f, "1234.568"},   {1e20f, "100000002004087734272.000"},
               {-0.0f, " -0.000"},      {std::numeric_limits<float>::infinity(), "    inf"},
               {std::numeric_limits<float>::quiet_NaN(), "    nan"}};
  for (const auto& c : cases) {
    Sample sample;
    le::put_f32(sample.bytes, smp::Fuel_Consump, c.fuel);
    EXPECT_EQ(sampleCellText(sample, 0, smpcol::Fuel_Consump), c.text) << c.fuel;
  }
}

TEST(TripGridText, EndTextWithTrailer) {
  EXPECT_EQ(tripEndText(fixtureTrip()), "14-03-25 10:30:00.50");
  EXPECT_EQ(kTripGridHeaders[2], "기록종료 시간");
}

}  // namespace
}  // namespace vorn::grids
