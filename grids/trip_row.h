#pragma once
// One row of the trip grid as plain data, made where the trip is (the
// conversion may run off the interface thread) and handed to the grid, which
// never keeps a pointer to the trip: it asks for the trip again by index and
// generation when the row is selected.
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include "dtg/records.h"

namespace vorn::grids {

struct TripRow {
  int number = 0;          // i + 1, shown in column "No"
  QString startText;       // header Time
  QString endText;         // trailer Time, or "종료 데이터 없음"
  int tripIndex = -1;      // the trip's number within its file, from 0
  quint64 generation = 0;  // which filling of the trip list the row refers to
  qint64 headerOffset = -1;  // where the trip's header lies in its DTG file (Trip::headerOffset)
};

// Pure: reads the trip only, safe on any thread.
TripRow tripRowFor(const Trip& trip, int index, quint64 generation);

}  // namespace vorn::grids

// The window names it without the namespace.
namespace vorn {
using grids::TripRow;
using grids::tripRowFor;
}  // namespace vorn

Q_DECLARE_METATYPE(vorn::grids::TripRow)
