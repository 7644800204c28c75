// Installing and uninstalling the resident viewer. `goResident` hooks the
// seven interrupts of the resident kernel (08h, 09h, 10h, 13h, 16h, 28h,
// 2Fh), writes the installation report and ends the process with DOS Keep
// Process, leaving the whole program in conventional memory, or with
// swapping (KernelLink's swapKind 'E', 'X' or 'D') only the kernel area,
// the viewer's image having gone to EMS, XMS or a file in the PC's private
// directory. It returns -1 only when the copy cannot be installed (the
// critical-error flag not found, the medium missing or full, the image not
// stored), with every hook undone and the medium given back.
// `uninstallResident`, run by a later copy, removes the resident one when
// no other program has hooked any of the seven vectors since.
//
// On this PC the kernel's handlers are entry points of the PC, not code in
// the program's block, so "a vector still ours" means it still holds the
// kernel's handler. Going resident needs a face that keeps the PC running
// after the process ends, under the user's shell: `residentHostAvailable`.
// The swap files are "{mr}swap.tsr" and "{mr}swap.mem" in the PC's private
// directory (a host directory only this user can reach), whatever drive
// /ID names: this platform has no drive letters.
#pragma once

#include <cstdint>

namespace mirvo::resident {

// What the installation report names; the main line fills it in.
struct InstallReport {
  const char* databaseName = "";
  const char* popUpText = "";
  const char* lookupText = "";
  const char* programName = "";
  bool quiet = false;
};

// Does not return on success; -1 when the program cannot be installed.
int goResident(const InstallReport& report);
enum class UninstallResult : int {
  removed = 0,
  notInstalled = 1,  // no resident copy
  notRemovable = 2,  // another program hooked one of the vectors since
  fromOwnShell = 3,  // the resident copy is the one whose shell this program
                     // runs in (it goes when the shell ends)
};
UninstallResult uninstallResident();
// The report of a successful install, on standard error (nothing when quiet).
void installedMessage(const InstallReport& report, std::uint16_t residentParagraphs,
                      std::uint16_t imageParagraphs, std::uint16_t swapParagraphs);

// The device a face attaches when the PC outlives its program under a
// shell (the pty host); without it there is nothing to stay resident in.
inline constexpr char kResidentHostDevice[] = "resident host";
bool residentHostAvailable();

}  // namespace mirvo::resident
