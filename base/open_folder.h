#pragma once
// A folder opened once, then listed and changed through what was opened,
// never by its path again: whoever can write the folder above cannot swap
// it for a link between the listing and a removal and so turn the removal
// on another folder. On POSIX an O_DIRECTORY descriptor with openat and
// unlinkat (open_folder_posix.cpp); on Windows a handle that shares no
// deletion, so the folder cannot be renamed or replaced while it is held,
// and names below it (open_folder_windows.cpp).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace vorn {

class OpenFolder {
 public:
  // Opens the folder at `path`, following a link under its name; nothing
  // (and `ec` set) when it cannot be opened or is not a folder.
  static std::unique_ptr<OpenFolder> open(const std::filesystem::path& path, std::error_code& ec);
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  // Opens the folder `name` inside this one, never through a link: nothing
  // (and `ec` set) when the name is missing, a link or not a folder.
  std::unique_ptr<OpenFolder> openChild(const std::filesystem::path& name, std::error_code& ec) const;

  // The names of the entries, "." and ".." left out; what was listed before
  // a failure (`ec` set).
  std::vector<std::filesystem::path> names(std::error_code& ec) const;

  // Removes the entry `name` when it is a regular file or a link (the link
  // itself); false for anything else and when it cannot be removed.
  bool removeFileOrLink(const std::filesystem::path& name, std::error_code& ec) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  OpenFolder(std::filesystem::path path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}

  std::filesystem::path path_;  // for naming only, never opened again
  std::intptr_t handle_;        // a file descriptor or a Windows HANDLE
};

}  // namespace vorn
