/*
 * Turns one cell of the header, trailer or sample grid into text, chosen by column number, and
 * holds the column titles of the three grids. The header and trailer functions switch on the
 * column for fields that need their own treatment and fall back to a table of reader functions for
 * a run of like fields, so column order and table order must agree. A column that nothing handles
 * gives an empty string. The functions only read the trip or sample and keep no state between
 * calls.
 */
#include "grids/cell_text.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "dtg/header_text.h"
#include "ks/firmware_version.h"
#include "ks/ks_header.h"
#include "ks/odo_divisor.h"
#include "grids/platform_float_text.h"

namespace vorn::grids {

// Titles are matched to hdrcol columns by position alone. One title too many does not compile, but
// one too few leaves the last title empty without an error.
const std::array<std::string_view, hdrcol::Count> kHeaderGridHeaders = {
    "시간", "운전자 이름", "운전자 코드", "Car_Reg_No[0]", "Car_Reg_No[1]", "차대번호", "회사이름",
    "Company_Reg_No[10]", "Form_Approval_No[10]", "Serial_No[14]", "Model_No[20]", "K_Factor", "RPM_Factor",
    "FW_Type", "FW_Ver[6]", "FW_Date", "Set_Direction", "Can_Enable", "Can_Type", "Car_Idx", "Car_SetFactor",
    "Brake_Type", "DAC_Speed", "DAC_RPM", "DTG_Type", "Day_Change", "ODO_Pulse_Cnt", "DTrip_Pulse_Cnt", "Drv_Time",
    "ODO_Offeset", "Fuel_Consump", "DFuel_Consump", "TFuel_Consump", "Dist_Percent"};

const std::array<std::string_view, trlcol::Count> kTrailerGridHeaders = {
    "Time[7]", "ODO", "ODO_Pulse_Cnt", "Trip_Pulse_Cnt", "DTrip_Pulse_Cnt", "LapTime", "DLapTime", "Drv_Time",
    "Drv_RPM_Time", "Acc_Fast_Cnt", "Acc_Slow_Cnt", "Hi_RPM_Time", "Break_Cnt", "Idle_Time", "IdleStop_Time",
    "IdleStop_Cnt", "Fuel_Consump", "DFuel_Consump", "TFuel_Consump", "Evt_Count"};

const std::array<std::string_view, smpcol::Count> kSampleGridHeaders = {
    "No", "시간", "속도", "RPM", "위도", "경도", "방위각", "G_X", "G_Y", "신호", "상태", "연료사용량"};

namespace {

constexpr std::uint16_t kDistPercentShownForZero = 1000;

std::string hexWord(std::uint16_t v) {
  // "0x", four digits and the closing NUL take seven bytes, and a 16-bit value never needs a fifth
  // digit.
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(v));
  return buf;
}

// "%7.3f" with a decimal point whatever the locale: the text goes into the
// CSV export, where a decimal comma would split the cell in two.
std::string fixedThreeDecimals(double value) {
  constexpr std::size_t kWidth = 7;
  // The largest double has 309 digits before the point; with sign, point and three decimals that
  // is 314 characters, so to_chars cannot run out of room and its error code is not looked at.
  char buf[400];  // the widest double in fixed notation, with three decimals
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
  std::string text(buf, res.ptr);
  // The width is a minimum: 1.5 becomes "1.500" with two blanks in front, while 1234.5 becomes
  // "1234.500" and keeps its eight characters.
  if (text.size() < kWidth) text.insert(0, kWidth - text.size(), ' ');
  return text;
}

// Header fields shown as "%i", in column order from Set_Direction on.
using HeaderByteReader = std::uint8_t (*)(const Trip&);
// headerU8 takes its offset at compile time, so each offset gets a function of its own, whose
// address can then be picked by a column known only at run time.
template <std::size_t Offset>
std::uint8_t headerByte(const Trip& trip) { return trip.headerU8<Offset>(); }
constexpr std::array<HeaderByteReader, 9> kSettingReaders = {
    headerByte<hdr::Set_Direction>, headerByte<hdr::Can_Enable>,    headerByte<hdr::Can_Type>,
    headerByte<hdr::Car_Idx>,       headerByte<hdr::Car_SetFactor>, headerByte<hdr::Brake_Type>,
    headerByte<hdr::DAC_Speed>,     headerByte<hdr::DAC_RPM>,       headerByte<hdr::DTG_Type>};
// Checks the number of readers only. Two readers swapped in the table would still compile and show
// each other's values.
static_assert(hdrcol::DTG_Type - hdrcol::Set_Direction + 1 == kSettingReaders.size());

// Trailer counters shown as "%u", in column order from ODO_Pulse_Cnt on:
// consecutive uint32 fields.
static_assert(trl::IdleStop_Cnt - trl::ODO_Pulse_Cnt == 4 * (trlcol::IdleStop_Cnt - trlcol::ODO_Pulse_Cnt));
using TrailerCounterReader = std::uint32_t (*)(const Trip&);
template <std::size_t... Index>
constexpr auto trailerCounterReaders(std::index_sequence<Index...>) {
  // Makes one captureless lambda for each index, convertible to a plain function pointer. Index 0
  // reads offset 11, index 1 offset 15, and index 13 offset 63, which is IdleStop_Cnt.
  return std::array<TrailerCounterReader, sizeof...(Index)>{
      [](const Trip& trip) { return trip.trailerU32<trl::ODO_Pulse_Cnt + 4 * Index>(); }...};
}
// The + 1 counts both end columns: (63 - 11) / 4 is 13 steps, hence 14 readers.
constexpr auto kTrailerCounterReaders =
    trailerCounterReaders(std::make_index_sequence<trlcol::IdleStop_Cnt - trlcol::ODO_Pulse_Cnt + 1>());

}  // namespace

