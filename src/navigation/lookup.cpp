// Topic lookup in the current database's index, in the other databases of
// the file list, the topic-search dialog and the link-text lookup.
#include "navigation/lookup.h"

#include <algorithm>

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "kernel/kdb.h"
#include "navigation/backtrack.h"
#include "navigation/file_list.h"
#include "navigation/topic_filter.h"
#include "ui/dialogs.h"
#include "ui/hot_area.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"
#include "vocabulary/commands.h"

namespace mirvo::navigation {

namespace {

using kernel::KdbResult;

constexpr const char* kTopicTitle = "Search All Databases";
constexpr const char* kTopicPrompt = "Indexed Topic: ";
constexpr int kPathSize = 256;
constexpr int kLinkTextSize = 64;  // an index link's text and its NUL

std::uint8_t byte(int value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// Where the found link will stand when the index page comes back scrolled to
// its line, widened by one cell on every side.
ui::Rect indexLinkRect(std::int16_t link, const kernel::LinkInfo& info) {
  context::copyCurrentPage();
  context::computeLayout();
  context::PageWindow& l = context::pageWindow();
  const std::int16_t shown = l.scrollTop;
  l.scrollTop = static_cast<std::int16_t>(std::clamp<int>(info.line, 0, l.maxScrollTop));
  const ui::Rect r = context::linkRect(link);
  l.scrollTop = shown;
  return ui::Rect{byte(r.left - 1), byte(r.top - 1), byte(r.right + 1), byte(r.bottom + 1)};
}

bool windowCoversScreen() {
  const config::ViewerSettings& s = context::session().settings;
  return s.windowTop == 0 && s.windowLeft == 0 && s.windowRows >= ui::vidRows() &&
         s.windowColumns >= ui::vidColumns();
}

// The path of the database the kernel has open ("" when none).
void openPath(char* path) {
  path[0] = '\0';
  kernel::DatabaseInfo open;
  if (kernel::kdbGetDatabaseInfo(&open) == KdbResult::ok && open.path != nullptr) {
    ui::strCopyMax(path, open.path, kPathSize - 1);
  }
}

// The file-list entry whose index a lookup "here" reads: the database the
// kernel has open (a text file shown keeps the database it came from open),
// -1 when the list does not hold it. By its path, else (a path written
// otherwise) by its title, which no two entries share.
int entryHere() {
  char path[kPathSize];
  openPath(path);
  for (int i = 0; path[0] != '\0' && i < fileEntryCount(); ++i) {
    if (fileEntryKind(i) == kKindDatabase && ui::strCompare(fileEntryPath(i), path) == 0) return i;
  }
  kernel::DatabaseInfo open;
  if (kernel::kdbGetDatabaseInfo(&open) != KdbResult::ok || open.title == nullptr) return -1;
  const int entry = findFileEntry(open.title);
  return entry >= 0 && fileEntryKind(entry) == kKindDatabase ? entry : -1;
}

// The index page of the open database, loaded: false when it has none.
bool loadIndex() {
  std::int16_t index = pgIndex;
  if (kernel::kdbRedirect(pgIndex, &index) != KdbResult::ok || index < 0) return false;
  return kernel::kdbLoadPage(static_cast<std::uint16_t>(index)) == KdbResult::ok;
}

// The target of index link `link` (the index page loaded), with the
// highlight lookupInIndex describes.
std::int16_t linkTarget(std::int16_t link, bool highlight) {
  kernel::LinkInfo info;
  if (kernel::kdbGetLink(link, &info) != KdbResult::ok) return pgNotFound;
  if (highlight) {
    const ui::Rect rect = indexLinkRect(link, info);
    backtrackPush(pgIndex, link, static_cast<std::int16_t>(info.line), kTransitionZoom, &rect);
  }
  return info.target;
}

// Opens file-list entry `entry` in place of the open database, whose path
// `previous` holds (and then receives the new one's); false when it does not
// open, and `previous` is open again.
bool switchForLookup(int entry, char* previous) {
  (void)kernel::kdbClose();
  if (openDatabase(fileEntryPath(entry)) != 0) {
    if (previous[0] != '\0') (void)openDatabase(previous);
    return false;
  }
  openPath(previous);
  return true;
}

// A topic found in another database: the screen and colours follow it.
void showOtherDatabase() {
  context::computeLayout();
  if (!windowCoversScreen()) ui::winRestoreScreen(0);
  context::setColours(context::session().settings.colors, true);
}

// The typed name in this database's index, else in every other one.
std::int16_t lookupEverywhereFrom(const char* keyword) {
  const std::int16_t here = lookupInIndex(keyword, false);
  if (here != pgNotFound) return here;
  backtrackPush(pgHome, -1, 0, kTransitionPlain, nullptr);
  const std::int16_t elsewhere = lookupEverywhere(keyword, false);
  if (elsewhere == pgNotFound) backtrackPop();
  return elsewhere;
}

constexpr const char* kSearchButton = " [Enter=Search] ";
constexpr const char* kCancelButton = " [Esc=Cancel] ";
constexpr int kDialogWidth = 40;
constexpr int kDialogHeight = 5;
constexpr int kFieldRow = 2;
constexpr int kFieldColumn = 2;

}  // namespace

bool askForText(const char* title, const char* prompt, char* field, int listRows,
                const ui::EditWatch* watch) {
  const int rows = std::clamp(listRows, 0, kTextListRowsMaximum);
  const int height = rows > 0 ? kDialogHeight + rows + 2 : kDialogHeight;
  const int buttonRow = height - 1;
  const int cancelColumn = kDialogWidth - static_cast<int>(ui::strLength(kCancelButton)) - 2;
  ui::HotArea dialog[4 + kTextListRowsMaximum] = {
      ui::HotArea{0, ui::Rect{kDialogWidth, byte(height), 0, 0}, 0, 0,
                  static_cast<std::int16_t>(3 + rows), 0},
      ui::HotArea{1, ui::Rect{2, byte(buttonRow), 0, 0}, ui::kHotRelease, 0, kKeyEnter, 0},
      ui::HotArea{2, ui::Rect{byte(cancelColumn), byte(buttonRow), 0, 0}, ui::kHotRelease, 0,
                  kKeyEsc, 0},
      ui::HotArea{3, ui::Rect{}, ui::kHotRelease, ui::kDialogNoLabel, ui::kInputFieldCode, 0},
  };
  const char* texts[4 + kTextListRowsMaximum] = {title, kSearchButton, kCancelButton, ""};
  for (int i = 0; i < rows; ++i) {
    dialog[4 + i] = ui::HotArea{static_cast<std::uint16_t>(4 + i),
                                ui::Rect{},
                                ui::kHotRelease,
                                ui::kDialogNoLabel,
                                static_cast<std::int16_t>(kTextListRowCode + i),
                                0};
    texts[4 + i] = "";
  }
  ui::dlgOpen(dialog, texts, 1);
  // The list's rows span the box inside its frame, placed once it stands.
  const ui::Rect box = ui::dlgBox();
  for (int i = 0; i < rows; ++i) {
    const auto row = byte(box.top + kTextListTop + i);
    dialog[4 + i].rect = ui::Rect{byte(box.left + 1), row, byte(box.right - 1), row};
  }
  const int entered =
      ui::dlgInput(field, kTopicFieldLength, prompt, kFieldRow, kFieldColumn, watch);
  ui::dlgClose();
  return entered != 0;
}

std::int16_t lookupInIndex(const char* name, bool highlight) {
  if (name == nullptr || name[0] == '\0') return pgNotFound;
  if (!loadIndex()) return pgNotFound;
  std::int16_t link = -1;
  if (kernel::kdbFindLink(name, &link) != KdbResult::ok) return pgNotFound;
  return linkTarget(link, highlight);
}

std::int16_t lookupEverywhere(const char* name, bool highlight) {
  buildFileList(true);
  const kernel::DatabaseInfo& current = context::session().currentDatabase;
  const int start = current.title != nullptr ? findFileEntry(current.title) : -1;
  const std::uint16_t room = context::session().settings.bufferSize;
  // The database open before each try: a file that fails to open puts it
  // back, so that the kernel and the viewer always agree on one.
  char previous[kPathSize];
  openPath(previous);
  for (int i = 0; i < fileEntryCount(); ++i) {
    if (i == start || fileEntryKind(i) != kKindDatabase || fileEntryMemory(i) > room) continue;
    if (!switchForLookup(i, previous)) continue;
    const std::int16_t found = lookupInIndex(name, highlight);
    if (found != pgNotFound) {
      showOtherDatabase();
      return found;
    }
  }
  return pgNotFound;
}

std::int16_t topicSearch() {
  char field[kTopicFieldLength + 2];
  ui::strCopyMax(field, context::session().keyword, kTopicFieldLength);
  gatherTopics();
  int topic = -1;
  if (!askForTopic(kTopicTitle, kTopicPrompt, field, entryHere(), &topic)) return cmdBacktrack;
  ui::strCopyMax(context::session().keyword, field, context::kKeywordSize - 1);
  if (topic >= 0) return openTopic(topicDatabase(topic), topicName(topic), topicLink(topic));
  return lookupEverywhereFrom(context::session().keyword);
}

std::int16_t openTopic(int database, const char* name, std::int16_t link) {
  // The index as it was gathered, else (changed since) the name looked up.
  const auto target = [name, link] {
    if (!loadIndex()) return pgNotFound;
    char text[kLinkTextSize];
    if (kernel::kdbGetLinkText(link, text) == KdbResult::ok && ui::strCompare(text, name) == 0) {
      return linkTarget(link, false);
    }
    return lookupInIndex(name, false);
  };
  if (database >= 0 && database == entryHere()) return target();
  if (database < 0 || database >= fileEntryCount() || fileEntryKind(database) != kKindDatabase ||
      fileEntryMemory(database) > context::session().settings.bufferSize) {
    return pgNotFound;
  }
  backtrackPush(pgHome, -1, 0, kTransitionPlain, nullptr);
  char previous[kPathSize];
  openPath(previous);
  const std::int16_t found = switchForLookup(database, previous) ? target() : pgNotFound;
  if (found == pgNotFound) {
    backtrackPop();
    return pgNotFound;
  }
  showOtherDatabase();
  return found;
}

std::int16_t lookupLinkText() {
  char text[64];
  if (kernel::kdbGetLinkText(backtrackCurrent().linkIndex, text) != KdbResult::ok) {
    return cmdBacktrack;
  }
  ui::strCopyMax(context::session().keyword, text, context::kKeywordSize - 1);
  return lookupEverywhere(context::session().keyword, false);
}

std::int16_t startupLookup() {
  const char* keyword = context::session().keyword;
  const std::int16_t here = lookupInIndex(keyword, true);
  if (here != pgNotFound) return here;
  backtrackPush(pgHome, 0, -1, kTransitionPlain, nullptr);
  const std::int16_t elsewhere = lookupEverywhere(keyword, true);
  if (elsewhere == pgNotFound) backtrackPop();
  return elsewhere;
}

}  // namespace mirvo::navigation
