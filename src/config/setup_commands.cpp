// The setup items and the refresh of the menus' states.
#include "config/setup_commands.h"

#include <algorithm>
#include <cstdint>

#include "config/color_dialog.h"
#include "config/colors.h"
#include "config/config_file.h"
#include "config/ini.h"
#include "config/viewer_settings.h"
#include "dos/dos.h"
#include "navigation/file_list.h"
#include "navigation/text_search.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/ui_settings.h"
#include "ui/windows.h"
#include "viewer/page_keys.h"
#include "viewer/page_layout.h"
#include "viewer/session.h"

namespace mirvo::config {

namespace {

// Carries out the commands of the setup menu items and brings the menus' check marks and greyed
// items in line with the current state. runSetupItem turns a menu id into a command number; a
// switch flips its check mark first, and the mark's new state is then stored as a bit in the
// viewer's live settings. refreshMenuStates works the other way, deriving marks from those bits,
// the window size, the current page and the configuration file. Some items also reach the
// configuration file through save.
constexpr std::uint16_t kSettingSize = 256;
constexpr std::uint16_t kFormatSize = 101;  // at most 100 characters

struct SetupState {
  bool pasteFileFound = false;  // once found, taken to exist for the rest of the run
};
SetupState setup;

ViewerSettings& settings() {
  return viewer::viewerSettings();
}

// Besides the live flag, this records whose choice the switch is. A bit within kUserSwitches is
// copied into userSwitches with its new value and dropped from databaseSwitches; a bit outside
// that mask makes `mine` zero, so both records stay as they were.
void setBit(std::uint16_t bit, bool on) {
  std::uint16_t& flags = settings().optionFlags;
  flags = static_cast<std::uint16_t>(on ? (flags | bit) : (flags & ~bit));
  // A switch the user sets here is the user's own from now on.
  ConfigState& config = configState();
  const std::uint16_t mine = bit & kUserSwitches;
  config.userSwitches =
      static_cast<std::uint16_t>(on ? (config.userSwitches | mine) : (config.userSwitches & ~mine));
  config.databaseSwitches = static_cast<std::uint16_t>(config.databaseSwitches & ~mine);
}
bool option(std::uint16_t bit) {
  return (settings().optionFlags & bit) != 0;
}

// Flips the item's check mark and answers what it shows now.
bool toggle(int id) {
  ui::menuToggleChecked(id);
  return ui::menuIsChecked(id) != 0;
}

// Capped at 255 because windowTop and windowRows are single bytes. refreshMenuStates compares
// against this same capped count, so a full-screen window still matches on a taller screen.
int screenRows() {
  return std::min<int>(ui::vidRows(), 255);
}

void resizeWindow(int number) {
  ViewerSettings& s = settings();
  const int rows = screenRows();
  if (number == kSetupFullScreen) {
    s.windowTop = 0;
    s.windowRows = static_cast<std::uint8_t>(rows);
    viewer::layout().scrollTop = 0;
  } else {
    // With 25 rows a half is 12 rows: the top half starts at row 0 and the bottom half at 25 - 12
    // = 13, so it ends on the last row and row 12 belongs to neither.
    s.windowRows = static_cast<std::uint8_t>(rows / 2);
    s.windowTop = static_cast<std::uint8_t>(number == kSetupTopHalf ? 0 : rows - rows / 2);
  }
  ui::winRestoreScreen(0);
  viewer::computeLayout();
  viewer::drawFrame();
  viewer::drawPage();
  // A smaller window may have lost the link cursor's line from view.
  viewer::PageKeysState& keys = viewer::pageKeys();
  if (!viewer::linkVisible(keys.linkCursor)) keys.linkCursor = viewer::firstVisibleLink();
}

// The open database's "Colors" setting into `scheme`; false when it has none.
bool databaseColours(ui::ColorScheme& scheme) {
  // Callers fill `scheme` beforehand, since it is left untouched when the database has no such
  // setting.
  char value[kSettingSize];
  if (ui::uiDatabaseSetting(value, "Colors", sizeof value) != 0 || value[0] == '\0') return false;
  parseColorList(value, scheme);
  return true;
}

// The colour dialog and the reset leave black and white; the menu's check
// mark goes with the bit, so a later save does not bring black and white back.
void leaveBlackAndWhite() {
  setBit(kOptBlackAndWhite, false);
  ui::menuSetChecked(kItemBlackAndWhite, 0);
}

void save(int perDatabase, int global) {
  const kernel::DatabaseInfo& database = viewer::currentDatabase();
  (void)saveConfiguration(perDatabase, global, settings(), database.title, database.path);
}

bool isTextFile() {
  return viewer::currentDatabase().version == navigation::kKindText;
}

// The startup file named in the configuration file is the current database.
bool isStartupFile() {
  const char* path = viewer::currentDatabase().path;
  // An empty path has to stop here: the startup name read below falls back to "", which would
  // otherwise compare equal to it.
  if (path == nullptr || path[0] == '\0') return false;
  const char* file = configState().path;
  // The existence test comes first because iniOpen makes its lock file before it finds out that
  // the configuration file is missing.
  if (file[0] == '\0' || iniExists(file) == 0 || iniOpen(file) != IniResult::ok) return false;
  char startup[kPathFieldSize];
  // iniGetString's limit leaves out the NUL it adds, hence one less than the buffer size.
  iniGetString(kGlobalSection, "manStartupFile", "", startup, kPathFieldSize - 1);
  (void)iniClose();
  return ui::strCompareNoCase(startup, path) == 0;
}

void confirmStartupFile(int id) {
  // An item already checked is left alone, so choosing it again neither asks nor saves.
  if (ui::menuIsChecked(id) != 0) return;
  const char* path = viewer::currentDatabase().path;
  char name[kPathFieldSize];
  dos::pathFileName(path != nullptr ? path : "", name, sizeof name);
  char line[kFormatSize];
  ui::strFormat(line, "Use file '%1' as the", name, nullptr, nullptr, sizeof line);
  ui::msgOpen("Set Startup File", 38, 7, ui::kMsgOkCancel);
  ui::msgLine(line, 2, 1);
  ui::msgLine("default when you start this", 3, 1);
  ui::msgLine("hypertext viewer in the future?", 4, 1);
  const int key = ui::dlgWaitEvent();
  ui::msgClose();
  if (key != kKeyEnter) return;
  ui::menuSetChecked(id, 1);
  save(0, 1);
}

}  // namespace

void setupReset() {
  setup = SetupState{};
}

// Cases that end in `break` go on to redraw the page at the bottom; those that `return` change
// nothing on the page or, like the window sizes, have already drawn it.
void runSetupItem(int id) {
  if (ui::menuIsSetupItem(id) == 0) return;
  const int number = ui::menuCommand(id);
  switch (number) {
    case kSetupFullScreen:
    case kSetupTopHalf:
    case kSetupBottomHalf:
      resizeWindow(number);
      return;
    case kSetupSave:
      save(1, 1);
      return;
    case kSetupCustomColors:
      if (colorDialog() == 1) leaveBlackAndWhite();
      break;
    case kSetupResetColors: {
      leaveBlackAndWhite();
      // Starts from the default colours and lets the open database's own "Colors" setting override
      // them.
      ui::ColorScheme scheme = defaultColors;
      (void)databaseColours(scheme);
      viewer::setColours(scheme, true);
      break;
    }
    case kSetupBlackAndWhite:
      setBit(kOptBlackAndWhite, toggle(id));
      if (option(kOptBlackAndWhite)) viewer::setColours(monoColors, true);
      break;
    case kSetupNoBlink: {
      setBit(kOptNoBlink, toggle(id));
      // The bit is changed first, then the current colours, with the database's setting laid over
      // them, are handed to the viewer again.
      ui::ColorScheme scheme = settings().colors;
      (void)databaseColours(scheme);
      viewer::setColours(scheme, true);
      break;
    }
    case kSetupPrinterFilter:
      setBit(kOptFilterBoxChars, toggle(id));
      return;
    case kSetupZoom:
      // The menu shows the feature while the bit stores its absence, so the answer is inverted: a
      // checked Zoom item clears kOptNoZoom. Beep works the same way.
      setBit(kOptNoZoom, !toggle(id));
      return;
    case kSetupSnow:
      setBit(kOptCgaSnow, toggle(id));
      ui::vidSetSnow(settings().optionFlags & kOptCgaSnow);
      return;
    case kSetupBeep:
      setBit(kOptNoBeep, !toggle(id));
      return;
    case kSetupStartupFile:
      confirmStartupFile(id);
      return;
    default:
      return;
  }
  viewer::drawPage();
}

void refreshMenuStates() {
  const ViewerSettings& s = settings();
  ui::menuSetDisabled(kItemPrint, option(kOptNoPrint) ? 1 : 0);
  ui::menuSetDisabled(kItemCopy, option(kOptNoCopy) ? 1 : 0);
  // The disk is probed on each refresh only until the paste file is found; an empty name is never
  // probed and leaves the item greyed.
  if (!setup.pasteFileFound && configState().pasteFile[0] != '\0') {
    setup.pasteFileFound = dos::dosFileExists(configState().pasteFile);
  }
  ui::menuSetDisabled(kItemViewPaste, setup.pasteFileFound ? 0 : 1);
  if (option(kOptBlackAndWhite)) ui::menuSetChecked(kItemBlackAndWhite, 1);
  ui::menuSetChecked(kItemNoBlink, option(kOptNoBlink) ? 1 : 0);

  const int rows = screenRows();
  // All three marks are cleared first because a window of some other size matches none of them.
  ui::menuSetChecked(kItemFullScreen, 0);
  ui::menuSetChecked(kItemTopHalf, 0);
  ui::menuSetChecked(kItemBottomHalf, 0);
  if (s.windowTop == 0 && s.windowRows == rows) ui::menuSetChecked(kItemFullScreen, 1);
  // Only the height is compared with a half; the top row then decides which one. On 25 rows, 12
  // rows starting at 0 mark the top half, and 12 rows starting anywhere else mark the bottom half.
  if (s.windowRows == rows / 2) {
    ui::menuSetChecked(s.windowTop == 0 ? kItemTopHalf : kItemBottomHalf, 1);
  }

  ui::menuSetChecked(kItemPrinterFilter, option(kOptFilterBoxChars) ? 1 : 0);
  ui::menuSetChecked(kItemZoom, option(kOptNoZoom) ? 0 : 1);
  ui::menuSetChecked(kItemSnow, option(kOptCgaSnow) ? 1 : 0);
  ui::menuSetChecked(kItemBeep, option(kOptNoBeep) ? 0 : 1);
  ui::menuSetDisabled(kItemStartupFile, isTextFile() ? 1 : 0);
  // This mark is read back from the configuration file on every refresh, so it follows what is
  // stored there rather than what was last chosen in the menu.
  ui::menuSetChecked(kItemStartupFile, isStartupFile() ? 1 : 0);

  const kernel::PageInfo& page = viewer::currentPage();
  const int pages = viewer::currentDatabase().pageCount;
  // Page numbers count from 0: with 10 pages, page 9 greys the next item and page 0 the previous
  // one. A single page greys both.
  ui::menuSetDisabled(kItemBrowseNext, page.pageNumber == pages - 1 ? 1 : 0);
  ui::menuSetDisabled(kItemBrowsePrevious, page.pageNumber == 0 ? 1 : 0);
  // A failed search greys the item too while its text stays, so the refresh
  // only ever greys it.
  if (navigation::findState().findText[0] == '\0') ui::menuSetDisabled(kItemFindAgain, 1);
}

}  // namespace mirvo::config
