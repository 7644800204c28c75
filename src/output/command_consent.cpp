// Asking before a command page runs: restricted mode, the remembered
// choices and the box.
#include "output/command_consent.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/config_file.h"
#include "config/ini.h"
#include "context/session_context.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "ui/dialogs.h"
#include "ui/hot_area.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "vocabulary/keys.h"

namespace mirvo::output {

namespace {

constexpr std::size_t kDigestText = 2 * SHA256_DIGEST_SIZE + 1;
constexpr std::uint16_t kReadChunk = 4096;
constexpr int kLineSize = 134;  // a shown line: the toolkit's widest
constexpr int kNarrowest = 52;  // room for the three buttons
constexpr char kRunLabel[] = " [R]un ";
constexpr char kAlwaysLabel[] = " [A]lways for this database ";
constexpr char kCancelLabel[] = " [Esc] Cancel ";

// What the box needs besides the commands: the rows around them.
constexpr int kRowsAround = 4;  // the line naming the database, a blank, the buttons, the frame
// How long the keyboard and the mouse must have been still before the box
// takes an answer: 5 ticks of the BIOS clock, about a quarter second.
constexpr std::uint32_t kQuietTicks = 5;

bool isRunKey(int key) {
  return key == 'r' || key == 'R';
}
bool isAlwaysKey(int key) {
  return key == 'a' || key == 'A';
}
bool isCancelKey(int key) {
  return key == kKeyEsc || key == 'c' || key == 'C';
}

// The database's full path, as the configuration keeps it: the host's own
// name for the file, so that every way of naming it finds one entry.
void fullPath(const char* path, char* out, std::size_t size) {
  if (!dos::dosTrueName(path, out, size)) ui::strCopyMax(out, path, static_cast<int>(size) - 1);
}

bool rememberedFor(const char* path, const char* digest) {
  const char* file = config::configState().path;
  if (file[0] == '\0' || config::iniOpen(file) != config::IniResult::ok) return false;
  char value[kDigestText];
  const std::uint16_t length =
      config::iniGetString(kRunCommandsSection, path, "", value, kDigestText - 1);
  (void)config::iniClose();
  return length == kDigestText - 1 && std::strcmp(value, digest) == 0;
}

// Writes the choice. A file that cannot be opened is made first by saving
// the whole configuration, as a new bookmark does.
void remember(const char* path, const char* digest) {
  const char* file = config::configState().path;
  if (file[0] == '\0') return;
  if (config::iniOpen(file) != config::IniResult::ok) {
    const kernel::DatabaseInfo& database = context::session().currentDatabase;
    if (config::saveConfiguration(1, 1, context::session().settings, database.title,
                                  database.path) != config::SaveResult::saved ||
        config::iniOpen(file) != config::IniResult::ok) {
      return;  // the save said why
    }
  }
  const bool set = config::iniSetString(kRunCommandsSection, path, digest) == config::IniResult::ok;
  if (config::iniClose() != config::IniResult::ok || !set) config::reportSaveFailed();
}

// Keys typed before the box showed, and what came in one burst with the
// key that opened it (a paste, whose "r" or "a" would answer it), answer
// nothing: they are read and dropped until neither the keyboard nor the
// mouse's buttons have changed for kQuietTicks. (A button held all along
// does not keep the box from taking keys: Esc always ends it.)
void letInputSettle() {
  std::uint32_t last = 0;
  ui::biosTicks(&last);
  ui::mouGetState();
  std::uint16_t buttons = ui::mouState().mouseButtons;
  for (;;) {
    ui::mouGetState();
    const bool typed = ui::kbdPeek() != 0;
    if (typed) (void)ui::kbdRead();
    const bool busy = typed || ui::mouState().mouseButtons != buttons;
    buttons = ui::mouState().mouseButtons;
    std::uint32_t now = 0;
    ui::biosTicks(&now);
    if (busy || now < last) {  // (the count starts again at midnight)
      last = now;
    } else if (now - last >= kQuietTicks) {
      return;
    }
  }
}

// The box: the database's file name, the lines (as many as the screen
// holds, then how many more), and the three choices. Enter chooses
// nothing, so that a key meant for the page runs no command. The line that
// names the database shows once the box takes keys.
Consent ask(const char* path, const char* digest, const char* const* lines, int count) {
  char name[kLineSize];
  dos::pathFileName(path, name, sizeof name);
  const int screenColumns = ui::vidColumns();
  int width = kNarrowest;
  for (int i = 0; i < count; ++i) {
    width = std::max(width, static_cast<int>(std::strlen(lines[i])) + 6);
  }
  width = std::min({width, screenColumns - 4, kLineSize - 2});
  const int room = std::max(1, ui::vidRows() - kRowsAround - 3);
  const int shown = count <= room ? count : std::max(1, room - 1);
  const int more = count - shown;
  const int height = shown + (more > 0 ? 1 : 0) + kRowsAround;

  ui::HotArea box[4];
  box[0] = ui::HotArea{
      0, ui::Rect{static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height), 0, 0},
      0, 0,
      3, 0};
  const auto button = [&](int item, int column, int key) {
    box[item] = ui::HotArea{
        static_cast<std::uint16_t>(item),
        ui::Rect{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(height - 1), 0, 0},
        ui::kHotRelease,
        0,
        static_cast<std::int16_t>(key),
        0};
  };
  const int cancelColumn = width - static_cast<int>(sizeof kCancelLabel - 1) - 1;
  button(1, 2, 'r');
  button(2, 2 + static_cast<int>(sizeof kRunLabel - 1) + 1, 'a');
  button(3, cancelColumn, kKeyEsc);
  const char* const texts[] = {"Run Commands?", kRunLabel, kAlwaysLabel, kCancelLabel};
  ui::dlgOpen(box, texts, 1);

