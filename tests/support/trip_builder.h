#pragma once
// Trips and samples built field by field for the KS tests.
//
// The default trip is the worked example of the KS layout: K_Factor 5000,
// day-trip pulses 61000, odometer pulses 600002500, offset 35 km, vehicle
// type "11", plate 서울12가3456, driver code ending in 6789012, clean VIN and
// business number, start 2014-03-25 09:30:00. The bytes are encoded by
// tools/dtg_writer.h.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/date_time.h"
#include "dtg/byte_reader.h"
#include "dtg/records.h"
#include "tools/dtg_writer.h"

namespace vorn::test {

using dtgw::recordTime;

// Sample fields, defaulting to the worked example's first sample.
struct SampleFields {
  std::uint8_t speed = 72;
  std::uint16_t rpm = 1450;
  std::uint16_t signal = 0x0001;
  std::uint32_t longitude = 127012345;
  std::uint32_t latitude = 37512345;
  std::uint16_t azimuth = 275;
  std::int16_t gx = -23;
  std::int16_t gy = 12;
  std::uint16_t status = 0;
};

inline Sample makeSample(const RecordTime& t, const SampleFields& f = {}) {
  Sample s;
  dtgw::putTime(s.bytes, smp::Time, t);
  s.bytes[smp::Speed] = f.speed;
  le::put_u16(s.bytes, smp::RPM, f.rpm);
  le::put_u32(s.bytes, smp::Latitude, f.latitude);
  le::put_u32(s.bytes, smp::Longitude, f.longitude);
  le::put_u16(s.bytes, smp::Azimuth, f.azimuth);
  le::put_i16(s.bytes, smp::G_X, f.gx);
  le::put_i16(s.bytes, smp::G_Y, f.gy);
  le::put_u16(s.bytes, smp::Signal, f.signal);
  le::put_u16(s.bytes, smp::Status, f.status);
  return s;
}

class TripBuilder {
 public:
  TripBuilder() {
    trip_.header = dtgw::blankHeader();
    start(recordTime(14, 3, 25, 9, 30, 0));
    text(hdr::Drv_Code, "123456789016789012");
    carType(0);
    registration({1, 1, 2, 0, 3, 4, 5, 6});
    text(hdr::Car_VIN, "KMHJN81BP7U123456");
    text(hdr::Company_Reg_No, "1234567890");
    le::put_u16(trip_.header, hdr::K_Factor, 5000);
    le::put_u32(trip_.header, hdr::DTrip_Pulse_Cnt, 61000);
    le::put_u32(trip_.header, hdr::ODO_Pulse_Cnt, 600002500);
    le::put_i32(trip_.header, hdr::ODO_Offeset, 35);
  }

  TripBuilder& start(const RecordTime& t) {
    dtgw::putTime(trip_.header, hdr::Time, t);
    return *this;
  }
  TripBuilder& carType(std::uint8_t index) {
    trip_.header[hdr::Car_Reg_No] = index;
    return *this;
  }
  TripBuilder& registration(std::array<std::uint8_t, 8> code) {
    std::memcpy(trip_.header.data() + hdr::Car_Reg_Code, code.data(), code.size());
    return *this;
  }
  // Raw bytes at a header offset (VIN, business number, driver code ...).
  TripBuilder& text(std::size_t offset, std::string_view bytes) {
    dtgw::putText(trip_.header, offset, bytes.size(), bytes, 0);
    return *this;
  }
  TripBuilder& kFactor(std::uint16_t k) {
    le::put_u16(trip_.header, hdr::K_Factor, k);
    return *this;
  }
  TripBuilder& pulses(std::uint32_t dailyPulses, std::uint32_t odoPulses) {
    le::put_u32(trip_.header, hdr::DTrip_Pulse_Cnt, dailyPulses);
    le::put_u32(trip_.header, hdr::ODO_Pulse_Cnt, odoPulses);
    return *this;
  }
  TripBuilder& odoOffset(std::int32_t km) {
    le::put_i32(trip_.header, hdr::ODO_Offeset, km);
    return *this;
  }
  TripBuilder& sample(const Sample& s) {
    trip_.samples.push_back(s);
    return *this;
  }
  // `count` samples one second apart from `first` (a time in 2000..2099).
  TripBuilder& seconds(const RecordTime& first, int count, const SampleFields& f = {}) {
    const DateTime t0 = makeDateTime(2000 + first.year(), first.month(), first.day(), first.hour(), first.minute(),
                                     first.second(), first.hundredths());
    for (int k = 0; k < count; ++k) sample(makeSample(recordTime(DateTime{t0.centis + k * kCentisPerSecond}), f));
    return *this;
  }

  Trip build() const { return trip_; }

 private:
  Trip trip_;
};

}  // namespace vorn::test
