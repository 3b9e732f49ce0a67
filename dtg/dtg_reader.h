#pragma once
// Turns one ".dtg" file into the trip list and hands the list to the
// conversion step, while the file is still open.
#include <filesystem>
#include <functional>

#include "dtg/records.h"
#include "run/activity_log.h"
#include "run/window_services.h"

namespace vorn {

// Run on the filled trip list with the KS output folder as received.
using ConversionStep = std::function<void(TripList& trips, const std::filesystem::path& ksOutputFolder)>;

// Frees every trip of the list (memory-release caption, release progress,
// release height) and leaves the list empty.
void releaseTrips(TripList& trips, WindowServices& window);

// Releases the previous trips, reads `file` into `trips` and runs `convert`
// on them. Throws IoError (path and reason) when the file cannot be opened;
// errors of the conversion step pass through. Damaged data never throws.
void readDtgFile(const std::filesystem::path& file, const std::filesystem::path& ksOutputFolder, TripList& trips,
                 WindowServices& window, ScreenLog& screenLog, const ConversionStep& convert);

}  // namespace vorn
