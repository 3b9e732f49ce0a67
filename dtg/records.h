#pragma once
// In-memory DTG records: a trip with its header, samples and trailer.
//
// Records are held as the raw bytes read from the file; named fields are read
// in place at their offsets through the little-endian reader. Samples of a
// trip lie contiguously, 32 bytes each, so a ten-hour trip of 36,000 samples
// is one run of memory rather than 36,000 objects.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dtg/byte_reader.h"
#include "dtg/record_time.h"
#include "dtg/sample_store.h"

namespace vorn {

inline constexpr std::size_t kTripHeaderSize = 256;
inline constexpr std::size_t kTripTrailerSize = 128;
inline constexpr std::size_t kSampleSize = 32;

inline constexpr std::uint32_t kHeaderMarker = 0xDDDDDDDDu;
inline constexpr std::uint32_t kTrailerMarker = 0xCCCCCCCCu;
inline constexpr std::uint32_t kEndOfDataMarker = 0xEEEEEEEEu;
inline constexpr std::uint32_t kFillerMarker = 0xFFFFFFFFu;

// Trip header, 256 bytes (offsets from the first marker byte).
namespace hdr {
inline constexpr std::size_t Marker = 0;             // bytes[4] DD DD DD DD
inline constexpr std::size_t Time = 4;               // record time, trip start
inline constexpr std::size_t Drv_Name = 11;          // text[10]
inline constexpr std::size_t Drv_Name_Size = 10;
inline constexpr std::size_t Drv_Code = 21;          // text[18], ASCII digits
inline constexpr std::size_t Drv_Code_Size = 18;
inline constexpr std::size_t Car_Reg_No = 39;        // uint8 vehicle type, then 8 code bytes
inline constexpr std::size_t Car_Reg_Code = 40;      // Car_Reg_No[1..8]
inline constexpr std::size_t Car_Reg_Code_Size = 8;
inline constexpr std::size_t Car_VIN = 51;           // text[17]
inline constexpr std::size_t Car_VIN_Size = 17;
inline constexpr std::size_t Company_Name = 68;      // text[12]
inline constexpr std::size_t Company_Name_Size = 12;
inline constexpr std::size_t Company_Reg_No = 80;    // text[10], ASCII digits
inline constexpr std::size_t Company_Reg_No_Size = 10;
inline constexpr std::size_t Form_Approval_No = 90;  // text[10]
inline constexpr std::size_t Form_Approval_No_Size = 10;
inline constexpr std::size_t Serial_No = 100;        // text[14]
inline constexpr std::size_t Serial_No_Size = 14;
inline constexpr std::size_t Model_No = 114;         // text[20]
inline constexpr std::size_t Model_No_Size = 20;
inline constexpr std::size_t K_Factor = 134;         // uint16 pulses per km, 0 = 5096
inline constexpr std::size_t RPM_Factor = 136;       // uint16
inline constexpr std::size_t FW_Type = 138;          // uint8
inline constexpr std::size_t FW_Ver = 139;           // bytes[6], digits 0..9
inline constexpr std::size_t FW_Ver_Size = 6;
inline constexpr std::size_t FW_Date = 145;          // uint32
inline constexpr std::size_t Set_Direction = 149;    // uint8 settings, one byte each ...
inline constexpr std::size_t Can_Enable = 150;
inline constexpr std::size_t Can_Type = 151;
inline constexpr std::size_t Car_Idx = 152;
inline constexpr std::size_t Car_SetFactor = 153;
inline constexpr std::size_t Brake_Type = 154;
inline constexpr std::size_t DAC_Speed = 155;
inline constexpr std::size_t DAC_RPM = 156;
inline constexpr std::size_t DTG_Type = 157;         // ... up to here
inline constexpr std::size_t Day_Change = 187;       // uint8
inline constexpr std::size_t ODO_Pulse_Cnt = 188;    // uint32
inline constexpr std::size_t DTrip_Pulse_Cnt = 192;  // uint32
inline constexpr std::size_t Drv_Time = 196;         // uint32
inline constexpr std::size_t ODO_Offeset = 200;      // int32 whole km; the recorder spells "offset" this way
inline constexpr std::size_t Fuel_Consump = 204;     // float32
inline constexpr std::size_t DFuel_Consump = 208;    // float32
inline constexpr std::size_t TFuel_Consump = 212;    // float64
inline constexpr std::size_t Dist_Percent = 226;     // uint16 tenths of a percent, 0 = 1000
static_assert(Dist_Percent + 2 + 28 == kTripHeaderSize);
}  // namespace hdr

// Trip trailer, 128 bytes.
namespace trl {
inline constexpr std::size_t Marker = 0;  // CC CC CC CC when the trip has a trailer
inline constexpr std::size_t Time = 4;
inline constexpr std::size_t ODO_Pulse_Cnt = 11;
inline constexpr std::size_t Trip_Pulse_Cnt = 15;
inline constexpr std::size_t DTrip_Pulse_Cnt = 19;
inline constexpr std::size_t LapTime = 23;
inline constexpr std::size_t DLapTime = 27;
inline constexpr std::size_t Drv_Time = 31;
inline constexpr std::size_t Drv_RPM_Time = 35;
inline constexpr std::size_t Acc_Fast_Cnt = 39;
inline constexpr std::size_t Acc_Slow_Cnt = 43;
inline constexpr std::size_t Hi_RPM_Time = 47;
inline constexpr std::size_t Break_Cnt = 51;
inline constexpr std::size_t Idle_Time = 55;
inline constexpr std::size_t IdleStop_Time = 59;
inline constexpr std::size_t IdleStop_Cnt = 63;
inline constexpr std::size_t Fuel_Consump = 67;   // float32
inline constexpr std::size_t DFuel_Consump = 71;  // float32
inline constexpr std::size_t TFuel_Consump = 75;  // float64
inline constexpr std::size_t Evt_Count = 83;      // uint8
static_assert(Evt_Count + 1 + 44 == kTripTrailerSize);
}  // namespace trl

// Sample, 32 bytes, no marker.
namespace smp {
inline constexpr std::size_t Time = 0;
inline constexpr std::size_t Speed = 7;          // uint8 km/h
inline constexpr std::size_t RPM = 8;            // uint16
inline constexpr std::size_t Latitude = 10;      // uint32
inline constexpr std::size_t Longitude = 14;     // uint32
inline constexpr std::size_t Azimuth = 18;       // uint16
inline constexpr std::size_t G_X = 20;           // int16
inline constexpr std::size_t G_Y = 22;           // int16
inline constexpr std::size_t Signal = 24;        // uint16, bit 0 = brake
inline constexpr std::size_t Status = 26;        // uint16
inline constexpr std::size_t Fuel_Consump = 28;  // float32
static_assert(Fuel_Consump + 4 == kSampleSize);
}  // namespace smp

// One per-second sample, exactly as read; zero where the file ended early.
struct Sample {
  std::array<std::uint8_t, kSampleSize> bytes{};

