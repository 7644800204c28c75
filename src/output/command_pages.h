// Command pages: a page with the command flag holds command lines in its
// page settings "_rA", "_rB", ... (up to the first name missing). Following
// a link to it runs them through the command interpreter named by COMSPEC
// instead of showing the page; then the command loop goes back to the page
// the link was on. Each value's first letter is its run mode:
//   A  two hexadecimal digits give a screen row: the text cursor goes to
//      that row, column 0, then the rest of the value runs;
//   C  the screen is cleared first, then the command runs;
//   N  the command runs;
//   P  the command runs, then the interpreter waits for a key;
//   Q  the command runs with its output discarded;
//   anything else: nothing runs for that entry.
// The command lines come from the database and are run exactly as written:
// running them is what the page is for. Only fixed texts are ever added to
// them (the clear, wait and discard commands, in the form the interpreter
// understands: DOS's "cls", "pause" and ">NUL", or a POSIX shell's
// equivalents when COMSPEC names one, as it does on this platform). A line
// that would not fit DOS's 126-character command tail is not run at all.
//
// Programs start through DOS Load and Execute (int 21h function 4B00h); the
// PC's face hands the terminal to them. Commands never run in the resident
// pop-up, and not while the face has said it cannot hand the terminal over.
#pragma once

#include <cstdint>

namespace mirvo::output {

// What showPage calls for a page with the command flag (the page is the
// kernel's current page and context::session().currentPage). cmdBacktrack when every
// entry ran (or there was none, or running commands is not available on
// this face: that is said in a message box); pgCannotShow when the page is
// not a command page, in the resident pop-up, or when an entry could not be
// started. Redraws the window frame afterwards, restoring the viewer's text
// mode first when a command changed it.
std::int16_t runCommandPage();

// Runs one command line through COMSPEC with the tail "/E:1024/c" and the
// command. 0 when the interpreter started and ended, -1 when there is no
// COMSPEC, -2 when the tail would be longer than DOS allows, otherwise the
// DOS error code of the failed start.
int runCommand(const char* command);

// DOS Load and Execute of `path` with the command tail `tail` (at most 126
// characters; a longer one is refused with -2 and nothing runs). 0 or the
// DOS error code.
int execProgram(const char* path, const char* tail);

// Whether the PC's face can hand the terminal over to a program it starts
// (its DOS exec hook steps aside and takes the terminal back). Off until the
// face's owner says so; while off, a command page says plainly that running
// commands is not available.
void setCommandsAvailable(bool available);
bool commandsAvailable();

}  // namespace mirvo::output
