#pragma once
// The fields of the 68-character KS record: name, offset and width, in the
// order they follow each other. The formatter writes each field at its
// offset with its width, and tests and checks of written files read the
// fields by the same names.
#include <array>
#include <cstddef>
#include <string_view>

namespace vorn::ks {

struct RecordField {
  std::string_view name;
  std::size_t offset;
  std::size_t width;

  constexpr std::size_t end() const { return offset + width; }
};

namespace krec {
inline constexpr RecordField DailyKm{"daily distance", 0, 4};         // km, modulo 10^4
inline constexpr RecordField TotalKm{"total distance", 4, 7};         // km, modulo 10^7
inline constexpr RecordField Time{"time", 11, 14};                    // "yymmddhhnnss" + "00"
inline constexpr RecordField Speed{"speed", 25, 3};                   // km/h
inline constexpr RecordField RPM{"engine speed", 28, 4};              // modulo 10^4
inline constexpr RecordField Brake{"brake", 32, 1};                   // bit 0 of Signal
inline constexpr RecordField Longitude{"longitude", 33, 9};           // modulo 10^9
inline constexpr RecordField Latitude{"latitude", 42, 9};             // modulo 10^9
inline constexpr RecordField Azimuth{"azimuth", 51, 3};               // modulo 10^3
inline constexpr RecordField AccelerationX{"acceleration X", 54, 6};  // sign, three digits, '.', one digit
inline constexpr RecordField AccelerationY{"acceleration Y", 60, 6};
inline constexpr RecordField Status{"status code", 66, 2};

// Parts of the time field.
inline constexpr std::size_t TimeDate = 0;      // "yymmdd"
inline constexpr std::size_t TimeMinute = 6;    // "hhnn"
inline constexpr std::size_t TimeSecond = 10;   // "ss"
inline constexpr std::size_t TimeHundredths = 12;  // always "00"
static_assert(TimeHundredths + 2 == Time.width);
// Parts of an acceleration field.
inline constexpr std::size_t AccelerationPoint = 4;  // the decimal point
static_assert(AccelerationX.width == AccelerationY.width && AccelerationPoint + 2 == AccelerationX.width);
}  // namespace krec

inline constexpr std::array<RecordField, 12> kRecordFields = {
    krec::DailyKm,  krec::TotalKm,  krec::Time,    krec::Speed,         krec::RPM,           krec::Brake,
    krec::Longitude, krec::Latitude, krec::Azimuth, krec::AccelerationX, krec::AccelerationY, krec::Status};

inline constexpr std::size_t kRecordSize = 68;

// Each field starts where the one before it ends, and together they fill
// the record exactly.
constexpr bool fieldsFillTheRecord() {
  std::size_t at = 0;
  for (const RecordField& f : kRecordFields) {
    if (f.offset != at || f.width == 0) return false;
    at = f.end();
  }
  return at == kRecordSize;
}
static_assert(fieldsFillTheRecord(), "the KS record's fields must follow each other and sum to its 68 characters");

}  // namespace vorn::ks
