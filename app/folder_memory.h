#pragma once
// Where the two folder dialogs start: in the folder last chosen in each,
// kept in the settings file beside the access code, so that a clerk who
// converts the same recorder folder every day finds it at once (the
// dialogs' own default, the program's working folder, is the install folder
// when the program starts from the Start menu).
#include <QString>

#include "app/dialogs.h"

namespace vorn::app {

inline constexpr const char* kLastInputFolderKey = "folders/lastInput";
inline constexpr const char* kLastOutputFolderKey = "folders/lastOutput";

// The folder last chosen in `which`; without one, the one last chosen in
// the other dialog; without either, the user's documents folder. A folder
// gone since (a memory stick taken out) gives its nearest folder above it
// that is still there.
QString folderDialogStart(FolderDialog which);

// Keeps `folder` as the last folder chosen in `which`.
void rememberFolder(FolderDialog which, const QString& folder);

}  // namespace vorn::app
