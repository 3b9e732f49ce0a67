#pragma once
// How the window converts, beside the access code in the same settings file.
namespace vorn::app {

inline constexpr const char* kWriteMovedAgainKey = "conversion/writeMovedTripsAgain";
inline constexpr const char* kRankFromKmKey = "report/rankFromKm";
inline constexpr const char* kWaitSecondsKey = "conversion/waitSeconds";

// True when the setting asks for trips whose KS files were moved out of the
// KS output folder to be written again (the command line's --again); off
// unless the setting is a true value.
bool writeMovedTripsAgain();

// The distance from which the report window ranks a driver (the command
// line's --rank-from): the setting when it is a number from 0 to 100000,
// else 100 km.
double rankFromKm();

// How long a batch waits for another conversion to leave the KS output
// folder before it asks whether to wait on (the command line's --wait): the
// setting when it is a whole number from 1 to 86400, else 600 seconds.
int outputFolderWaitSeconds();

}  // namespace vorn::app
