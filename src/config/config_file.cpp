// The configuration file's keys, the database's own settings and the save
// command.
#include "config/config_file.h"

#include <algorithm>
#include <cstring>

#include "config/colors.h"
#include "config/ini.h"
#include "dos/dos.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/ui_settings.h"

namespace mirvo::config {

namespace {

constexpr std::uint16_t kSettingSize = 256;  // a database setting's value buffer
constexpr std::uint16_t kValueMax = 255;
constexpr char kSeparator = '/';
constexpr int kSavedWidth = 35;
constexpr int kMessageMargin = 4;  // the frame and a blank on each side

// The module's one record: the state the others see, and the hook that
// shows the module's messages.
struct ConfigModule {
  // The two texts with a non-empty default are filled in at construction, so they hold before a
  // configuration is read or when there is none. The other fields start from their member
  // initialisers.
  ConfigState config = [] {
    ConfigState state;
    ui::strCopy(state.pasteFile, kDefaultPasteFile);
    ui::strCopy(state.extensionList, kDefaultExtensions);
    return state;
  }();
  ConfigMessageHook messageHook = showConfigMessage;
};
ConfigModule record;

// Cut to a byte, as the window fields of ViewerSettings are when parseWindow stores them.
std::uint8_t screenRows() {
  return static_cast<std::uint8_t>(ui::vidRows());
}
std::uint8_t screenColumns() {
  return static_cast<std::uint8_t>(ui::vidColumns());
}

void setBit(std::uint16_t& flags, std::uint16_t bit, bool on) {
  flags = static_cast<std::uint16_t>(on ? (flags | bit) : (flags & ~bit));
}

// A switch: the value's lowest bit; absent or empty gives `fallback`.
void readSwitch(const char* section, const char* key, std::uint16_t& flags, std::uint16_t bit,
                bool fallback) {
  // Only bit 0 of the number counts, so 1 and 3 switch on while 0 and 2 switch off.
  setBit(flags, bit, (iniGetInt(section, key, fallback ? 1 : 0) & 1) != 0);
}

// A switch whose default is the setting it already has.
void readCurrentSwitch(const char* section, const char* key, std::uint16_t& flags,
                       std::uint16_t bit) {
  // An absent key leaves the bit as it was, which lets a database's section override just the
  // switches it names.
  readSwitch(section, key, flags, bit, (flags & bit) != 0);
}

// A string whose default is the field's current text.
void readString(const char* section, const char* key, char* field, std::uint16_t max) {
  // The value goes through a buffer of its own because `field` is also the default passed to the
  // lookup. `max` counts characters without the 0 byte, so it may not exceed kValueMax, and
  // `field` must hold max + 1 bytes.
  char value[kValueMax + 1];
  iniGetString(section, key, field, value, max);
  ui::strCopy(field, value);
}

// Depends on kOptBlackAndWhite, so callers read the vidBlackAndWhite switch first. When it is set,
// the stored colour list is not looked at.
void readColors(const char* section, ViewerSettings& settings) {
  if ((settings.optionFlags & kOptBlackAndWhite) != 0) {
    settings.colors = monoColors;
    return;
  }
  char value[kValueMax + 1];
  // An absent or empty list keeps the colours already in `settings`; parseColorList would set
  // every entry to 0 for an empty text.
  if (iniGetString(section, "colors", nullptr, value, kValueMax) > 0) {
    parseColorList(value, settings.colors);
  }
}

void readWindow(const char* section, ViewerSettings& settings) {
  char value[kValueMax + 1];
  if (iniGetString(section, "window", nullptr, value, kValueMax) > 0) parseWindow(value, settings);
}

void writeSwitch(const char* section, const char* key, std::uint16_t flags, std::uint16_t bit) {
  iniSetInt(section, key, (flags & bit) != 0 ? 1 : 0);
}

void writeColors(const char* section, const ViewerSettings& settings) {
  // 25 entries of two digits, 24 commas and the 0 byte need 75 bytes.
  char value[80];
  formatColorList(settings.colors, value);
  iniSetString(section, "colors", value);
}

// The full screen is the default, so it is not stored.
void writeWindow(const char* section, const ViewerSettings& settings) {
  if (settings.windowTop == 0 && settings.windowLeft == 0 && settings.windowRows == screenRows() &&
      settings.windowColumns == screenColumns()) {
    // Deleting the key, not just skipping the write, also removes a smaller window saved earlier,
    // which would otherwise come back at the next start.
    iniDeleteKey(section, "window");
    return;
  }
  // Four byte values of at most three digits, three commas and the 0 byte need 16 bytes.
  char value[24];
  char* p = value;
  const std::uint8_t fields[] = {settings.windowTop, settings.windowLeft, settings.windowRows,
                                 settings.windowColumns};
  for (std::size_t i = 0; i < 4; ++i) {
    if (i > 0) *p++ = ',';
    p += ui::numToDec(p, fields[i]);
  }
  iniSetString(section, "window", value);
}

// Appends `name` to `out` (which holds kPathFieldSize bytes); false when it
// does not fit.
bool appendPath(char* out, const char* name) {
  // `>=` keeps a byte for the terminating 0. On failure `out` is unchanged, so the caller must
  // watch the result to notice that the path is incomplete.
  if (std::strlen(out) + std::strlen(name) >= kPathFieldSize) return false;
  ui::strAppend(out, name);
  return true;
}

// A backslash counts too, so a directory given with one at its end gets no second separator. An
// empty path gives false.
bool endsInSeparator(const char* path) {
  const std::size_t length = std::strlen(path);
  return length > 0 && (path[length - 1] == '/' || path[length - 1] == '\\');
}

// Makes each missing directory on the configuration file's path.
void makeConfigDirectory() {
  char directory[kPathFieldSize];
  dos::pathDirectory(record.config.path, directory, sizeof directory);
  if (directory[0] == '\0') return;
  // Starts at 1 so that the leading '/' of an absolute path is not cut to an empty name. The text
  // is ended at each separator in turn: "/a/b/" makes "/a", then "/a/b". The last directory is
  // made only because the text ends in a separator.
  for (std::size_t i = 1; directory[i] != '\0'; ++i) {
    if (directory[i] != kSeparator) continue;
    directory[i] = '\0';
    (void)dos::dosMakeDirectory(directory);  // fails harmlessly where it exists
    // Puts the separator back, so the next round sees the longer path.
    directory[i] = kSeparator;
  }
}

// Only a value that begins with '1' switches on; an absent setting, "0" or "yes" counts as off.
bool databaseSwitch(const char* name) {
  char value[kSettingSize];
  return ui::uiDatabaseSetting(value, name, kSettingSize) == 0 && value[0] == '1';
}

// A database setting with a value; false when absent, empty or too long.
bool databaseValue(const char* name, char* value) {
  return ui::uiDatabaseSetting(value, name, kSettingSize) == 0 && value[0] != '\0';
}

void report(int width, int height, const char* row1, const char* row2) {
  if (record.messageHook != nullptr) record.messageHook(ConfigMessage{width, height, row1, row2});
}

SaveResult reportSaved(IniResult closeResult) {
  if (closeResult == IniResult::ok) {
    // Host paths run longer than the 35 columns: the box widens to show the
    // whole path, up to the screen's width.
    int width = static_cast<int>(std::strlen(record.config.path)) + kMessageMargin;
    if (width > screenColumns() - 2) width = screenColumns() - 2;
    // Applied after the screen limit, so the box keeps at least 35 columns. A path of 50
    // characters gives 54, and on 80 columns the width stops at 78.
    if (width < kSavedWidth) width = kSavedWidth;
    report(width, 5, "Configuration saved in:", record.config.path);
    return SaveResult::saved;
  }
  report(kSavedWidth, 5, "Unable to save configuration.", "");
  return SaveResult::saveFailed;
}

}  // namespace

ConfigState& configState() {
  return record.config;
}

// Leaves the path, createDirectory, tooLarge and unreadable alone: they describe the file, not the
// user's settings, and buildConfigPath and readGlobalConfig set them.
void configResetDefaults() {
  ui::strCopy(record.config.pasteFile, kDefaultPasteFile);
  ui::strCopy(record.config.extensionList, kDefaultExtensions);
  record.config.printCommand[0] = '\0';
  record.config.keepCp437 = false;
  record.config.clipboardOff = false;
  record.config.rememberPlace = false;
  record.config.lastFile[0] = '\0';
  record.config.lastPage[0] = '\0';
  record.config.userSwitches = 0;
  record.config.databaseSwitches = 0;
}

void buildConfigPath() {
  // Starts empty, so when none of the sources below applies the path is the bare file name,
  // relative to the current directory.
  char directory[kPathFieldSize] = {};
  char value[kPathFieldSize];
  bool ok = true;
  // What was known of an earlier file does not hold for the new path. readGlobalConfig sets
  // tooLarge and unreadable again, so it has to run after this function.
  record.config.createDirectory = false;
  record.config.tooLarge = false;
  record.config.unreadable = false;
  // The first source that fits wins. MIRVOINIT is taken in any non-empty form, while the two below
  // must start with '/': a relative value is passed over and the next source is tried. Only those
  // two set createDirectory, so a missing MIRVOINIT directory is not made by a save.
  if (dos::dosGetEnv("MIRVOINIT", value, sizeof value) == 1 && value[0] != '\0') {
    ui::strCopy(directory, value);
    if (!endsInSeparator(directory)) ok = appendPath(directory, "/");
  } else if (dos::dosGetEnv("XDG_CONFIG_HOME", value, sizeof value) == 1 && value[0] == '/') {
    ui::strCopy(directory, value);
    ok = (endsInSeparator(directory) || appendPath(directory, "/")) &&
         appendPath(directory, "mirvo/");
    record.config.createDirectory = true;
  } else if (dos::dosGetEnv("HOME", value, sizeof value) == 1 && value[0] == '/') {
    ui::strCopy(directory, value);
    // A HOME of "/home/u" gives "/home/u/.config/mirvo/", to which the file name is added below.
    // The `&&` stops at the first part that does not fit.
    ok = (endsInSeparator(directory) || appendPath(directory, "/")) &&
         appendPath(directory, ".config/mirvo/");
    record.config.createDirectory = true;
  } else if (dos::dosProgramPath(value, sizeof value)) {
    dos::pathDirectory(value, directory, sizeof directory);
  }
  // A path cut to fit would name some other file: without a whole path the
  // configuration is neither read nor written.
  ok = ok && appendPath(directory, kConfigFileName);
  if (ok) {
    ui::strCopy(record.config.path, directory);
  } else {
    // With an empty path saveConfiguration takes IniResult::fileError without trying to open or
    // create a file.
    record.config.path[0] = '\0';
  }
}

// Sets every entry of the scheme, so nothing of the old colours remains. Empty fields and those
// past the end of the list become 0: "1f,,7f" gives 0x1F, 0, 0x7F and then zeros.
void parseColorList(const char* text, ui::ColorScheme& scheme) {
  const char* p = text;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    std::uint16_t value = 0;
    if (p != nullptr) {
      (void)ui::parseHex(p, &value);
      p = std::strchr(p, ',');
      if (p != nullptr) ++p;
    }
    scheme[i] = static_cast<std::uint8_t>(value);
  }
}

