// The viewer's main line: what runs after the start-up code when the
// program is started. It reads the configuration and the command line,
// prepares the screen, the search path and the file list, chooses the start
// database, sizes the page buffer for the largest file found, starts the
// viewer and runs one session from the title page (or the keyword's lookup,
// or the home page when quiet), then restores the user's screen. Every
// failure before the session ends the process with its message on standard
// error (messages.h); the exit code is 0 or 1, or the error code when quiet.
//
// Needs the configuration, navigation and the viewer (through ViewerEntry);
// keeps the start-up settings and its own small state in fixed records.
#pragma once

#include <cstdint>

#include "config/viewer_settings.h"
#include "startup/hot_keys.h"
#include "viewer/session.h"

namespace mirvo::startup {

inline constexpr int kStartNameSize = 256;  // a host path and its NUL
inline constexpr int kDelimiterSize = 128;  // each /L delimiter set
inline constexpr std::uint16_t kLargestPageBuffer = 65500;

// Environment variables and the data directory's places.
inline constexpr char kPathVariable[] = "MIRVOPATH";
inline constexpr char kDataDirVariable[] = "MIRVO_DATA_DIR";

struct StartupState {
  config::ViewerSettings settings;  // the start-up settings
  HotKeys hotKeys;
  char startName[kStartNameSize] = {};  // the local start name
  bool databaseNamed = false;           // /M
  bool keywordGiven = false;
  bool uninstall = false;
  bool maximumLines = false;  // /H switched the mode
  std::uint16_t savedRows = 0;
  std::uint16_t swapKind = 0;
  char swapDrive = 0;
  char leftDelimiters[kDelimiterSize] = {};
  char rightDelimiters[kDelimiterSize] = {};
};

StartupState& startupState();

// The viewer as the main line drives it: the real one (viewer/session.h)
// until a test puts its stand-in here.
struct ViewerEntry {
  viewer::ViewerResult (*startViewer)(const config::ViewerSettings& settings);
  viewer::ViewerResult (*stopViewer)();
  viewer::ViewerResult (*runSession)(std::int16_t first);
  int (*popUpEntry)();
  void (*setPopUpSettings)(const config::ViewerSettings* settings);
  void (*setWordCapture)(viewer::WordCapture capture);
};
ViewerEntry& viewerEntry();
// The real viewer's entry.
ViewerEntry realViewerEntry();

// Called when the session ends keeping its last page on the screen, after
// the rows around it are blanked: where the screen is a host terminal's,
// the program's host makes the page stay there after the program. Null:
// nothing to do (on a PC the screen stays by itself).
using KeepScreenHook = void (*)();
void setKeepScreenHook(KeepScreenHook hook);

// The main line, called by the start-up code (resident/startup_code.h).
int startupMain(int argc, const char* const* argv, int residentFlag);

// The data directory put last on the search path: $MIRVO_DATA_DIR, else the
// share/mirvo directory beside the program's bin directory (the build tree
// and an installed prefix are laid out alike), else the compiled-in one.
void dataDirectory(char* out, std::uint16_t size);

}  // namespace mirvo::startup
