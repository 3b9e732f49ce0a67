/*
 * Compares the result folders with the files the ledger holds as present. Those files go into a
 * map keyed by folder and name; the walk over the folders erases each one it finds unchanged or
 * reads again, and adds files that have no entry. Entries left in the map at the end are marked as
 * moved away, so the marking has to come after all folders are walked.
 */
#include "ledger/folder_sync.h"

#include <string>
#include <unordered_map>

#include "base/error.h"
#include "base/utf8_path.h"
#include "ks/ks_file.h"
#include "ks/ks_file_facts.h"

namespace vorn::ledger {

namespace fs = std::filesystem;

// The error code form does not throw, so a file that vanishes meanwhile gives 0.
std::int64_t modifiedTicks(const fs::path& file) {
  std::error_code ec;
  const auto t = fs::last_write_time(file, ec);
  return ec ? 0 : static_cast<std::int64_t>(t.time_since_epoch().count());
}

namespace {

// The extension is compared in lower case, ASCII letters only: "A.TXT" passes, and ".txt" alone
// fails for its leading dot.
bool looksLikeKsFile(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.size() < 4) return false;  // our own hidden files
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext == ".txt";
}

// The key of a file in a result folder.
std::string placeKey(ks::ResultFolder folder, std::string_view name) {
  std::string key(ks::resultFolderName(folder));
  key += '/';
  key += name;
  return key;
}

// The day-sequence number of a KS file name ("...-S-07-..."), if it has one.
std::optional<std::uint32_t> daySequenceOfName(std::string_view name) {
  // The last "-S-" counts, as earlier parts of the name may hold one too. "X-S-07-Y" gives 7,
  // while "X-S-07" gives nothing because no '-' follows the digits. At most nine digits are read,
  // which fits 32 bits.
  const auto at = name.rfind("-S-");
  if (at == std::string_view::npos) return std::nullopt;
  std::uint32_t number = 0;
  std::size_t i = at + 3, digits = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 9; ++i, ++digits)
    number = number * 10 + static_cast<std::uint32_t>(name[i] - '0');
  if (digits == 0 || i >= name.size() || name[i] != '-') return std::nullopt;
  return number;
}

// The trip start and the source are not set here; the facts read from the KS file fill the rest.
KsFileEntry entryFound(const std::string& name, ks::ResultFolder folder, const ks::KsFileFacts& facts,
                       std::int64_t modified) {
  KsFileEntry e;
  e.name = name;
  e.folder = folder;
  e.size = facts.size;
  e.modified = modified;
  e.digest = facts.digest;
  e.identity = facts.identity;
  e.records = facts.records;
  e.daySequence = daySequenceOfName(name);
  return e;
}

}  // namespace

FolderSync syncWithFolder(TripLedger& ledger, const fs::path& ksOutputFolder) {
  FolderSync sync;
  std::unordered_map<std::string, PresentKsFile> known;
  for (PresentKsFile& f : ledger.presentFiles()) known.emplace(placeKey(f.folder, f.name), std::move(f));

  for (int i = 0; i < ks::kResultFolderCount; ++i) {
    const auto folder = static_cast<ks::ResultFolder>(i);
    std::error_code ec;
    fs::directory_iterator it(ks::resultFolderPath(ksOutputFolder, folder), ec);
    if (ec) continue;  // no such result folder yet
    for (const fs::directory_entry& entry : it) {
      const std::string name = pathUtf8(entry.path().filename());
      if (!looksLikeKsFile(name) || !entry.is_regular_file(ec)) continue;
      const auto size = static_cast<std::uint64_t>(entry.file_size(ec));
      if (ec) continue;
      const std::int64_t modified = modifiedTicks(entry.path());
      const auto k = known.find(placeKey(folder, name));
      if (k != known.end() && k->second.size == size && k->second.modified == modified) {
        known.erase(k);  // known and unchanged
        continue;
      }
      try {
        const ks::KsFileFacts facts = ks::readKsFileFacts(entry.path());
        const KsFileEntry found = entryFound(name, folder, facts, modified);
        // Replacing by id keeps the ledger's row for the file, and no run is given because no run
        // filed this content.
        if (k != known.end()) {
          // Changed in place: what it holds now counts, as for a file found.
          ledger.replace(k->second.id, found, std::nullopt);
          known.erase(k);
        } else {
          ledger.add(found, std::nullopt);
        }
        ++sync.filesRead;
      } catch (const IoError& e) {
        sync.unreadable.push_back({entry.path(), e.reason()});
      }
    }
  }
  for (const auto& [key, gone] : known) {
    ledger.markMovedAway(gone.id);
    ++sync.movedAway;
  }
  return sync;
}

}  // namespace vorn::ledger