void formatColorList(const ui::ColorScheme& scheme, char* out) {
  char* p = out;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (i > 0) *p++ = ',';
    // A 0 entry leaves only its comma, which keeps the later entries in their places for
    // parseColorList. If the last entry is 0 no digits follow the final comma, so the text is
    // ended explicitly after the loop.
    if (scheme[i] != 0) p += ui::numToHex(p, scheme[i]);
  }
  *p = '\0';
}

// The fields are top row, left column, rows and columns. On a screen of 25 rows and 80 columns
// "5,10,30,60" reaches row 35, so the rows become 0 and 25; 10 + 60 = 70 fits, so the columns stay
// 10 and 60.
void parseWindow(const char* text, ViewerSettings& settings) {
  std::uint16_t field[4] = {};
  const char* p = text;
  for (std::uint16_t& value : field) {
    if (p == nullptr) break;
    (void)ui::parseNumber(p, &value);
    p = std::strchr(p, ',');
    if (p != nullptr) ++p;
  }
  const std::uint16_t rows = screenRows();
  const std::uint16_t columns = screenColumns();
  // Compared before the fields are cut to bytes, so 265 rows are not 9.
  if (field[0] + field[2] > rows) {
    // Height and width are corrected separately, so a window that is only too tall keeps its
    // column and width. The sums are computed as int and do not wrap at 65535.
    field[0] = 0;
    field[2] = rows;
  }
  if (field[1] + field[3] > columns) {
    field[1] = 0;
    field[3] = columns;
  }
  settings.windowTop = static_cast<std::uint8_t>(field[0]);
  settings.windowLeft = static_cast<std::uint8_t>(field[1]);
  settings.windowRows = static_cast<std::uint8_t>(field[2]);
  settings.windowColumns = static_cast<std::uint8_t>(field[3]);
}

