#pragma once
// The vehicle and driver part of the KS header (bytes 20..78), taken from
// the trip header: vehicle-type code, registration-number (plate) text, and
// the identification fields with their bad characters repaired to '0'.
//
// All texts here are CP949 bytes, because every width of the KS header is a
// width in CP949 bytes; the ...Utf8 forms are for showing them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/activity_log.h"
#include "dtg/records.h"
#include "ks/ks_record.h"

namespace vorn::ks {

// The two-character code of a vehicle-type index (0..11), or the text
// "알수없는 차량유형" for an index of 12 or more.
std::string vehicleTypeCode(std::uint8_t index);
std::string vehicleTypeCodeUtf8(std::uint8_t index);

// The plate text of the eight registration-code bytes (region, digit, digit,
// usage letter, four digits), or the failure text of the first byte out of
// range: "지역코드 이상", "차량넘버 1 이상", "식별코드 이상" or "차량넘버 2 이상".
std::string registrationText(std::span<const std::uint8_t, hdr::Car_Reg_Code_Size> code);
std::string registrationTextUtf8(std::span<const std::uint8_t, hdr::Car_Reg_Code_Size> code);

inline constexpr std::string_view kCarTypeError = "Car Type error";
inline constexpr std::string_view kCarRegistNoError = "Car Regist No error";

// Writes offsets 20..78 of `header` for `trip`. Bad characters of `Car_VIN`,
// `Company_Reg_No` and `Drv_Code` are replaced by '0' in the trip header
// itself, with one result-log line per repaired field. Returns the empty
// text, kCarTypeError or kCarRegistNoError; on an error the trip header is
// untouched and nothing is logged.
std::string_view deriveKsHeader(tstTrip& trip, HeaderBuffer& header, ResultLog& resultLog);

}  // namespace vorn::ks
