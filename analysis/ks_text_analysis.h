#pragma once
// The analysis of a KS file from its own seconds: speed, brake, heading,
// position, time and status are all in its records, so any KS file can be
// analysed (one written by an earlier version or another tool too), and a
// folder's KS files can be analysed again when the thresholds change. For
// the KS files the batch writes it gives the events the batch's analysis
// of the trips in hand gives.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/trip_analysis.h"

namespace vorn::analysis {

// The status codes of the KS record in a fixed order ("00" first, then
// "11" ... "99"), for counting seconds per code.
inline constexpr std::size_t kStatusCodeCount = 11;
inline constexpr std::array<std::string_view, kStatusCodeCount> kStatusCodes = {
    "00", "11", "12", "13", "14", "21", "22", "31", "32", "41", "99"};
using StatusSeconds = std::array<long long, kStatusCodeCount>;

// What the KS text adds to the analysis of its trip: the seconds of each
// status code and its total-distance field at the first and last record.
struct KsTextAnalysis {
  TripAnalysis trip;
  StatusSeconds statusSeconds{};  // indexed as kStatusCodes; other codes are not counted
  std::optional<std::int64_t> firstTotalKm, lastTotalKm;
};

// What analyseKsText works in, kept from file to file.
struct KsTextScratch {
  DetectionSeconds seconds;
  std::vector<const char*> records;  // each second's record in the text
};

// Analyses the KS text (79 header bytes, then 68-character records, with or
// without the CR LF ending the file) named `ksFileName` in `resultFolder`.
// Records whose time is not a date are passed over, as the conversion
// passes over such samples. `room` is reused from file to file.
KsTextAnalysis analyseKsText(std::string_view ksText, const std::string& ksFileName, std::string_view resultFolder,
                             const ThresholdTable& thresholds, KsTextScratch& room);

// The index of a status code in kStatusCodes; none for another text.
std::optional<std::size_t> statusCodeIndex(std::string_view code);

}  // namespace vorn::analysis