void readGlobalConfig(ViewerSettings& settings) {
  // Recorded before the early returns, so the switches set by the caller count as the user's own
  // even when no file is read.
  record.config.userSwitches = settings.optionFlags & kUserSwitches;
  if (iniExists(record.config.path) == 0) {
    // Find-first lists only files: a directory, a FIFO or a device in the
    // file's place is said, and kept.
    record.config.unreadable = dos::dosNameTaken(record.config.path);
    return;
  }
  const IniResult opened = iniOpen(record.config.path);
  // Kept for later: it makes saveConfiguration refuse to write and reportUnreadConfig speak.
  record.config.tooLarge = opened == IniResult::tooLarge;
  if (opened == IniResult::fileError) {
    // Not a lock another viewer held too long: the file itself does not
    // open (a FIFO or a device in its place, which is never waited on).
    const int handle = dos::dosOpen(record.config.path, dos::kOpenRead);
    // If this plain open succeeds, the failure above was a passing one and the file stays writable
    // for a later save.
    record.config.unreadable = handle < 0;
    if (handle >= 0) (void)dos::dosClose(handle);
  }
  if (opened != IniResult::ok) return;
  const char* s = kGlobalSection;
  // A reference into `settings`, so readColors below already sees the black-and-white bit read
  // here. The switches with a fixed `false` are cleared when their key is absent; vidBlackAndWhite
  // keeps the caller's value.
  std::uint16_t& flags = settings.optionFlags;
  readSwitch(s, "vidCtlCgaSnow", flags, kOptCgaSnow, false);
  readSwitch(s, "vidZoomDisable", flags, kOptNoZoom, false);
  readCurrentSwitch(s, "vidBlackAndWhite", flags, kOptBlackAndWhite);
  readSwitch(s, "vidNoBlinkClrs", flags, kOptNoBlink, false);
  readSwitch(s, "sndBeepDisable", flags, kOptNoBeep, false);
  readSwitch(s, "prnFilterBoxChars", flags, kOptFilterBoxChars, false);
  readSwitch(s, "mouIgnore", flags, kOptMouseIgnore, false);
  // These two keys are phrased positively but the option bits negatively, so the test is reversed:
  // an absent key reads as 1 and clears the bit. Any non-zero number counts as on here, not just
  // an odd one.
  setBit(flags, kOptNoLinkTracking, iniGetInt(s, "mouAutoTrackLinks", 1) == 0);
  setBit(flags, kOptNoPointerChars, iniGetInt(s, "mouUsePtrChrs", 1) == 0);
  settings.prnLines = static_cast<std::uint8_t>(iniGetInt(s, "prnLines", kDefaultPrinterLines));
  readString(s, "prnName", settings.prnName, kPrinterNameSize - 1);
  readString(s, "prnSetup", settings.prnSetup, kPrinterSetupSize - 1);
  readString(s, "manPasteFile", record.config.pasteFile, kPathFieldSize - 1);
  readString(s, "manStartupFile", settings.databaseName, kPathFieldSize - 1);
  readString(s, "manExtensions", record.config.extensionList, kExtensionListSize - 1);
  readString(s, "prnCommand", record.config.printCommand, kPathFieldSize - 1);
  record.config.keepCp437 = iniGetInt(s, "manKeepCp437", 0) != 0;
  record.config.clipboardOff = iniGetInt(s, "clpOsc52Disable", 0) != 0;
  record.config.rememberPlace = iniGetInt(s, "manRememberPlace", 0) != 0;
  readString(s, "manLastFile", record.config.lastFile, kPathFieldSize - 1);
  readString(s, "manLastPage", record.config.lastPage, kLastPageSize - 1);
  readColors(s, settings);
  readWindow(s, settings);
  iniClose();
  // Taken again now that the file has changed the flags. applyDatabaseSettings restores these bits
  // each time a database becomes current.
  record.config.userSwitches = settings.optionFlags & kUserSwitches;
}

