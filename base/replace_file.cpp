#include "base/replace_file.h"

#include "base/temp_file.h"

namespace vorn {

FileIdentity replaceFileKnowingIt(const std::filesystem::path& target,
                                  std::initializer_list<std::string_view> parts) {
  TempFileBeside temp(target);
  for (const std::string_view part : parts)
    if (!part.empty()) temp.write(part);
  return temp.replaceTarget();
}

FileIdentity replaceFileKnowingIt(const std::filesystem::path& target, const ByteSource& bytes) {
  TempFileBeside temp(target);
  bytes.readFrom(0, [&temp](std::string_view piece) { temp.write(piece); });
  return temp.replaceTarget();
}

void replaceFile(const std::filesystem::path& target, std::initializer_list<std::string_view> parts) {
  replaceFileKnowingIt(target, parts);
}

}  // namespace vorn
