#pragma once
// The text fields of a trip header, decoded for showing: all the field's
// bytes, trailing blanks and NUL bytes included, from CP949 to UTF-8.
#include <array>
#include <cstddef>
#include <string>

#include "dtg/records.h"

namespace vorn {

struct HeaderTextField {
  std::size_t offset;
  std::size_t size;
};

namespace hdrtext {
inline constexpr HeaderTextField Drv_Name{hdr::Drv_Name, hdr::Drv_Name_Size};
inline constexpr HeaderTextField Drv_Code{hdr::Drv_Code, hdr::Drv_Code_Size};
inline constexpr HeaderTextField Car_VIN{hdr::Car_VIN, hdr::Car_VIN_Size};
inline constexpr HeaderTextField Company_Name{hdr::Company_Name, hdr::Company_Name_Size};
inline constexpr HeaderTextField Company_Reg_No{hdr::Company_Reg_No, hdr::Company_Reg_No_Size};
inline constexpr HeaderTextField Form_Approval_No{hdr::Form_Approval_No, hdr::Form_Approval_No_Size};
inline constexpr HeaderTextField Serial_No{hdr::Serial_No, hdr::Serial_No_Size};
inline constexpr HeaderTextField Model_No{hdr::Model_No, hdr::Model_No_Size};
inline constexpr std::array<HeaderTextField, 8> kAll = {Drv_Name,       Drv_Code,         Car_VIN,   Company_Name,
                                                         Company_Reg_No, Form_Approval_No, Serial_No, Model_No};
}  // namespace hdrtext

std::string headerTextUtf8(const Trip& trip, HeaderTextField field);

}  // namespace vorn
