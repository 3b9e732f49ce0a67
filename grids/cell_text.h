#pragma once
// Column headers and cell texts of the four inspection grids, as UTF-8.
// Plain functions over the records, so that a grid formats a cell only when
// it is drawn and tests can check every text without a window.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dtg/records.h"

namespace vorn::grids {

// Trip grid (one row per trip of the trip list).
namespace tripcol {
enum Column { No, Start, End, Count };
}
inline constexpr std::array<std::string_view, tripcol::Count> kTripGridHeaders = {"No", "기록시작 시간", "기록종료 시간"};
inline constexpr std::string_view kNoEndData = "종료 데이터 없음";

// The trailer's end time, or "종료 데이터 없음" for a trip without trailer.
std::string tripEndText(const Trip& trip);

// Header grid (one row: every field of the trip header).
namespace hdrcol {
enum Column {
  Time, Drv_Name, Drv_Code, Car_Reg_No0, Car_Reg_No1, Car_VIN, Company_Name, Company_Reg_No, Form_Approval_No,
  Serial_No, Model_No, K_Factor, RPM_Factor, FW_Type, FW_Ver, FW_Date, Set_Direction, Can_Enable, Can_Type, Car_Idx,
  Car_SetFactor, Brake_Type, DAC_Speed, DAC_RPM, DTG_Type, Day_Change, ODO_Pulse_Cnt, DTrip_Pulse_Cnt, Drv_Time,
  ODO_Offeset, Fuel_Consump, DFuel_Consump, TFuel_Consump, Dist_Percent, Count
};
}
extern const std::array<std::string_view, hdrcol::Count> kHeaderGridHeaders;
std::string headerCellText(const Trip& trip, int column, char decimalSeparator = '.');

// The FW_Ver cell when its bytes hold no version.
inline constexpr std::string_view kUnknownFirmwareVersion = "알수없는 버전";

// Trailer grid (one row: every field of the trailer and the computed ODO).
namespace trlcol {
enum Column {
  Time, ODO, ODO_Pulse_Cnt, Trip_Pulse_Cnt, DTrip_Pulse_Cnt, LapTime, DLapTime, Drv_Time, Drv_RPM_Time,
  Acc_Fast_Cnt, Acc_Slow_Cnt, Hi_RPM_Time, Break_Cnt, Idle_Time, IdleStop_Time, IdleStop_Cnt, Fuel_Consump,
  DFuel_Consump, TFuel_Consump, Evt_Count, Count
};
}
extern const std::array<std::string_view, trlcol::Count> kTrailerGridHeaders;
// The ODO cell is empty when the divisor is 0.
std::string trailerCellText(const Trip& trip, int column, char decimalSeparator = '.');

// Sample grid (one row per sample).
namespace smpcol {
enum Column { No, Time, Speed, RPM, Latitude, Longitude, Azimuth, G_X, G_Y, Signal, Status, Fuel_Consump, Count };
}
extern const std::array<std::string_view, smpcol::Count> kSampleGridHeaders;
// `index` is the sample's position in the trip, from 0.
std::string sampleCellText(const Sample& sample, int index, int column);

}  // namespace vorn::grids
