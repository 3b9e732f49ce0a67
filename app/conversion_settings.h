#pragma once
// How the window converts, beside the access code in the same settings file.
namespace vorn::app {

inline constexpr const char* kWriteMovedAgainKey = "conversion/writeMovedTripsAgain";

// True when the setting asks for trips whose KS files were moved out of the
// KS output folder to be written again (the command line's --again); off
// unless the setting is a true value.
bool writeMovedTripsAgain();

}  // namespace vorn::app
