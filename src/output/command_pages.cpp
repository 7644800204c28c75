// Command pages: the entries of the page, the run modes, the command
// interpreter's tail and DOS Load and Execute.
#include "output/command_pages.h"

#include <cstring>

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "output/command_consent.h"
#include "output/output_internal.h"
#include "platform/machine/pc.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "vocabulary/commands.h"

namespace mirvo::output {

namespace {

constexpr int kSettingSize = 132;  // a command entry as read from the page
constexpr int kComspecSize = 128;  // at most 127 characters
constexpr int kTailLimit = 126;    // what DOS keeps of a command tail
constexpr int kCommandSize = 256;  // a command with what a mode adds
constexpr char kTailPrefix[] = "/E:1024/c";
constexpr int kNoComspec = -1;
constexpr int kTooLong = -2;
constexpr int kNotRun = -3;  // a malformed entry: nothing was started
constexpr char kNotAvailable[] = "Running DOS commands is not available on this terminal yet.";

// The fixed commands a mode adds, in the interpreter's own language.
// Discarding the output wraps the whole command line, so a shell line of
// several commands is silenced as one. The pause waits for any key, as
// DOS's does: one read with the terminal in raw mode takes the key and the
// rest of its sequence, and the prompt's line is ended after it.
struct Dialect {
  const char* clear;
  const char* pause;
  const char* discardBefore;
  const char* discardAfter;
};
constexpr Dialect kDosDialect = {"cls", "pause", "", " >NUL"};
constexpr Dialect kPosixDialect = {
    "printf '\\033[H\\033[2J'",
    // At most 117 characters, as every command line.
    "printf 'Press any key to continue . . . ';s=$(stty -g);stty raw -echo;"
    "dd bs=8 count=1 >/dev/null 2>&1;stty $s;echo",
    "{ ", "\n} >/dev/null"};

OutputState state;

// DOS interpreters are programs ending in .COM or .EXE; anything else
// (this platform's /bin/sh) takes POSIX shell commands.
const Dialect& dialect() {
  char comspec[kComspecSize];
  if (dos::dosGetEnv("COMSPEC", comspec, sizeof comspec) == 0) return kDosDialect;
  const std::size_t length = std::strlen(comspec);
  if (length >= 4) {
    const char* extension = comspec + length - 4;
    if (ui::strCompareNoCase(extension, ".com") == 0 ||
        ui::strCompareNoCase(extension, ".exe") == 0) {
      return kDosDialect;
    }
  }
  return kPosixDialect;
}

struct VideoState {
  std::uint16_t mode = 0;
  std::uint16_t rows = 0;
  std::uint16_t columns = 0;
  std::uint8_t blinkOn = 0;
};

VideoState currentVideo() {
  ui::vidDetect();
  const ui::VideoInfo& info = ui::vidInfo();
  return VideoState{info.mode, info.rows, info.columns, info.blinkOn};
}

// Puts the viewer's text mode back after a command changed the mode or the
// screen's size: the mode, then the line count, then blink or bright
// backgrounds as they were.
void restoreTextMode(const VideoState& saved) {
  ui::vidSetMode(static_cast<std::uint8_t>(saved.mode));
  ui::vidDetect();
  if (ui::vidRows() != saved.rows) ui::vidSetLines(saved.rows);
  ui::vidSetBlink(saved.blinkOn != 0 ? 0 : 1);
  ui::vidDetect();
}

void showNotAvailable() {
  constexpr int kWidth = static_cast<int>(sizeof kNotAvailable) + 3;
  ui::msgOpen("", kWidth, 4, ui::kMsgOk);
  ui::msgLine(kNotAvailable, 1, 1);
  for (;;) {
    const int key = ui::dlgWaitEvent();
    if (key == kKeyEnter || key == kKeyEsc) break;
  }
  ui::msgClose();
}

// The command line an entry runs, as the user is shown it; null when its
// mode runs nothing.
const char* commandOf(const char* value) {
  switch (value[0]) {
    case 'A':
      return value[1] != '\0' && value[2] != '\0' ? value + 3 : nullptr;
    case 'C':
    case 'N':
    case 'P':
    case 'Q':
      return value + 1;
    default:
      return nullptr;
  }
}

// Runs one entry by its mode. 0 when it ran (or its mode runs nothing).
int runEntry(const char* value) {
  const Dialect& d = dialect();
  const char mode = value[0];
  const char* command = value[0] != '\0' ? value + 1 : value;
  char line[kCommandSize];
  switch (mode) {
    case 'A': {
      const std::uint8_t high = ui::hexValue(command[0]);
      const std::uint8_t low = high != 255 ? ui::hexValue(command[1]) : 255;
      if (high == 255 || low == 255) return kNotRun;
      int row = high * 16 + low;
      if (row >= ui::vidRows()) row = ui::vidRows() - 1;
      ui::vidSetCursor(row, 0);
      return runCommand(command + 2);
    }
    case 'C': {
      const int cleared = runCommand(d.clear);
      const int ran = runCommand(command);
      return cleared != 0 ? cleared : ran;
    }
    case 'N':
      return runCommand(command);
    case 'P': {
      const int ran = runCommand(command);
      const int paused = runCommand(d.pause);
      return ran != 0 ? ran : paused;
    }
    case 'Q':
      ui::strFormat(line, "%1%2%3", d.discardBefore, command, d.discardAfter, sizeof line);
      // A command cut short by the buffer would run something else.
      if (std::strlen(line) !=
          std::strlen(d.discardBefore) + std::strlen(command) + std::strlen(d.discardAfter)) {
        return kTooLong;
      }
      return runCommand(line);
    default:
      return 0;
  }
}

}  // namespace

OutputState& outputState() {
  return state;
}

void setCommandsAvailable(bool available) {
  state.commandsAvailable = available;
}

bool commandsAvailable() {
  return state.commandsAvailable;
}

int execProgram(const char* path, const char* tail) {
  const std::size_t tailLength = std::strlen(tail);
  if (tailLength > kTailLimit) return kTooLong;
  const std::size_t pathLength = std::strlen(path);
  // The path, the command tail (length byte, text, CR) and the parameter
  // block go to DOS in a block of its own memory.
  constexpr std::size_t kBlockWords = 7;
  const std::size_t tailAt = pathLength + 1;
  const std::size_t blockAt = (tailAt + 1 + tailLength + 1 + 1) & ~std::size_t{1};
  const std::size_t size = blockAt + 2 * kBlockWords;
  const dos::RealAddress block =
      dos::dosAllocate(static_cast<std::uint32_t>(size + dos::kBlockOffset));
  if (block.segment == 0 && block.offset == 0) return 8;  // insufficient memory
  auto* bytes =
      static_cast<std::uint8_t*>(dos::dosPointer(block, static_cast<std::uint32_t>(size)));
  if (bytes == nullptr) {
    (void)dos::dosFree(block);
    return 8;
  }
  std::memcpy(bytes, path, pathLength + 1);
  bytes[tailAt] = static_cast<std::uint8_t>(tailLength);
  std::memcpy(bytes + tailAt + 1, tail, tailLength);
  bytes[tailAt + 1 + tailLength] = '\r';
  const auto offsetOf = [&](std::size_t at) {
    return static_cast<std::uint16_t>(block.offset + at);
  };
  const auto putWord = [&](std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  // Environment 0 (the viewer's own is inherited), the tail, no FCBs.
  putWord(blockAt, 0);
  putWord(blockAt + 2, offsetOf(tailAt));
  putWord(blockAt + 4, block.segment);
  for (std::size_t w = 3; w < kBlockWords; ++w) putWord(blockAt + 2 * w, 0);
  platform::Registers r;
  r.ax = 0x4B00;
  r.ds = block.segment;
  r.dx = offsetOf(0);
  r.es = block.segment;
  r.bx = offsetOf(blockAt);
  platform::pcInt(0x21, r);
  const int result = r.carry() ? r.ax : 0;
  (void)dos::dosFree(block);
  return result;
}

int runCommand(const char* command) {
  char comspec[kComspecSize];
  if (dos::dosGetEnv("COMSPEC", comspec, sizeof comspec) == 0 || comspec[0] == '\0') {
    return kNoComspec;
  }
  char tail[kCommandSize];
  ui::strFormat(tail, "%1%2", kTailPrefix, command, nullptr, sizeof tail);
  if (std::strlen(tail) != std::strlen(kTailPrefix) + std::strlen(command) ||
      std::strlen(tail) > kTailLimit) {
    return kTooLong;
  }
  return execProgram(comspec, tail);
}

std::int16_t runCommandPage() {
  const kernel::PageInfo& page = context::session().currentPage;
  if ((page.pageFlags & kPageCommand) == 0 ||
      (context::session().viewerFlags & config::kViewerResident) != 0) {
    return pgCannotShow;
  }
  // Every entry is read first, so that the user sees them all before any runs.
  char values[kShownCommandsAtMost][kSettingSize];
  bool readWhole[kShownCommandsAtMost] = {};
  int count = 0;
  char name[4] = "_rA";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    name[2] = letter;
    const kernel::KdbResult found =
        kernel::kdbGetPageSetting(values[count], name, sizeof values[count]);
    if (found == kernel::KdbResult::notFound) break;
    // A value too long for the buffer could not be run as written.
    readWhole[count] = found == kernel::KdbResult::ok;
    ++count;
  }
  if (count == 0) return cmdBacktrack;
  if (!state.commandsAvailable) {
    showNotAvailable();
    return cmdBacktrack;
  }
  const char* lines[kShownCommandsAtMost];
  int runnable = 0;
  for (int i = 0; i < count && readWhole[i]; ++i) {
    if (const char* command = commandOf(values[i])) lines[runnable++] = command;
  }
  // The name asked for is the kernel's own: the file the page came from.
  kernel::DatabaseInfo database;
  if (kernel::kdbGetDatabaseInfo(&database) != kernel::KdbResult::ok) return pgCannotShow;
  if (runnable > 0 && askToRunCommands(database.path, lines, runnable) != Consent::run) {
    return pgCannotShow;
  }
  ui::mouHide();
  ui::vidSetEditCursor();
  const VideoState saved = currentVideo();
  bool failed = false;
  for (int i = 0; i < count && !failed; ++i) {
    if (!readWhole[i] || runEntry(values[i]) != 0) failed = true;
  }
  const VideoState now = currentVideo();
  if (now.mode != saved.mode || now.rows != saved.rows || now.columns != saved.columns) {
    restoreTextMode(saved);
  }
  context::drawFrame();
  ui::vidHideCursor();
  ui::mouShow();
  return failed ? pgCannotShow : cmdBacktrack;
}

}  // namespace mirvo::output