bool writeLastPlace(const char* databasePath, const char* pageValue) {
  // Opens without creating, so remembering the place does not make a configuration file for a user
  // who has not saved one.
  if (iniOpen(record.config.path) != IniResult::ok) return false;
  const bool set = iniSetString(kGlobalSection, "manLastFile", databasePath) == IniResult::ok &&
                   iniSetString(kGlobalSection, "manLastPage", pageValue) == IniResult::ok;
  // The close stands first so that it runs even when setting a key failed; the other way round,
  // `&&` would skip it and leave the file open.
  return iniClose() == IniResult::ok && set;
}

// Runs after applyDatabaseSettings has put the database's own values in place. Keys the section
// lacks keep those values, so the file overrides only what it names.
void readDatabaseConfig(ViewerSettings& settings, const char* title) {
  if (title == nullptr || iniOpen(record.config.path) != IniResult::ok) return;
  std::uint16_t& flags = settings.optionFlags;
  readCurrentSwitch(title, "vidNoWinShadow", flags, kOptNoShadow);
  readCurrentSwitch(title, "vidThinScrollbar", flags, kOptThinScrollBar);
  readCurrentSwitch(title, "vidBlackAndWhite", flags, kOptBlackAndWhite);
  readCurrentSwitch(title, "vidZoomDisable", flags, kOptNoZoom);
  readColors(title, settings);
  readWindow(title, settings);
  iniClose();
}

