#include "base/hidden_file.h"

namespace vorn {

void hideFile(const std::filesystem::path&) {}  // the name's leading '.' hides it

}  // namespace vorn
