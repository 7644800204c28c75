// Making a database current: opening it into the page buffer, switching to
// a file-list entry (a database, or a text file the text viewer shows), and
// the file-list page from which the user picks one.
#include <algorithm>
#include <cstring>

#include "config/colors.h"
#include "config/config_file.h"
#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "navigation/bookmarks.h"
#include "navigation/navigation_internal.h"
#include "ui/button_bar.h"
#include "ui/dialogs.h"
#include "ui/host_text.h"
#include "ui/input.h"
#include "ui/list_pages.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"
#include "vocabulary/commands.h"

namespace mirvo::navigation {

namespace {

constexpr const char* kFileListTitle = "<< File List >>";
constexpr const char* kGoBack = "<< Go Back >>";
constexpr const char* kCurrentMark = " \xFB  ";
constexpr const char* kOtherMark = "    ";
constexpr int kLineSize = 160;
constexpr const char* kNoHomePage = "'%1' has no home page.";

// Copies of the text file's name and path while it stands as the current
// "database" (the entry's own strings would do, but the kernel's
// DatabaseInfo may outlive the list).
struct TextDatabase {
  char title[kTextNameSize + 1] = {};
  char path[config::kPathFieldSize] = {};
};
TextDatabase textDatabase;

void forceMonochrome() {
  config::ViewerSettings& settings = context::session().settings;
  if ((settings.optionFlags & config::kOptBlackAndWhite) != 0) settings.colors = config::monoColors;
}

// What every newly current database needs: the layout, its bookmarks, the
// bars and menus from its settings, and no page name yet.
void resetForDatabase() {
  context::computeLayout();
  clearBookmarks();
  loadBookmarks();
  ui::buttonLoadDatabaseBar();
  ui::menuLoadDatabaseMenu();
  context::session().currentPage.name = "";
}

bool windowCoversScreen() {
  const config::ViewerSettings& settings = context::session().settings;
  return settings.windowTop == 0 && settings.windowLeft == 0 &&
         settings.windowRows >= ui::vidRows() && settings.windowColumns >= ui::vidColumns();
}

// Every database must have a home page: it is where F2, a home link and a
// page that fails to load lead. Leaves the home page loaded.
bool homePageLoads() {
  std::int16_t home = pgHome;
  return kernel::kdbRedirect(pgHome, &home) == kernel::KdbResult::ok && home >= 0 &&
         kernel::kdbLoadPage(static_cast<std::uint16_t>(home)) == kernel::KdbResult::ok;
}

// The box that says why a chosen file did not become current.
void showMessage(const char* format, const char* name) {
  char text[kLineSize];
  ui::strFormat(text, format, name, nullptr, nullptr, sizeof text);
  ui::strEllipsis(text, static_cast<std::uint16_t>(std::max(1, ui::vidColumns() - 6)));
  const int width = std::min(ui::strLength(text) + 6, static_cast<int>(ui::vidColumns()));
  ui::beepIfAllowed();
  ui::msgOpen("", width, 4, ui::kMsgOk);
  ui::msgLine(text, 1, 1);
  for (;;) {
    const int key = ui::dlgWaitEvent();
    if (key == kKeyEnter || key == kKeyEsc) break;
  }
  ui::msgClose();
}

void redrawForDatabase() {
  context::computeLayout();
  if (!windowCoversScreen()) ui::winRestoreScreen(0);
  forceMonochrome();
  context::setColours(context::session().settings.colors, true);
}

}  // namespace

void showFileMessage(const char* format, const char* path) {
  char name[config::kPathFieldSize];
  dos::pathFileName(path, name, sizeof name);
  // The name is shown, so it takes its code page 437 form.
  char shown[config::kPathFieldSize];
  ui::hostNameForDisplay(name, shown, sizeof shown);
  showMessage(format, shown);
}

int openDatabase(const char* path) {
  config::ViewerSettings& settings = context::session().settings;
  const kernel::KdbResult opened = kernel::kdbOpen(path, settings.pageBuffer, settings.bufferSize);
  if (opened != kernel::KdbResult::ok) return static_cast<int>(opened);
  kernel::DatabaseInfo database;
  if (kernel::kdbGetDatabaseInfo(&database) != kernel::KdbResult::ok) {
    (void)kernel::kdbClose();
    return static_cast<int>(kernel::KdbResult::noDatabase);
  }
  if (!homePageLoads()) {
    (void)kernel::kdbClose();
    return kNoHomePageResult;
  }
  context::session().currentDatabase = database;
  config::applyDatabaseSettings(settings, database.title);
  forceMonochrome();
  resetForDatabase();
  return 0;
}

int switchToFileEntry(int index) {
  if (index < 0 || index >= fileEntryCount()) return static_cast<int>(kernel::KdbResult::notFound);
  if (fileEntryKind(index) == kKindText) {
    ui::strCopyMax(textDatabase.title, fileEntryName(index), kTextNameSize);
    ui::strCopyMax(textDatabase.path, fileEntryPath(index), config::kPathFieldSize - 1);
    kernel::DatabaseInfo& database = context::session().currentDatabase;
    database = kernel::DatabaseInfo{};
    database.version = kKindText;
    database.pageCount = 1;
    database.arenaSize = fileEntryMemory(index);
    database.title = textDatabase.title;
    database.path = textDatabase.path;
    resetForDatabase();
    redrawForDatabase();
    return 0;
  }
  if (fileEntryMemory(index) > context::session().settings.bufferSize) return cmdBacktrack;

  // Keep the open database's path: when the new one fails to open, it is
  // opened again, so that the viewer is never left without a database.
  char previous[config::kPathFieldSize] = {};
  kernel::DatabaseInfo open;
  if (kernel::kdbGetDatabaseInfo(&open) == kernel::KdbResult::ok && open.path != nullptr) {
    ui::strCopyMax(previous, open.path, config::kPathFieldSize - 1);
  }
  (void)kernel::kdbClose();
  const int result = openDatabase(fileEntryPath(index));
  if (result != 0) {
    if (previous[0] != '\0') (void)openDatabase(previous);
    if (result == kNoHomePageResult) {
      showMessage(kNoHomePage, fileEntryName(index));
    } else {
      showFileMessage(kNotADatabase, fileEntryPath(index));
    }
    return result;
  }
  redrawForDatabase();
  return 0;
}

std::int16_t showFileList() {
  buildFileList(true);
  const int entries = fileEntryCount();
  ui::listSetLayout(context::session().settings.windowColumns, context::pageWindow().textHeight);
  const int width = ui::listWidth();
  if (ui::listBegin(entries + 1, 0, (2 * entries + 5) * (width + 4)) != 0) {
    return cmdBacktrack;
  }
  const char* currentTitle = context::session().currentDatabase.title;
  const bool doubleSpaced = 2 * entries + 3 < context::pageWindow().textHeight - 5;
  int failed = ui::listLine("", 0);
  char line[kLineSize];
  for (int i = 0; i < entries; ++i) {
    const bool current =
        currentTitle != nullptr && ui::strCompareNoCase(fileEntryName(i), currentTitle) == 0;
    ui::strCopy(line, current ? kCurrentMark : kOtherMark);
    ui::strCopyMax(line + 4, fileEntryName(i), kLineSize - 5);
    failed |= ui::listChoice(line, 0, i);
    if (doubleSpaced) failed |= ui::listLine("", 0);
  }
  failed |= ui::listLine("-", 0);
  failed |= ui::listChoice(kGoBack, 0, cmdBacktrack);
  if (ui::listEnd(cmdFileList, kFileListTitle, 1) != 0 || failed != 0) {
    return cmdBacktrack;
  }
  const std::int16_t choice = context::showPage(cmdFileList);
  if (choice < 0 || choice >= fileEntryCount()) return choice;
  if (switchToFileEntry(choice) != 0) return cmdBacktrack;
  return fileEntryKind(choice) == kKindText ? cmdTextFile : pgHome;
}

}  // namespace mirvo::navigation
