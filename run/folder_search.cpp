// The folder search of a batch and the input file list of a drop.
//
// Entries are taken in name order (byte order of their UTF-8 names), not in
// the order the file system lists them: day-sequence numbers and the result
// log follow the file order, and a batch must give the same files on every
// machine. Links to folders are followed like folders, but each real folder is
// searched once per search, so a link back into its own tree ends.
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "base/utf8_path.h"
#include "run/batch.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace vorn {
namespace {

namespace fs = std::filesystem;

// What makes two paths the same real folder.
#if defined(_WIN32)
using FolderKey = fs::path;
bool folderKey(const fs::path& folder, FolderKey& key, std::error_code& ec) {
  key = fs::canonical(folder, ec);
  return !ec;
}
#else
using FolderKey = std::pair<dev_t, ino_t>;
bool folderKey(const fs::path& folder, FolderKey& key, std::error_code& ec) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
  key = {st.st_dev, st.st_ino};
  return true;
}
#endif

struct Entry {
  std::string name;  // UTF-8, the sort key
  fs::path path;
  bool isFolder;
};

// A named pipe, a socket or a device (itself or where a link leads): it
// holds no file of bytes, and reading it may wait for ever or never end.
bool isSpecialFile(const fs::file_status& status) {
  return fs::is_fifo(status) || fs::is_socket(status) || fs::is_block_file(status) || fs::is_character_file(status);
}

// Takes the files whose names `wanted` accepts.
class FolderSearch {
 public:
  using NameTest = bool (*)(const fs::path& name);
  // With `skipSpecialFiles`, pipes, sockets and devices are left out like
  // files of other names; without it they are taken, for their reader to
  // report.
  FolderSearch(std::vector<fs::path>& files, std::vector<FolderSearchProblem>* problems, NameTest wanted,
               bool skipSpecialFiles)
      : files_(files), problems_(problems), wanted_(wanted), skipSpecialFiles_(skipSpecialFiles) {}

  void search(const fs::path& folder) {
    std::error_code ec;
    FolderKey key;
    if (!folderKey(folder, key, ec)) return note(folder, ec);
    if (!visited_.insert(key).second) return;

    std::vector<Entry> entries;
    fs::directory_iterator it(folder, ec);
    if (ec) return note(folder, ec);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code typeEc;
      // status() follows links: a link to a folder is searched like a folder.
      // A link that leads nowhere is taken, for the reader to report.
      const fs::file_status status = it->status(typeEc);
      if (skipSpecialFiles_ && !typeEc && isSpecialFile(status)) continue;
      const bool isFolder = !typeEc && fs::is_directory(status);
      entries.push_back({pathUtf8(it->path().filename()), it->path(), isFolder});
    }
    if (ec) note(folder, ec);  // what was listed before the failure is still searched
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    for (const Entry& e : entries) {
      if (e.isFolder)
        search(e.path);
      else if (wanted_(e.path.filename()))
        files_.push_back(e.path);
    }
  }

 private:
  void note(const fs::path& folder, std::error_code ec) {
    if (problems_) problems_->push_back({folder, ec});
  }

  std::vector<fs::path>& files_;
  std::vector<FolderSearchProblem>* problems_;
  NameTest wanted_;
  bool skipSpecialFiles_;
  std::set<FolderKey> visited_;
};

// The extension of a name, from its last '.' on, in lower case ASCII.
std::string lowerExtension(const fs::path& name) {
  const std::string n = pathUtf8(name.filename());
  const std::size_t dot = n.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = n.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

}  // namespace

bool hasDtgExtension(const fs::path& name) { return lowerExtension(name) == ".dtg"; }

bool hasKsFileExtension(const fs::path& name) { return lowerExtension(name) == ".txt"; }

void searchFolder(const fs::path& folder, std::vector<fs::path>& files, std::vector<FolderSearchProblem>* problems) {
  FolderSearch(files, problems, hasDtgExtension, true).search(folder);
}

std::vector<fs::path> collectKsFiles(const std::vector<fs::path>& items, std::vector<FolderSearchProblem>* problems) {
  const fs::path ksOutputFolderName = utf8Path(kKsOutputFolderName);
  auto withinKsOutputFolder = [&](const fs::path& file, const fs::path& searched) {
    // The searched folder's own name counts, and every name below it.
    if (searched.filename() == ksOutputFolderName) return true;
    const fs::path below = file.lexically_relative(searched).parent_path();
    return std::find(below.begin(), below.end(), ksOutputFolderName) != below.end();
  };
  std::vector<fs::path> files;
  for (const fs::path& item : items) {
    std::error_code ec;
    if (!fs::is_directory(item, ec)) {
      files.push_back(item);
      continue;
    }
    // A path given with a separator at its end names the folder before it.
    const fs::path folder = item.has_filename() ? item : item.parent_path();
    std::vector<fs::path> found;
    // The checker reports a KS file's name that is not a file.
    FolderSearch(found, problems, hasKsFileExtension, false).search(folder);
    const bool anyInKsOutputFolder = std::any_of(found.begin(), found.end(), [&](const fs::path& f) {
      return withinKsOutputFolder(f, folder);
    });
    for (fs::path& f : found)
      if (!anyInKsOutputFolder || withinKsOutputFolder(f, folder)) files.push_back(std::move(f));
  }
  return files;
}

void searchFolder(const fs::path& folder, std::vector<fs::path>& files) { searchFolder(folder, files, nullptr); }

std::vector<fs::path> collectDroppedItems(const std::vector<fs::path>& items, std::vector<FolderSearchProblem>* problems) {
  std::vector<fs::path> files;
  for (const fs::path& item : items) {
    std::error_code ec;
    if (fs::is_directory(item, ec))
      searchFolder(item, files, problems);
    else
      files.push_back(item);
  }
  return files;
}

std::vector<fs::path> collectDroppedItems(const std::vector<fs::path>& items) {
  return collectDroppedItems(items, nullptr);
}

}  // namespace vorn
