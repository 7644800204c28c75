/*
 * Formats start-up messages and ends the process with them. startupMessage and usageText only fill
 * the caller's buffer, while messageExit, usageExit and fatalStartupError write to standard error
 * and then go through leave, which calls the exit routine, if one is set, before terminating. The
 * program name and that routine sit in one static record, so both must be set before the call that
 * relies on them.
 */
#include "startup/messages.h"

#include "dos/dos.h"
#include "mirvo_version.h"
#include "platform/machine/pc.h"
#include "ui/screen.h"
#include "ui/strings.h"

namespace mirvo::startup {

namespace {

// The module's record: the name messages use and the exit routine.
struct MessagesState {
  char programName[kProgramNameSize] = "MIRVO";
  ExitRoutine exitRoutine = nullptr;
};
MessagesState state;

// AH is 4Ch, DOS terminate, and AL carries the low byte of the code: 1 gives AX 4C01h, while 256
// would end as 0.
[[noreturn]] void terminate(int code) {
  platform::Registers r;
  r.ax = static_cast<std::uint16_t>(0x4C00 | (code & 0xFF));
  platform::pcInt(0x21, r);
  // DOS terminate does not come back; a PC without DOS stops here.
  platform::pc().exitProcess(code);
}

// The kernel's "not found" when opening: the database maps no home page.
constexpr int kNoHomePage = 7;

// The routine may return: terminate still follows, which keeps the noreturn promise.
[[noreturn]] void leave(int code) {
  if (state.exitRoutine != nullptr) state.exitRoutine(code);
  terminate(code);
}

constexpr const char* kBanner = "Hypertext Viewer Version ";
constexpr const char* kOwnerNotice = "Copyright (c) 2026 the MIRVO developers; MIT License.";
// The first line starts with a space because usageText puts it directly behind the program name.
constexpr const char* kUsageLines[] = {
    " [lookup] [/M=file[.qdb]] [/B] [/H] [/I[swap]] [/K=key1[,key2]] [/U] [/Q]",
    " lookup  keyword to lookup. Surround with \"s to locate a phrase.",
    "    /M=  Selects initial hypertext database full filename.",
    "    /B   Forces Black-and-White colors only.",
    "    /H   Displays the maximum number of lines possible for your hardware.",
    "    /I   Stays resident: your shell runs under the viewer, and a hot key pops",
    "         it up over what the shell shows. /IC = the viewer stays in memory;",
    "         /IE, /IX = it swaps out to expanded (EMS) or extended (XMS) memory;",
    "         /ID = to files in a private runtime directory ($XDG_RUNTIME_DIR)",
    "    /K=  Sets hot keys for resident mode.",
    "         <key1> pops up. <key2> looks up topic at cursor position.",
    "         Keys may be: NONE or Cx or Ax; Cx sets Ctrl+x and Ax sets Alt+x",
    "    /U   Uninstalls (removes from memory).",
    "    /Q   (Quiet) Don't display logo; minimize messages.",
};

// Needs a terminated `out`, since its length marks where to append. Text that does not fit is cut:
// with size 8 and 5 characters used, 2 more fit before the NUL.
void appendLimited(char* out, std::uint16_t size, const char* text) {
  const int used = ui::strLength(out);
  if (used + 1 >= size) return;
  ui::strCopyMax(out + used, text, size - 1 - used);
}

}  // namespace

// Points into the record, so a later setProgramNameFromPath changes the text a caller still holds.
const char* programName() {
  return state.programName;
}

void setProgramNameFromPath(const char* path) {
  char base[256];
  dos::pathBaseName(path, base, sizeof base);
  // A path without a base name keeps the name already set, at first the default.
  if (base[0] == '\0') return;
  ui::strCopyMax(state.programName, base, kProgramNameSize - 1);
}

namespace {
constexpr int kWindowTooShortCode = 10;  // the viewer's start: fewer than kLeastRows rows
constexpr int kLeastRows = 8;
}  // namespace

void startupMessage(int code, const char* databaseName, char* out, std::uint16_t size) {
  const char* name = databaseName != nullptr ? databaseName : "";
  // Without a name the "File '%1'" message would show empty quotes, so a null or empty name turns
  // code 1 into code 2.
  if (code == 1 && name[0] == '\0') code = 2;
  char number[8];
  switch (code) {
    case 1:
      ui::strFormat(out, "File '%1' not found or not a hypertext file.", name, "", "", size);
      break;
    case 2:
      ui::strFormat(out,
                    "No hypertext files found.\r\n"
                    "Use export MIRVOPATH=/path/to/databases to ensure files are found.",
                    "", "", "", size);
      break;
    case 3:
    case 5:
      ui::strFormat(out, "File error in '%1'.", name, "", "", size);
      break;
    case 4:
      ui::strFormat(out, "Not enough memory.\r\n", "", "", "", size);
      break;
    case kWindowTooShortCode: {
      // Said plainly, with the size needed: the window needs 8 rows, and
      // is as tall as the terminal unless the configuration makes it less.
      ui::numToDec(number, static_cast<std::uint16_t>(ui::vidRows()));
      // The same code covers two causes: a 6-row terminal gets the first text, a 25-row one with a
      // 5-row window the second.
      if (ui::vidRows() < kLeastRows) {
        ui::strFormat(out,
                      "The terminal is too small: the viewer needs at least 8 rows, "
                      "this one has %1.",
                      number, "", "", size);
      } else {
        ui::strFormat(out,
                      "The viewer window is too small: it needs at least 8 rows "
                      "(see window= in MIRVO.INI).",
                      "", "", "", size);
      }
      break;
    }
    default:
      ui::numToDec(number, static_cast<std::uint16_t>(code));
      ui::strFormat(out, "Viewer internal error #%1", number, "", "", size);
      break;
  }
}

void usageText(const char* message, char* out, std::uint16_t size) {
  // appendLimited measures what is there, so the buffer must start as an empty string.
  out[0] = '\0';
  if (message != nullptr) appendLimited(out, size, message);
  appendLimited(out, size, "\r\n");
  appendLimited(out, size, kBanner);
  appendLimited(out, size, kVersion);
  appendLimited(out, size, "\r\n");
  appendLimited(out, size, kOwnerNotice);
  appendLimited(out, size, "\r\n\r\n");
  appendLimited(out, size, state.programName);
  for (const char* line : kUsageLines) {
    appendLimited(out, size, line);
    appendLimited(out, size, "\r\n");
  }
  appendLimited(out, size, "\r\n");
}

void setExitRoutine(ExitRoutine routine) {
  state.exitRoutine = routine;
}

void messageExit(const char* text, int exitCode) {
  dos::dosWriteStdErr(text);
  dos::dosWriteStdErr("\r\n");
  leave(exitCode);
}

void usageExit(const char* message) {
  // Usage lines added later must still fit here, or the end of the text is silently lost.
  char text[1400];
  usageText(message, text, sizeof text);
  dos::dosWriteStdErr(text);
  leave(1);
}

void fatalStartupError(int code, const char* databaseName, bool quiet, ErrorSource source) {
  // Quiet mode passes the error code itself as the exit code: code 4 ends with 4 and no text,
  // otherwise with its message and 1.
  if (quiet) leave(code);
  char text[129];
  const char* name = databaseName != nullptr ? databaseName : "";
  // Code 7 has this meaning only while opening; from anywhere else it is reported as internal
  // error #7.
  if (source == ErrorSource::opening && code == kNoHomePage) {
    ui::strFormat(text, "File '%1' has no home page.", name, "", "", sizeof text);
  } else {
    startupMessage(code, databaseName, text, sizeof text);
  }
  messageExit(text, 1);
}

}  // namespace mirvo::startup
