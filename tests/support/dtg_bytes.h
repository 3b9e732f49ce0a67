#pragma once
// Builds the bytes of ".dtg" files in tests, record by record, with the
// recorder's fields set by name.
//
//   DtgBytes file;
//   file.header(HeaderBytes().startTime(14, 3, 25, 9, 30, 0).kFactor(5000))
//       .drive(SampleBytes().time(14, 3, 25, 9, 30, 0).speed(72), 600)
//       .trailer();
//   file.writeTo(dir / "a.dtg");
//
// Every builder starts from plausible values (a valid plate, VIN, company
// number and driver code, a daytime start in 2014), so a test sets only the
// fields it is about. The bytes are encoded by tools/dtg_writer.h, at the
// offsets of dtg/records.h.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "dtg/byte_reader.h"
#include "dtg/records.h"
#include "tools/dtg_writer.h"

namespace vorn::fixture {

using dtgw::plusSeconds;
using dtgw::recordTime;

// Field setters shared by the three record builders.
template <class Self, std::size_t N>
class RecordBytes {
 public:
  Self& u8(std::size_t off, std::uint8_t v) { bytes_[off] = v; return self(); }
  Self& u16(std::size_t off, std::uint16_t v) { le::put_u16(bytes_, off, v); return self(); }
  Self& u32(std::size_t off, std::uint32_t v) { le::put_u32(bytes_, off, v); return self(); }
  Self& i16(std::size_t off, std::int16_t v) { le::put_i16(bytes_, off, v); return self(); }
  Self& i32(std::size_t off, std::int32_t v) { le::put_i32(bytes_, off, v); return self(); }
  Self& f32(std::size_t off, float v) { le::put_f32(bytes_, off, v); return self(); }
  Self& f64(std::size_t off, double v) { le::put_f64(bytes_, off, v); return self(); }
  // A fixed-width text field: the text's bytes (cut at `width`), then `pad`.
  Self& text(std::size_t off, std::size_t width, std::string_view s, std::uint8_t pad = 0) {
    dtgw::putText(bytes_, off, width, s, pad);
    return self();
  }
  Self& time(std::size_t off, const RecordTime& t) {
    dtgw::putTime(bytes_, off, t);
    return self();
  }

  const std::array<std::uint8_t, N>& bytes() const { return bytes_; }

 protected:
  std::array<std::uint8_t, N> bytes_{};

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

// A trip header, 256 bytes from its DD DD DD DD marker on.
class HeaderBytes : public RecordBytes<HeaderBytes, kTripHeaderSize> {
 public:
  HeaderBytes() {
    bytes_ = dtgw::blankHeader();
    startTime(14, 3, 25, 9, 30, 0);
    driverName("HONG");
    driverCode("123456789016789012");
    plate(0, 1, 1, 2, 0, 3, 4, 5, 6);  // vehicle type "11", 서울12가3456
    vin("KMHAB81BP5U123456");
    companyName("VORN LOGIS");
    companyRegNo("1234567890");
    text(hdr::Form_Approval_No, hdr::Form_Approval_No_Size, "10-001");
    text(hdr::Serial_No, hdr::Serial_No_Size, "SN000000000001");
    text(hdr::Model_No, hdr::Model_No_Size, "DTG-100");
    kFactor(5000);
    u16(hdr::RPM_Factor, 100);
    odoPulses(600002500);
    dayTripPulses(61000);
    odoOffset(35);
    distPercent(1000);
  }

  HeaderBytes& startTime(const RecordTime& t) { return time(hdr::Time, t); }
  HeaderBytes& startTime(std::uint8_t yy, std::uint8_t mo, std::uint8_t dd, std::uint8_t hh, std::uint8_t mi,
                         std::uint8_t ss, std::uint8_t cc = 0) {
    return startTime(recordTime(yy, mo, dd, hh, mi, ss, cc));
  }
  HeaderBytes& driverName(std::string_view cp949) { return text(hdr::Drv_Name, hdr::Drv_Name_Size, cp949); }
  HeaderBytes& driverCode(std::string_view s) { return text(hdr::Drv_Code, hdr::Drv_Code_Size, s); }
  HeaderBytes& vehicleType(std::uint8_t index) { return u8(hdr::Car_Reg_No, index); }
  // The eight registration-code bytes: region, digit, digit, usage, four digits (numbers, not characters).
  HeaderBytes& regCode(std::array<std::uint8_t, hdr::Car_Reg_Code_Size> code) {
    std::copy(code.begin(), code.end(), bytes_.begin() + hdr::Car_Reg_Code);
    return *this;
  }
  HeaderBytes& plate(std::uint8_t type, std::uint8_t region, std::uint8_t d1, std::uint8_t d2, std::uint8_t usage,
                     std::uint8_t d3, std::uint8_t d4, std::uint8_t d5, std::uint8_t d6) {
    vehicleType(type);
    return regCode({region, d1, d2, usage, d3, d4, d5, d6});
  }
  HeaderBytes& vin(std::string_view s) { return text(hdr::Car_VIN, hdr::Car_VIN_Size, s); }
  HeaderBytes& companyName(std::string_view cp949) { return text(hdr::Company_Name, hdr::Company_Name_Size, cp949); }
  HeaderBytes& companyRegNo(std::string_view s) { return text(hdr::Company_Reg_No, hdr::Company_Reg_No_Size, s); }
  HeaderBytes& kFactor(std::uint16_t pulsesPerKm) { return u16(hdr::K_Factor, pulsesPerKm); }
  HeaderBytes& odoPulses(std::uint32_t v) { return u32(hdr::ODO_Pulse_Cnt, v); }
  HeaderBytes& dayTripPulses(std::uint32_t v) { return u32(hdr::DTrip_Pulse_Cnt, v); }
  HeaderBytes& odoOffset(std::int32_t km) { return i32(hdr::ODO_Offeset, km); }
  HeaderBytes& distPercent(std::uint16_t tenths) { return u16(hdr::Dist_Percent, tenths); }
};

// One per-second sample, 32 bytes.
class SampleBytes : public RecordBytes<SampleBytes, kSampleSize> {
 public:
  SampleBytes() { time(14, 3, 25, 9, 30, 0); }

