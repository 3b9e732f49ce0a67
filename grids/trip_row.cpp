/*
 * Copies what the grid needs out of a trip into an independent value, numbering rows from 1 while
 * tripIndex stays zero-based.
 */
#include "grids/trip_row.h"

#include "grids/cell_text.h"

namespace vorn::grids {

TripRow tripRowFor(const Trip& trip, int index, quint64 generation) {
  TripRow row;
  row.number = index + 1;
  row.startText = QString::fromStdString(recordTimeText(trip.startTime()));
  row.endText = QString::fromStdString(tripEndText(trip));
  row.tripIndex = index;
  row.generation = generation;
  row.headerOffset = trip.headerOffset;
  return row;
}

}  // namespace vorn::grids
