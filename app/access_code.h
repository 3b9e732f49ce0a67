#pragma once
// The access code of the diagnostic mode: the one setting of the program,
// kept in the settings file of the user's configuration folder.
#include <QString>

namespace vorn::app {

inline constexpr const char* kSettingsOrganisation = "VORN";
inline constexpr const char* kSettingsApplication = "vorn";
inline constexpr const char* kAccessCodeKey = "diagnostics/accessCode";
inline constexpr const char* kShippedAccessCode = "mozgelti";

// The stored code, or the shipped one when the settings hold none or none
// that could be typed into the access-code box: an empty or blank value, a
// list (a value with commas, unquoted), a value that is no text, or one with
// control characters. The code is never empty, so an empty box never
// matches it.
QString accessCode();

}  // namespace vorn::app