  le::Bytes raw() const { return bytes; }
  RecordTime Time() const { return readRecordTime(le::field<smp::Time, kRecordTimeSize>(bytes)); }
  std::uint8_t Speed() const { return le::u8<smp::Speed>(bytes); }
  std::uint16_t RPM() const { return le::u16<smp::RPM>(bytes); }
  std::uint32_t Latitude() const { return le::u32<smp::Latitude>(bytes); }
  std::uint32_t Longitude() const { return le::u32<smp::Longitude>(bytes); }
  std::uint16_t Azimuth() const { return le::u16<smp::Azimuth>(bytes); }
  std::int16_t G_X() const { return le::i16<smp::G_X>(bytes); }
  std::int16_t G_Y() const { return le::i16<smp::G_Y>(bytes); }
  std::uint16_t Signal() const { return le::u16<smp::Signal>(bytes); }
  std::uint16_t Status() const { return le::u16<smp::Status>(bytes); }
  float Fuel_Consump() const { return le::f32<smp::Fuel_Consump>(bytes); }
};
static_assert(sizeof(Sample) == kSampleSize, "samples must pack contiguously");

// A trip's samples, held by the trip or seen in place where they were read.
using SampleVector = SampleStore<Sample>;

// One trip: header and trailer bytes as read, samples in file order.
struct Trip {
  std::array<std::uint8_t, kTripHeaderSize> header{};
  SampleVector samples;
  std::array<std::uint8_t, kTripTrailerSize> trailer{};
  std::uint8_t converted = 0;
  std::int32_t daySequence = 1;
  // Where the header's first byte lies in the input the trip was read from
  // (-1: not read from one): readTripAt finds the trip there again.
  std::int64_t headerOffset = -1;
  // A trip too long to be held whole is handed on in parts as it is read
  // (TripListFull): every part but the last `continues`, and every part
  // after the first counts the samples of the parts before it. Each part
  // repeats the trip's header and header offset; the last holds its trailer.
  std::int64_t samplesBefore = 0;
  bool continues = false;

