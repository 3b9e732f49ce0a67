#pragma once
// The file that "Sec Data Save" and "Log Save" write for the name chosen in
// the save dialog: the name with the export's extension appended, unless the
// name already ends in it (in any letter case). The replacement question is
// asked about this file, never about the name as typed.
#include <QString>

namespace vorn::grids {

QString csvFileName(const QString& chosenName);  // ".csv"
QString logFileName(const QString& chosenName);  // ".txt"

}  // namespace vorn::grids
