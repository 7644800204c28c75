// The configuration file "MIRVO.INI": where it lives, the "Viewer Global"
// keys read at start-up, the section named after each database's title, the
// settings a database carries itself, and the save command.
//
// The file lives in $MIRVOINIT when that is set, else in
// $XDG_CONFIG_HOME/mirvo/ or ~/.config/mirvo/, which the first save creates.
// Each operation opens, uses and closes the file (ini.h). The operations
// work on the caller's ViewerSettings (start-up's, or the viewer's copy);
// the screen's size comes from the screen layer, the setup items' check
// marks from the menus, a database's own settings from the toolkit's
// setting lookup (ui_settings.h). The save command reports through a hook
// whose default shows the toolkit's message box.
#pragma once

#include <cstdint>

#include "config/viewer_settings.h"
#include "ui/color_scheme.h"

namespace mirvo::config {

inline constexpr char kConfigFileName[] = "MIRVO.INI";
inline constexpr char kGlobalSection[] = "Viewer Global";
inline constexpr std::uint16_t kExtensionListSize = 32;  // at most 31 characters
inline constexpr char kDefaultPasteFile[] = "PASTE.TXT";
inline constexpr char kDefaultExtensions[] = "Qdb H! Hlp TXT";
// The last place ("page,scroll,name", as a bookmark): two numbers of at
// most 5 digits, two commas and a page name of at most 62 characters.
inline constexpr std::uint16_t kLastPageSize = 76;

// The setup items whose check marks a save writes (menu ids).

struct ConfigState {
  char path[kPathFieldSize] = {};  // empty: no usable path, nothing is read or written
  bool createDirectory = false;    // the default directory, made by the first save
  bool tooLarge = false;           // the file was too large to read at start-up: never written over
  bool unreadable = false;  // it is there but does not open (a FIFO, a device): never written over
  char pasteFile[kPathFieldSize] = {};          // manPasteFile
  char extensionList[kExtensionListSize] = {};  // manExtensions
  char printCommand[kPathFieldSize] = {};       // prnCommand: the host command PRN feeds
  bool keepCp437 = false;     // manKeepCp437: printer and paste file in code page 437, not UTF-8
  bool clipboardOff = false;  // clpOsc52Disable: copied lines go to the paste file only
  // manRememberPlace: a start without a database or keyword goes back to
  // the place the last session ended at, manLastFile at manLastPage.
  bool rememberPlace = false;
  char lastFile[kPathFieldSize] = {};
  char lastPage[kLastPageSize] = {};
  // The user's own beep, zoom and printer-filter switches (kUserSwitches),
  // as "Viewer Global" and the setup items set them. A database's settings
  // may switch them on while it is current; they never change these.
  std::uint16_t userSwitches = 0;
  // Those of them the current database switched on over the user's choice.
  std::uint16_t databaseSwitches = 0;
};

// The option bits that are the user's global choice, not a database's.
inline constexpr std::uint16_t kUserSwitches = kOptNoZoom | kOptNoBeep | kOptFilterBoxChars;

ConfigState& configState();
// Puts the paste file, the extension list, the print command and the code
// page choice back to their start values.
void configResetDefaults();
// Builds the configuration file's path from the environment (see above).
void buildConfigPath();

// Colour list and window values as the file and a database store them.
void parseColorList(const char* text, ui::ColorScheme& scheme);
// "1f,1e,...": each entry as two hexadecimal digits, a 0 entry as nothing.
void formatColorList(const ui::ColorScheme& scheme, char* out);  // out holds 76 bytes
// Four integers; a window reaching past the screen takes its whole height
// (or width) from row (or column) 0.
void parseWindow(const char* text, ViewerSettings& settings);

// A null title (no database) reads and writes no database section.
void readGlobalConfig(ViewerSettings& settings);
void readDatabaseConfig(ViewerSettings& settings, const char* title);
// When a database becomes current: its own "Colors", "Window" and switches
// (over the user's own switches), then its section of the file.
void applyDatabaseSettings(ViewerSettings& settings, const char* title);
// Into the open engine; the caller closes it.
void writeGlobalConfig(const ViewerSettings& settings, const char* databasePath);
void writeDatabaseConfig(const ViewerSettings& settings, const char* title);

// Writes the place a session ended at (manLastFile, manLastPage) into
// "Viewer Global" of an existing configuration file, replacing it whole as
// every change does; false when the file could not be opened or written.
bool writeLastPlace(const char* databasePath, const char* pageValue);

// What a save shows: a box without title, `width` by `height`, with an
// " [OK] " button and the rows centred; it returns once the user answered.
struct ConfigMessage {
  int width = 0;
  int height = 0;
  const char* row1 = "";
  const char* row2 = nullptr;  // null: the box has one text row
};
using ConfigMessageHook = void (*)(const ConfigMessage& message);
// Installs the hook (null: nothing is shown); returns the previous one.
ConfigMessageHook setConfigMessageHook(ConfigMessageHook hook);
// The default hook: the toolkit's message box, waiting for a key or click.
void showConfigMessage(const ConfigMessage& message);
// Says "Unable to save configuration." as a failed save does, for a change
// written outside the save command (a bookmark).
void reportSaveFailed();
// Says that the configuration file was too large to read at start-up, or
// could not be opened at all, and is left as it is (ConfigState::tooLarge,
// ConfigState::unreadable); nothing when it was read.
void reportUnreadConfig();

enum class SaveResult {
  saved,       // "Configuration saved in:" and the path
  openFailed,  // "Unable to open configuration file."
  saveFailed,  // "Unable to save configuration." (a new file could not be made,
               // or the write failed: the old file is as it was)
};
SaveResult saveConfiguration(int perDatabase, int global, const ViewerSettings& settings,
                             const char* title, const char* databasePath);

}  // namespace mirvo::config