  bool hasTrailer() const { return le::u32<trl::Marker>(trailer) == kTrailerMarker; }

  // Header fields, at offsets fixed at compile time (hdr::...).
  RecordTime startTime() const { return readRecordTime(le::field<hdr::Time, kRecordTimeSize>(header)); }
  std::span<const std::uint8_t> headerBytes(std::size_t offset, std::size_t size) const {
    return std::span<const std::uint8_t>(header).subspan(offset, size);
  }
  std::span<std::uint8_t> headerBytes(std::size_t offset, std::size_t size) {
    return std::span<std::uint8_t>(header).subspan(offset, size);
  }
  template <std::size_t Offset, std::size_t Size>
  std::span<const std::uint8_t, Size> headerBytes() const { return le::field<Offset, Size>(header); }
  template <std::size_t Offset>
  std::uint8_t headerU8() const { return le::u8<Offset>(header); }
  template <std::size_t Offset>
  std::uint16_t headerU16() const { return le::u16<Offset>(header); }
  template <std::size_t Offset>
  std::uint32_t headerU32() const { return le::u32<Offset>(header); }
  template <std::size_t Offset>
  std::int32_t headerI32() const { return le::i32<Offset>(header); }
  template <std::size_t Offset>
  float headerF32() const { return le::f32<Offset>(header); }
  template <std::size_t Offset>
  double headerF64() const { return le::f64<Offset>(header); }

  std::uint16_t K_Factor() const { return headerU16<hdr::K_Factor>(); }
  std::uint16_t Dist_Percent() const { return headerU16<hdr::Dist_Percent>(); }
  std::uint32_t ODO_Pulse_Cnt() const { return headerU32<hdr::ODO_Pulse_Cnt>(); }
  std::uint32_t DTrip_Pulse_Cnt() const { return headerU32<hdr::DTrip_Pulse_Cnt>(); }
  std::int32_t ODO_Offeset() const { return headerI32<hdr::ODO_Offeset>(); }

  // Trailer fields.
  RecordTime endTime() const { return readRecordTime(le::field<trl::Time, kRecordTimeSize>(trailer)); }
  template <std::size_t Offset>
  std::uint8_t trailerU8() const { return le::u8<Offset>(trailer); }
  template <std::size_t Offset>
  std::uint32_t trailerU32() const { return le::u32<Offset>(trailer); }
  template <std::size_t Offset>
  float trailerF32() const { return le::f32<Offset>(trailer); }
  template <std::size_t Offset>
  double trailerF64() const { return le::f64<Offset>(trailer); }
};

// The trips of one DTG file, in file order.
using TripList = std::vector<Trip>;

}  // namespace vorn
