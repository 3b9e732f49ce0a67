#pragma once
// A converted trip read again from its DTG file when it is no longer in
// memory (the file was converted in pieces, or the trip in parts): its
// header as the conversion left it, bad characters of its identification
// replaced as they were for its KS file.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "dtg/records.h"

namespace vorn::ks {

// The trip whose header begins at `headerOffset` of `file`, whole; nothing
// when the file holds no trip there any more. Throws IoError (OpenInput)
// when the file cannot be opened.
std::optional<Trip> readConvertedTripAgain(const std::filesystem::path& file, std::int64_t headerOffset);

}  // namespace vorn::ks
