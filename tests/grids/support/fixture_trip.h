#pragma once
// A trip with a distinct value in every field the grids show, built in code.
#include <cstring>
#include <string>

#include "base/cp949.h"
#include "dtg/byte_reader.h"
#include "dtg/records.h"
#include "support/trip_builder.h"

namespace vorn::test {

inline void putCp949(Trip& t, std::size_t offset, std::size_t size, const std::string& utf8, char pad = ' ') {
  std::string bytes = cp949::fromUtf8(utf8);
  bytes.resize(size, pad);
  std::memcpy(t.header.data() + offset, bytes.data(), size);
}

// Header: start 14-03-25 09:30:00.00, plate 서울12가3456, vehicle type "11",
// K_Factor 5000, ODO_Offeset 35, Dist_Percent 0, fuel 12.3f / 0.5f / 123456.789.
// Trailer: end 14-03-25 10:30:00.50, ODO pulses 600062500 (ODO 120047),
// counters 11..23, fuel 1.5f / 12.3f / 1e20, 255 events.
// Samples: the KS worked example's first second with fuel 1.5, and a
// second one with extreme values.
inline Trip fixtureTrip() {
  Trip t = TripBuilder().build();
  putCp949(t, hdr::Drv_Name, hdr::Drv_Name_Size, "홍길동  ", '\0');  // two blanks, then two NULs
  putCp949(t, hdr::Company_Name, hdr::Company_Name_Size, "대한운수(주)");
  putCp949(t, hdr::Form_Approval_No, hdr::Form_Approval_No_Size, "TA-2014-01");
  putCp949(t, hdr::Serial_No, hdr::Serial_No_Size, "SN000123456789");
  putCp949(t, hdr::Model_No, hdr::Model_No_Size, "VORN-DTG-100");
  le::put_u16(t.header, hdr::RPM_Factor, 60000);
  t.header[hdr::FW_Type] = 200;
  const std::uint8_t fw[] = {1, 2, 0, 3, 1, 5};
  std::memcpy(t.header.data() + hdr::FW_Ver, fw, sizeof fw);
  le::put_u32(t.header, hdr::FW_Date, 3000000000u);
  const std::uint8_t settings[] = {1, 2, 3, 4, 5, 6, 7, 8, 255};
  std::memcpy(t.header.data() + hdr::Set_Direction, settings, sizeof settings);
  t.header[hdr::Day_Change] = 1;
  le::put_u32(t.header, hdr::Drv_Time, 4000000000u);
  le::put_f32(t.header, hdr::Fuel_Consump, 12.3f);
  le::put_f32(t.header, hdr::DFuel_Consump, 0.5f);
  le::put_f64(t.header, hdr::TFuel_Consump, 123456.789);
  le::put_u16(t.header, hdr::Dist_Percent, 0);

  le::put_u32(t.trailer, trl::Marker, kTrailerMarker);
  const RecordTime end = recordTime(14, 3, 25, 10, 30, 0, 50);
  std::memcpy(t.trailer.data() + trl::Time, end.bytes.data(), kRecordTimeSize);
  le::put_u32(t.trailer, trl::ODO_Pulse_Cnt, 600062500u);
  for (std::uint32_t i = 0; i < 13; ++i) le::put_u32(t.trailer, trl::Trip_Pulse_Cnt + 4 * i, 11 + i);
  le::put_f32(t.trailer, trl::Fuel_Consump, 1.5f);
  le::put_f32(t.trailer, trl::DFuel_Consump, 12.3f);
  le::put_f64(t.trailer, trl::TFuel_Consump, 1e20);
  t.trailer[trl::Evt_Count] = 255;

  Sample first = makeSample(recordTime(14, 3, 25, 9, 30, 0));
  le::put_f32(first.bytes, smp::Fuel_Consump, 1.5f);
  SampleFields extreme;
  extreme.speed = 255;
  extreme.rpm = 65535;
  extreme.signal = 0x00A1;
  extreme.status = 0xBEEF;
  extreme.gx = -32768;
  extreme.gy = 32767;
  extreme.latitude = 4294967295u;
  Sample second = makeSample(recordTime(14, 3, 25, 9, 30, 1), extreme);
  le::put_f32(second.bytes, smp::Fuel_Consump, 1234.5678f);
  t.samples = {first, second};
  return t;
}

}  // namespace vorn::test
