// The host entry point of the programs users run: a PC on the user's
// terminal with a VGA text screen of the terminal's size, the keyboard, the
// timer, the mouse driver, expanded and extended memory (4 MiB of EMS, 16
// MiB of XMS), a private directory for swap files (the process's runtime
// directory) and DOS (the program's own path, the host's
// environment, the command line as the command tail), running `program` as
// its DOS process. The terminal is given back whatever happens; a PC fault
// ends with its message on stderr and exit status 70.
#pragma once

#include <functional>

namespace mirvo::platform {

inline constexpr int kExitPcFault = 70;  // EX_SOFTWARE

int runOnTerminal(int argc, char** argv, const std::function<int()>& program);

// Asks the running program's terminal to keep what the PC's screen shows
// above the cursor when the program ends: those rows are written on the
// terminal's own screen once it is given back (a DOS program's screen stays
// when it ends; the alternate screen would take it away).
void terminalKeepScreenAtExit();

class Pc;
class TerminalFace;
// What a host face adds around the program: `prepare` once the PC's
// devices are in, `finish` after the program with its exit code (the
// result is the exit code the run returns). Both run while the face owns
// the terminal.
struct TerminalRunHooks {
  std::function<void(Pc&)> prepare;
  std::function<int(Pc&, TerminalFace&, int)> finish;
};
int runOnTerminal(int argc, char** argv, const std::function<int()>& program,
                  const TerminalRunHooks& hooks);

}  // namespace mirvo::platform
