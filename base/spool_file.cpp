// The spool file's name, the same on every platform.
#include "base/spool_file.h"

namespace vorn {

std::string spoolFileName(std::string_view what, std::string_view randomLetters) {
  std::string name(what);
  name += '.';
  name += randomLetters;
  name += kSpoolNameSuffix;
  return name;
}

}  // namespace vorn
