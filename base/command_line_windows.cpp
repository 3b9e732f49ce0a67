#include "base/command_line.h"
#include "base/windows_api.h"

#include <shellapi.h>  // after <windows.h>

#include <cstdlib>

#include <io.h>

namespace vorn {

std::vector<std::string> utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(windows::utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return args;
}

namespace {
UINT consoleOutputCodePage = 0, consoleInputCodePage = 0;
}  // namespace

// The console belongs to the shell that started the program: its code pages
// are put back when the program ends.
void useUtf8Console() {
  consoleOutputCodePage = ::GetConsoleOutputCP();
  consoleInputCodePage = ::GetConsoleCP();
  if (consoleOutputCodePage == 0) return;  // no console: output goes to a pipe or a file as it is
  ::SetConsoleOutputCP(CP_UTF8);
  ::SetConsoleCP(CP_UTF8);
  std::atexit([] {
    ::SetConsoleOutputCP(consoleOutputCodePage);
    ::SetConsoleCP(consoleInputCodePage);
  });
}

// A console answers GetConsoleMode; a pipe, a file and the NUL device (which
// _isatty counts as a terminal) do not.
bool isLineRedrawingTerminal(std::FILE* stream) {
  const intptr_t handle = ::_get_osfhandle(::_fileno(stream));
  if (handle == -1) return false;
  DWORD mode = 0;
  return ::GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

}  // namespace vorn
