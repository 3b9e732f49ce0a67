#pragma once
// The program's command line and console as UTF-8 text, on every platform.
// One implementation per platform: command_line_posix.cpp, command_line_windows.cpp.
#include <cstdio>
#include <string>
#include <vector>

namespace vorn {

// The arguments, program name first, as UTF-8. On Windows they are read
// again as UTF-16 (GetCommandLineW): `argv` holds them in the ANSI code page,
// which loses every character it cannot hold. Elsewhere `argv` as it is.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// Makes what the program prints in UTF-8 show as such: on Windows the
// console's output code page becomes UTF-8 until the program ends (where
// the console supports it; a pipe or a file gets the bytes as they are).
// Nothing to do elsewhere.
void useUtf8Console();

// True when `stream` goes to a terminal a person watches, on which a line can
// be drawn again in place with a carriage return. On Windows that is a console
// window (which sets no TERM; a pipe, a file or NUL is none); elsewhere a
// terminal whose TERM is set and not "dumb".
bool isLineRedrawingTerminal(std::FILE* stream);

}  // namespace vorn