// The end time is taken from the trailer only when its marker is there; otherwise the trailer
// bytes are not shown as a time.
std::string tripEndText(const Trip& trip) {
  return trip.hasTrailer() ? recordTimeText(trip.endTime()) : std::string(kNoEndData);
}

// The separator reaches only the three fuel cells. Inside the function a bare name such as
// K_Factor is a column number; the byte offset of the same name is written with hdr:: in front.
std::string headerCellText(const Trip& trip, int column, char decimalSeparator) {
  using namespace hdrcol;
  switch (column) {
    case Time: return recordTimeText(trip.startTime());
    case Drv_Name: return headerTextUtf8(trip, hdrtext::Drv_Name);
    case Drv_Code: return headerTextUtf8(trip, hdrtext::Drv_Code);
    case Car_Reg_No0: return ks::vehicleTypeCodeUtf8(trip.headerU8<hdr::Car_Reg_No>());
    case Car_Reg_No1: return ks::registrationTextUtf8(trip.headerBytes<hdr::Car_Reg_Code, hdr::Car_Reg_Code_Size>());
    case Car_VIN: return headerTextUtf8(trip, hdrtext::Car_VIN);
    case Company_Name: return headerTextUtf8(trip, hdrtext::Company_Name);
    case Company_Reg_No: return headerTextUtf8(trip, hdrtext::Company_Reg_No);
    case Form_Approval_No: return headerTextUtf8(trip, hdrtext::Form_Approval_No);
    case Serial_No: return headerTextUtf8(trip, hdrtext::Serial_No);
    case Model_No: return headerTextUtf8(trip, hdrtext::Model_No);
    case K_Factor: return std::to_string(trip.K_Factor());
    case RPM_Factor: return std::to_string(trip.headerU16<hdr::RPM_Factor>());
    case FW_Type: return std::to_string(static_cast<int>(trip.headerU8<hdr::FW_Type>()));
    case FW_Ver:
      // A version that cannot be put into text shows the fixed unknown text rather than an empty
      // cell.
      return ks::firmwareVersionText(trip.headerBytes<hdr::FW_Ver, hdr::FW_Ver_Size>())
          .value_or(std::string(kUnknownFirmwareVersion));
    case FW_Date: return std::to_string(trip.headerU32<hdr::FW_Date>());
    case Day_Change: return std::to_string(static_cast<int>(trip.headerU8<hdr::Day_Change>()));
    case ODO_Pulse_Cnt: return std::to_string(trip.ODO_Pulse_Cnt());
    case DTrip_Pulse_Cnt: return std::to_string(trip.DTrip_Pulse_Cnt());
    case Drv_Time: return std::to_string(trip.headerU32<hdr::Drv_Time>());
    case ODO_Offeset: return std::to_string(trip.ODO_Offeset());
    case Fuel_Consump: return platformFloatText(trip.headerF32<hdr::Fuel_Consump>(), decimalSeparator);
    case DFuel_Consump: return platformFloatText(trip.headerF32<hdr::DFuel_Consump>(), decimalSeparator);
    case TFuel_Consump: return platformFloatText(trip.headerF64<hdr::TFuel_Consump>(), decimalSeparator);
    case Dist_Percent: {
      const std::uint16_t v = trip.Dist_Percent();
      // A stored 0 shows as 1000, which is 100.0 percent in tenths; other values show as stored,
      // so 985 stays 985.
      return std::to_string(v == 0 ? kDistPercentShownForZero : v);
    }
    default:
      // Both bounds are tested before the subtraction, so no column outside the run can index the
      // table. DTG_Type gives index 8, the last reader.
      if (column >= Set_Direction && column <= DTG_Type)
        return std::to_string(static_cast<int>(kSettingReaders[column - Set_Direction](trip)));
      return {};
  }
}