void applyDatabaseSettings(ViewerSettings& settings, const char* title) {
  char value[kSettingSize];
  if (databaseValue("Colors", value)) {
    parseColorList(value, settings.colors);
  } else {
    // Without colours of its own a database gets the built-in ones, not those of the database
    // before it.
    settings.colors = defaultColors;
  }
  if (databaseValue("Window", value)) {
    parseWindow(value, settings);
  } else {
    settings.windowTop = 0;
    settings.windowLeft = 0;
    settings.windowRows = screenRows();
    settings.windowColumns = screenColumns();
  }
  // A window that leaves room for its shadow gets one.
  if (settings.windowLeft + settings.windowColumns < screenColumns() - 2 &&
      settings.windowTop + settings.windowRows < screenRows() - 1) {
    // The bit is only cleared here, not set. On 80 by 25, a window ending at column 77 and row 23
    // gets its shadow, while one ending at column 78 does not.
    settings.optionFlags &= static_cast<std::uint16_t>(~kOptNoShadow);
  }
  struct DatabaseSwitch {
    const char* name;
    std::uint16_t bit;
  };
  static constexpr DatabaseSwitch kSwitches[] = {
      {"DisableBeep", kOptNoBeep},
      {"DisableCopy", kOptNoCopy},
      {"DisablePrint", kOptNoPrint},
      {"DisableZoom", kOptNoZoom},
      {"FilterBoxChars", kOptFilterBoxChars},
      {"HideBtnBar", kOptHideButtonBar},
      {"HideMnuBar", kOptHideMenuBar},
      {"ThinCursor", kOptThinCursor},
      {"ThinScrollbar", kOptThinScrollBar},
  };
  // Clears every listed bit first, since `settings` still carries what the previous database
  // switched on.
  for (const DatabaseSwitch& s : kSwitches) {
    settings.optionFlags &= static_cast<std::uint16_t>(~s.bit);
  }
  // The previous database's switches go; the user's own stay.
  settings.optionFlags |= record.config.userSwitches;
  for (const DatabaseSwitch& s : kSwitches) {
    // A database can only add switches: a "0" does not undo one the user has set, because those
    // bits were put back just before.
    if (databaseSwitch(s.name)) settings.optionFlags |= s.bit;
  }
  // Holds just the bits the user did not choose. If the user turned off the beep and the database
  // sets DisableBeep and DisableZoom, only kOptNoZoom remains here, and writeGlobalConfig leaves
  // it out of the user's section.
  record.config.databaseSwitches =
      settings.optionFlags & kUserSwitches & ~record.config.userSwitches;
  readDatabaseConfig(settings, title);
}

