#pragma once
// Exit statuses of the command-line converter: the numbers of the BSD
// <sysexits.h> (written out here, since Windows has no such header), and for
// a stopped run 128 + the number of the signal, as shells report it.
#include "base/error.h"
#include "base/stop_requests.h"

namespace vorn::cli {

inline constexpr int kExitOk = 0;            // EX_OK
inline constexpr int kExitUsage = 64;        // EX_USAGE: the command line is wrong
inline constexpr int kExitDataError = 65;    // EX_DATAERR: check: a KS file has a problem
inline constexpr int kExitNoInput = 66;      // EX_NOINPUT: an input path is missing or cannot be opened
inline constexpr int kExitSoftware = 70;     // EX_SOFTWARE: an internal error
inline constexpr int kExitCantCreate = 73;   // EX_CANTCREAT: the output cannot be created
inline constexpr int kExitIoError = 74;      // EX_IOERR: a read or a write failed
inline constexpr int kExitTempFail = 75;     // EX_TEMPFAIL: the KS output folder is busy (--no-wait, --wait)
inline constexpr int kExitConfig = 78;       // EX_CONFIG: the thresholds file cannot be read or is wrong
inline constexpr int kExitInterrupted = 130; // stopped by Ctrl-C (128 + SIGINT)

// A run stopped by a signal exits with 128 + its number: 130 for SIGINT,
// 143 for SIGTERM, 129 for SIGHUP.
// On Windows Ctrl-C and Ctrl-Break count as SIGINT, closing the console
// window as SIGHUP, logoff and shutdown as SIGTERM.
inline constexpr int exitStatusForSignal(int signal) { return 128 + signal; }
inline int exitStatusFor(StopReason reason) { return exitStatusForSignal(static_cast<int>(reason)); }

inline int exitStatusFor(IoError::Kind kind) {
  switch (kind) {
    case IoError::Kind::OpenInput: return kExitNoInput;
    case IoError::Kind::CreateOutput: return kExitCantCreate;
    case IoError::Kind::ReadInput:
    case IoError::Kind::WriteOutput: return kExitIoError;
  }
  return kExitIoError;
}

// The table for --help and the README.
inline constexpr const char* kExitStatusHelp =
    "Exit status:\n"
    "  0    all files converted\n"
    "  64   usage error (unknown option, no PATH, a --report FILE not ending in .csv, .html or .xlsx)\n"
    "  66   an input PATH is missing\n"
    "  70   internal error\n"
    "  73   the KS output folder, a result folder or a file in it cannot be created (also: its\n"
    "       lock file has more than one link or belongs to another user than the folder)\n"
    "  74   a read or a write failed (also: a file could not be read or changed while it was\n"
    "       read, or a folder could not be searched; the other files were converted)\n"
    "  75   another conversion is writing into the same KS output folder: with --no-wait at\n"
    "       once, otherwise after waiting --wait SECONDS (600 by default)\n"
    "  78   the --thresholds file cannot be read or holds a wrong line (nothing was converted)\n"
    "  130  interrupted (Ctrl-C; 143 for SIGTERM, 129 for SIGHUP); the files already converted stay\n";

// The table for check --help and the README.
inline constexpr const char* kCheckExitStatusHelp =
    "Exit status:\n"
    "  0    every KS file passes\n"
    "  64   usage error (unknown option, no PATH)\n"
    "  65   a KS file has a problem\n"
    "  66   a PATH is missing (nothing is checked)\n"
    "  74   a file could not be read or a folder could not be searched\n";

}  // namespace vorn::cli
