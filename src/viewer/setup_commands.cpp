// The setup items and the refresh of the menus' states.
#include "viewer/setup_commands.h"

#include <algorithm>
#include <cstdint>

#include "config/colors.h"
#include "config/config_file.h"
#include "config/ini.h"
#include "config/viewer_settings.h"
#include "dos/dos.h"
#include "navigation/file_list.h"
#include "navigation/text_search.h"
#include "output/paste_file.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/ui_settings.h"
#include "ui/windows.h"
#include "viewer/color_dialog.h"
#include "viewer/page_keys.h"
#include "viewer/page_layout.h"
#include "viewer/session.h"

namespace mirvo::viewer {

namespace {

constexpr std::uint16_t kSettingSize = 256;
constexpr std::uint16_t kFormatSize = 101;  // at most 100 characters

config::ViewerSettings& settings() {
  return context::session().settings;
}

void setBit(std::uint16_t bit, bool on) {
  std::uint16_t& flags = settings().optionFlags;
  flags = static_cast<std::uint16_t>(on ? (flags | bit) : (flags & ~bit));
  // A switch the user sets here is the user's own from now on.
  config::ConfigState& config = config::configState();
  const std::uint16_t mine = bit & config::kUserSwitches;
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

int screenRows() {
  return std::min<int>(ui::vidRows(), 255);
}

void resizeWindow(int number) {
  config::ViewerSettings& s = settings();
  const int rows = screenRows();
  if (number == kSetupFullScreen) {
    s.windowTop = 0;
    s.windowRows = static_cast<std::uint8_t>(rows);
    layout().scrollTop = 0;
  } else {
    s.windowRows = static_cast<std::uint8_t>(rows / 2);
    s.windowTop = static_cast<std::uint8_t>(number == kSetupTopHalf ? 0 : rows - rows / 2);
  }
  ui::winRestoreScreen(0);
  computeLayout();
  drawFrame();
  drawPage();
  // A smaller window may have lost the link cursor's line from view.
  PageKeysState& keys = pageKeys();
  if (!linkVisible(keys.linkCursor)) keys.linkCursor = firstVisibleLink();
}

// The open database's "Colors" setting into `scheme`; false when it has none.
bool databaseColours(ui::ColorScheme& scheme) {
  char value[kSettingSize];
  if (ui::uiDatabaseSetting(value, "Colors", sizeof value) != 0 || value[0] == '\0') return false;
  config::parseColorList(value, scheme);
  return true;
}

// The colour dialog and the reset leave black and white; the menu's check
// mark goes with the bit, so a later save does not bring black and white back.
void leaveBlackAndWhite() {
  setBit(config::kOptBlackAndWhite, false);
  ui::menuSetChecked(kItemBlackAndWhite, 0);
}

void save(int perDatabase, int global) {
  const kernel::DatabaseInfo& database = context::session().currentDatabase;
  (void)saveConfiguration(perDatabase, global, settings(), database.title, database.path);
}

bool isTextFile() {
  return context::session().currentDatabase.version == navigation::kKindText;
}

// The startup file named in the configuration file is the current database.
bool isStartupFile() {
  const char* path = context::session().currentDatabase.path;
  if (path == nullptr || path[0] == '\0') return false;
  const char* file = config::configState().path;
  if (file[0] == '\0' || config::iniExists(file) == 0 ||
      config::iniOpen(file) != config::IniResult::ok)
    return false;
  char startup[config::kPathFieldSize];
  config::iniGetString(config::kGlobalSection, "manStartupFile", "", startup,
                       config::kPathFieldSize - 1);
  (void)config::iniClose();
  return ui::strCompareNoCase(startup, path) == 0;
}

void confirmStartupFile(int id) {
  if (ui::menuIsChecked(id) != 0) return;
  const char* path = context::session().currentDatabase.path;
  char name[config::kPathFieldSize];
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
      ui::ColorScheme scheme = config::defaultColors;
      (void)databaseColours(scheme);
      setColours(scheme, true);
      break;
    }
    case kSetupBlackAndWhite:
      setBit(config::kOptBlackAndWhite, toggle(id));
      if (option(config::kOptBlackAndWhite)) setColours(config::monoColors, true);
      break;
    case kSetupNoBlink: {
      setBit(config::kOptNoBlink, toggle(id));
      ui::ColorScheme scheme = settings().colors;
      (void)databaseColours(scheme);
      setColours(scheme, true);
      break;
    }
    case kSetupPrinterFilter:
      setBit(config::kOptFilterBoxChars, toggle(id));
      return;
    case kSetupZoom:
      setBit(config::kOptNoZoom, !toggle(id));
      return;
    case kSetupSnow:
      setBit(config::kOptCgaSnow, toggle(id));
      ui::vidSetSnow(settings().optionFlags & config::kOptCgaSnow);
      return;
    case kSetupBeep:
      setBit(config::kOptNoBeep, !toggle(id));
      return;
    case kSetupStartupFile:
      confirmStartupFile(id);
      return;
    default:
      return;
  }
  drawPage();
}

void refreshMenuStates() {
  const config::ViewerSettings& s = settings();
  ui::menuSetDisabled(kItemPrint, option(config::kOptNoPrint) ? 1 : 0);
  ui::menuSetDisabled(kItemCopy, option(config::kOptNoCopy) ? 1 : 0);
  // Greyed whenever viewing it would only show the not-found page: missing,
  // gone since, or more than the text viewer takes.
  ui::menuSetDisabled(kItemViewPaste, output::pasteFileViewable() ? 0 : 1);
  if (option(config::kOptBlackAndWhite)) ui::menuSetChecked(kItemBlackAndWhite, 1);
  ui::menuSetChecked(kItemNoBlink, option(config::kOptNoBlink) ? 1 : 0);

  const int rows = screenRows();
  ui::menuSetChecked(kItemFullScreen, 0);
  ui::menuSetChecked(kItemTopHalf, 0);
  ui::menuSetChecked(kItemBottomHalf, 0);
  if (s.windowTop == 0 && s.windowRows == rows) ui::menuSetChecked(kItemFullScreen, 1);
  if (s.windowRows == rows / 2) {
    ui::menuSetChecked(s.windowTop == 0 ? kItemTopHalf : kItemBottomHalf, 1);
  }

  ui::menuSetChecked(kItemPrinterFilter, option(config::kOptFilterBoxChars) ? 1 : 0);
  ui::menuSetChecked(kItemZoom, option(config::kOptNoZoom) ? 0 : 1);
  ui::menuSetChecked(kItemSnow, option(config::kOptCgaSnow) ? 1 : 0);
  ui::menuSetChecked(kItemBeep, option(config::kOptNoBeep) ? 0 : 1);
  ui::menuSetDisabled(kItemStartupFile, isTextFile() ? 1 : 0);
  ui::menuSetChecked(kItemStartupFile, isStartupFile() ? 1 : 0);

  const kernel::PageInfo& page = context::session().currentPage;
  const int pages = context::session().currentDatabase.pageCount;
  ui::menuSetDisabled(kItemBrowseNext, page.pageNumber == pages - 1 ? 1 : 0);
  ui::menuSetDisabled(kItemBrowsePrevious, page.pageNumber == 0 ? 1 : 0);
  // A failed search greys the item too while its text stays, so the refresh
  // only ever greys it.
  if (navigation::findState().findText[0] == '\0') ui::menuSetDisabled(kItemFindAgain, 1);
}

}  // namespace mirvo::viewer