std::string trailerCellText(const Trip& trip, int column, char decimalSeparator) {
  using namespace trlcol;
  switch (column) {
    // Unlike tripEndText, this does not ask for the trailer marker: a trailer left all zero shows
    // "00-00-00 00:00:00.00".
    case Time: return recordTimeText(trip.endTime());
    case ODO: {
      const auto odo = ks::tripEndOdometer(trip);
      // The cell stays empty when no end odometer can be had, which keeps it apart from a reading
      // of 0.
      return odo ? std::to_string(*odo) : std::string();
    }
    case Fuel_Consump: return platformFloatText(trip.trailerF32<trl::Fuel_Consump>(), decimalSeparator);
    case DFuel_Consump: return platformFloatText(trip.trailerF32<trl::DFuel_Consump>(), decimalSeparator);
    case TFuel_Consump: return platformFloatText(trip.trailerF64<trl::TFuel_Consump>(), decimalSeparator);
    case Evt_Count: return std::to_string(static_cast<int>(trip.trailerU8<trl::Evt_Count>()));
    default:
      // IdleStop_Cnt, the last column of the run, gives index 13; the fuel columns and Evt_Count
      // have other types or sizes and are handled above.
      if (column >= ODO_Pulse_Cnt && column <= IdleStop_Cnt)
        return std::to_string(kTrailerCounterReaders[column - ODO_Pulse_Cnt](trip));
      return {};
  }
}

// The index is zero-based and serves only the No column, where index 0 shows as 1. No separator is
// passed in, because the fuel cell is written with a point in every locale.
std::string sampleCellText(const Sample& s, int index, int column) {
  using namespace smpcol;
  switch (column) {
    case No: return std::to_string(index + 1);
    case Time: return recordTimeText(s.Time());
    case Speed: return std::to_string(static_cast<int>(s.Speed()));
    case RPM: return std::to_string(s.RPM());
    case Latitude: return std::to_string(s.Latitude());
    case Longitude: return std::to_string(s.Longitude());
    case Azimuth: return std::to_string(s.Azimuth());
    case G_X: return std::to_string(s.G_X());
    case G_Y: return std::to_string(s.G_Y());
    // Signal is a set of bits, with the brake in bit 0, so a sample with only the brake on shows
    // "0x0001".
    case Signal: return hexWord(s.Signal());
    case Status: return hexWord(s.Status());
    case Fuel_Consump: return fixedThreeDecimals(static_cast<double>(s.Fuel_Consump()));
    default: return {};
  }
}

}  // namespace vorn::grids