// Needs the file open, and changes take effect on disk through the caller's iniClose. Keys that
// are read at start-up but not set here, such as mouIgnore and prnCommand, are not touched.
void writeGlobalConfig(const ViewerSettings& settings, const char* databasePath) {
  const char* s = kGlobalSection;
  // The user's switches, not what the current database turned on.
  const auto flags =
      static_cast<std::uint16_t>(settings.optionFlags & ~record.config.databaseSwitches);
  writeSwitch(s, "vidCtlCgaSnow", flags, kOptCgaSnow);
  writeSwitch(s, "vidZoomDisable", flags, kOptNoZoom);
  writeSwitch(s, "vidNoBlinkClrs", flags, kOptNoBlink);
  writeSwitch(s, "sndBeepDisable", flags, kOptNoBeep);
  iniSetString(s, "prnName", settings.prnName);
  iniSetInt(s, "prnLines", settings.prnLines);
  iniSetString(s, "prnSetup", settings.prnSetup);
  writeSwitch(s, "prnFilterBoxChars", flags, kOptFilterBoxChars);
  iniSetString(s, "manExtensions", record.config.extensionList);
  // One check mark governs both the startup database and the global colours. Without it, the
  // values saved earlier stay in the file.
  if (ui::menuIsChecked(kItemStartupFile) != 0) {
    iniSetString(s, "manStartupFile", databasePath != nullptr ? databasePath : "");
    writeColors(s, settings);
  }
  // The menu's check mark decides, not the bit in `flags`, which readDatabaseConfig may have
  // changed for one database.
  iniSetInt(s, "vidBlackAndWhite", ui::menuIsChecked(kItemBlackAndWhite) != 0 ? 1 : 0);
  writeWindow(s, settings);
}

void writeDatabaseConfig(const ViewerSettings& settings, const char* title) {
  if (title == nullptr) return;  // no database: no section
  // Uses the flags in force, including a zoom switch the database itself turned on, which
  // writeGlobalConfig masks out.
  writeSwitch(title, "vidZoomDisable", settings.optionFlags, kOptNoZoom);
  writeColors(title, settings);
  writeWindow(title, settings);
}

// The previous hook is returned so that a caller can put it back after a temporary change.
ConfigMessageHook setConfigMessageHook(ConfigMessageHook hook) {
  const ConfigMessageHook previous = record.messageHook;
  record.messageHook = hook;
  return previous;
}

void showConfigMessage(const ConfigMessage& message) {
  ui::msgOpen(nullptr, message.width, message.height, ui::kMsgOk);
  ui::msgLine(message.row1, 1, 1);
  // An empty second row is not the same as a null one: reportSaved passes "" with a height of 5,
  // while the open failure passes null with a height of 4.
  if (message.row2 != nullptr) ui::msgLine(message.row2, 2, 1);
  (void)ui::dlgWaitEvent();
  ui::msgClose();
}

void reportUnreadConfig() {
  if (!record.config.tooLarge && !record.config.unreadable) return;
  const char* said = record.config.tooLarge ? "Configuration file too large to read, kept as it is:"
                                            : "Configuration file cannot be read, kept as it is:";
  // The longer of the two rows sets the width, so a short path does not cut the sentence above it.
  int width = static_cast<int>(std::max(std::strlen(record.config.path), std::strlen(said))) +
              kMessageMargin;
  if (width > screenColumns() - 2) width = screenColumns() - 2;
  report(width, 5, said, record.config.path);
}

// Takes the failure branch of reportSaved, so the message and box are the same as those of a
// failed save.
void reportSaveFailed() {
  (void)reportSaved(IniResult::fileError);
}

SaveResult saveConfiguration(int perDatabase, int global, const ViewerSettings& settings,
                             const char* title, const char* databasePath) {
  const char* path = record.config.path;
  if (record.config.tooLarge || record.config.unreadable) {
    // Never written over: the user's settings in it could not be read.
    report(40, 4, "Unable to open configuration file.", nullptr);
    return SaveResult::openFailed;
  }
  // Looked up before the open below, which may create the file. It decides how a failed open is
  // reported: as a failed save for a file that was not there, as a failed open for one that was.
  const bool existed = iniExists(path) != 0;
  // Has to come before the open, since a new file cannot be made in a directory that does not
  // exist.
  if (!existed && record.config.createDirectory) makeConfigDirectory();
  // Made (when missing), read, changed and written under one lock, so two
  // viewers saving at once keep each other's changes.
  const IniResult opened = path[0] != '\0' ? iniOpenOrNew(path) : IniResult::fileError;
  if (opened != IniResult::ok) {
    if (!existed) return reportSaved(IniResult::fileError);
    report(40, 4, "Unable to open configuration file.", nullptr);
    return SaveResult::openFailed;
  }
  // A new file always starts with the global section.
  if (global != 0 || iniFile().isNew != 0) writeGlobalConfig(settings, databasePath);
  if (perDatabase != 0) writeDatabaseConfig(settings, title);
  // The close gives the result of the whole save; what the single key writes return is not looked
  // at.
  return reportSaved(iniClose());
}

}  // namespace mirvo::config
