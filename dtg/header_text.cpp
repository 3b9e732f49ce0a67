/*
 * Views the field in place in the trip's header; the explicit size keeps embedded NULs from ending
 * it.
 */
#include "dtg/header_text.h"

#include <string_view>

#include "base/cp949.h"

namespace vorn {

std::string headerTextUtf8(const Trip& trip, HeaderTextField field) {
  const auto bytes = trip.headerBytes(field.offset, field.size);
  return cp949::toUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace vorn
