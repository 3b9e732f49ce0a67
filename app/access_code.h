#pragma once
// The access code of the diagnostic mode: the one setting of the program,
// kept in the settings file of the user's configuration folder.
#include <QString>

namespace vorn::app {

inline constexpr const char* kSettingsOrganisation = "VORN";
inline constexpr const char* kSettingsApplication = "vorn";
inline constexpr const char* kAccessCodeKey = "diagnostics/accessCode";

// The stored code, or the shipped one when the settings hold none.
QString accessCode();

}  // namespace vorn::app
