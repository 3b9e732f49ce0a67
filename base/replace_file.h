#pragma once
// Writes a file so that it is either complete or left as it was: the bytes
// go to a temporary file beside the target, which is then renamed over it.
// A full disk or a failed write never leaves a truncated file under the
// target's name. The temporary file is made as temp_file.h describes: no
// existing path is ever opened for writing, and a target that is a folder,
// a named pipe, a socket or a device is refused.
#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "base/byte_source.h"
#include "base/temp_file.h"

namespace vorn {

// Writes the parts one after another as `target`, replacing any file or link
// of that name (a link is replaced, not followed). Throws IoError naming the
// target and the system's reason.
void replaceFile(const std::filesystem::path& target, std::initializer_list<std::string_view> parts);
// The same, telling which file is now under the target's name.
FileIdentity replaceFileKnowingIt(const std::filesystem::path& target,
                                  std::initializer_list<std::string_view> parts);
// The same with bytes taken piece by piece, never held whole.
FileIdentity replaceFileKnowingIt(const std::filesystem::path& target, const ByteSource& bytes);

}  // namespace vorn