  using RecordBytes::time;
  SampleBytes& time(const RecordTime& t) { return time(smp::Time, t); }
  SampleBytes& time(std::uint8_t yy, std::uint8_t mo, std::uint8_t dd, std::uint8_t hh, std::uint8_t mi,
                    std::uint8_t ss, std::uint8_t cc = 0) {
    return time(recordTime(yy, mo, dd, hh, mi, ss, cc));
  }
  RecordTime recordTimeValue() const { return readRecordTime(le::field<smp::Time, kRecordTimeSize>(bytes_)); }
  SampleBytes& speed(std::uint8_t kmh) { return u8(smp::Speed, kmh); }
  SampleBytes& rpm(std::uint16_t v) { return u16(smp::RPM, v); }
  SampleBytes& latitude(std::uint32_t v) { return u32(smp::Latitude, v); }
  SampleBytes& longitude(std::uint32_t v) { return u32(smp::Longitude, v); }
  SampleBytes& azimuth(std::uint16_t degrees) { return u16(smp::Azimuth, degrees); }
  SampleBytes& gX(std::int16_t v) { return i16(smp::G_X, v); }
  SampleBytes& gY(std::int16_t v) { return i16(smp::G_Y, v); }
  SampleBytes& signal(std::uint16_t bits) { return u16(smp::Signal, bits); }
  SampleBytes& status(std::uint16_t bits) { return u16(smp::Status, bits); }
  SampleBytes& fuel(float v) { return f32(smp::Fuel_Consump, v); }
};

// A trip trailer, 128 bytes from its CC CC CC CC marker on.
class TrailerBytes : public RecordBytes<TrailerBytes, kTripTrailerSize> {
 public:
  TrailerBytes() {
    bytes_ = dtgw::blankTrailer();
    endTime(14, 3, 25, 9, 40, 0);
  }

  TrailerBytes& endTime(const RecordTime& t) { return time(trl::Time, t); }
  TrailerBytes& endTime(std::uint8_t yy, std::uint8_t mo, std::uint8_t dd, std::uint8_t hh, std::uint8_t mi,
                        std::uint8_t ss, std::uint8_t cc = 0) {
    return endTime(recordTime(yy, mo, dd, hh, mi, ss, cc));
  }
  TrailerBytes& odoPulses(std::uint32_t v) { return u32(trl::ODO_Pulse_Cnt, v); }
  TrailerBytes& tripPulses(std::uint32_t v) { return u32(trl::Trip_Pulse_Cnt, v); }
  TrailerBytes& dayTripPulses(std::uint32_t v) { return u32(trl::DTrip_Pulse_Cnt, v); }
};

// A whole file, appended record by record.
class DtgBytes {
 public:
  DtgBytes& header(const HeaderBytes& h = {}) { return raw(h.bytes()); }
  DtgBytes& sample(const SampleBytes& s = {}) { return raw(s.bytes()); }
  // `count` samples one second apart, starting with `first`.
  DtgBytes& drive(SampleBytes first, int count) {
    const RecordTime start = first.recordTimeValue();
    for (int i = 0; i < count; ++i) sample(first.time(plusSeconds(start, i)));
    return *this;
  }
  DtgBytes& trailer(const TrailerBytes& t = {}) { return raw(t.bytes()); }
  // A marker word alone, little-endian (the end-of-data word is just this).
  DtgBytes& word(std::uint32_t w) {
    dtgw::appendWord(bytes_, w);
    return *this;
  }
  DtgBytes& endOfData() {
    dtgw::appendEndOfData(bytes_);
    return *this;
  }
  // A filler record: FF FF FF FF and the 32 bytes the reader skips with it.
  DtgBytes& filler() {
    dtgw::appendFiller(bytes_);
    return *this;
  }
  DtgBytes& raw(std::span<const std::uint8_t> b) {
    dtgw::appendRecord(bytes_, b);
    return *this;
  }
  DtgBytes& raw(std::initializer_list<std::uint8_t> b) { return raw(std::span<const std::uint8_t>(b.begin(), b.size())); }
  DtgBytes& zeros(std::size_t n) {
    bytes_.insert(bytes_.end(), n, 0);
    return *this;
  }
  // Drops the last n bytes (a file cut short).
  DtgBytes& cut(std::size_t n) {
    bytes_.resize(bytes_.size() - std::min(n, bytes_.size()));
    return *this;
  }

  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  void writeTo(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace vorn::fixture
