#pragma once
// The texts of the window's error boxes: a Korean sentence saying what
// failed, the path it failed on, and the system's reason as the system gives
// it (Korean on a Korean system).
#include <QString>

#include <exception>
#include <filesystem>
#include <system_error>

namespace vorn::grids {

// "<what>\n경로: <path>\n원인: <reason>"
QString errorMessage(const QString& what, const QString& path, const QString& reason);

// For an error that ended an action: an IoError by what it could not do, on
// which path; any other error with the text it carries.
QString errorMessage(const std::exception& error);

// A folder that a search could not list.
QString folderSearchMessage(const std::filesystem::path& folder, std::error_code reason);

}  // namespace vorn::grids