  char line[kLineSize];
  const int text = width - 4;
  for (int i = 0; i < shown; ++i) {
    line[0] = ' ';
    line[1] = ' ';
    ui::strCopyMax(line + 2, lines[i], kLineSize - 3);
    ui::strEllipsis(line, static_cast<std::uint16_t>(text));
    ui::msgLine(line, 2 + i, 0);
  }
  if (more > 0) {
    char number[8];
    ui::numToDec(number, static_cast<std::uint16_t>(more));
    ui::strFormat(line, "  ... and %1 more", number, nullptr, nullptr, sizeof line);
    ui::msgLine(line, 2 + shown, 0);
  }
  letInputSettle();
  ui::strFormat(line, "'%1' would run:", name, nullptr, nullptr, sizeof line);
  ui::strEllipsis(line, static_cast<std::uint16_t>(text));
  ui::msgLine(line, 1, 0);
  int key = 0;
  do {
    key = ui::dlgWaitEvent();
  } while (!isRunKey(key) && !isAlwaysKey(key) && !isCancelKey(key));
  ui::dlgClose();
  if (isCancelKey(key)) return Consent::cancelled;
  // A file that could not be read for its digest runs this once only.
  if (isAlwaysKey(key) && digest[0] != '\0') remember(path, digest);
  return Consent::run;
}

}  // namespace

namespace {

void writeDigest(sha256_ctx& context, char* out) {
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  for (std::size_t i = 0; i < sizeof digest; ++i) {
    std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
  }
}

void addBytes(void* context, const std::uint8_t* bytes, std::uint16_t count) {
  sha256_update(static_cast<sha256_ctx*>(context), count, bytes);
}

}  // namespace

bool openDatabaseDigest(char* out) {
  sha256_ctx context;
  sha256_init(&context);
  if (kernel::kdbReadFileBytes(addBytes, &context) != kernel::KdbResult::ok) return false;
  writeDigest(context, out);
  return true;
}

bool fileDigest(const char* path, char* out) {
  const int handle = dos::dosOpen(path, dos::kOpenRead);
  if (handle < 0) return false;
  sha256_ctx context;
  sha256_init(&context);
  std::uint8_t chunk[kReadChunk];
  bool ok = true;
  for (;;) {
    std::uint16_t got = 0;
    const int result = dos::dosRead(handle, chunk, sizeof chunk, &got);
    if (result == -2) break;
    if (result != 0) {
      ok = false;
      break;
    }
    sha256_update(&context, got, chunk);
    if (got < sizeof chunk) break;
  }
  (void)dos::dosClose(handle);
  if (!ok) return false;
  writeDigest(context, out);
  return true;
}

bool commandsRestricted() {
  char value[8];
  if (dos::dosGetEnv("MIRVOSECURE", value, sizeof value) == 1 && value[0] != '\0' &&
      std::strcmp(value, "0") != 0) {
    return true;
  }
  const char* file = config::configState().path;
  if (file[0] == '\0' || config::iniOpen(file) != config::IniResult::ok) return false;
  const std::uint16_t secure = config::iniGetInt(config::kGlobalSection, "manSecure", 0);
  (void)config::iniClose();
  return (secure & 1) != 0;
}

void showRestricted(const char* what) {
  char line[kLineSize];
  ui::strFormat(line, "%1 is turned off (restricted mode).", what, nullptr, nullptr, sizeof line);
  const int width = static_cast<int>(std::strlen(line)) + 6;
  ui::msgOpen("", width, 4, ui::kMsgOk);
  ui::msgLine(line, 1, 1);
  for (;;) {
    const int key = ui::dlgWaitEvent();
    if (key == kKeyEnter || key == kKeyEsc) break;
  }
  ui::msgClose();
}

Consent askToRunCommands(const char* databasePath, const char* const* lines, int count) {
  if (commandsRestricted()) {
    showRestricted("Running commands");
    return Consent::restricted;
  }
  char path[config::kPathFieldSize];
  fullPath(databasePath, path, sizeof path);
  char digest[kDigestText] = {};
  // The bytes the kernel reads the page from, through its own open file:
  // a file put in the name's place since then cannot borrow a choice.
  if (!openDatabaseDigest(digest) && !fileDigest(path, digest)) digest[0] = '\0';
  if (digest[0] != '\0' && rememberedFor(path, digest)) return Consent::run;
  return ask(path, digest, lines, count);
}

}  // namespace mirvo::output
