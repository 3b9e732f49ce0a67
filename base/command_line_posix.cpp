#include "base/command_line.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace vorn {

std::vector<std::string> utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void useUtf8Console() {}

bool isLineRedrawingTerminal(std::FILE* stream) {
  if (!::isatty(::fileno(stream))) return false;
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

}  // namespace vorn
