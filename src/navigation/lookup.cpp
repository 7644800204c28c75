// Topic lookup in the current database's index, in the other databases of
// the file list, the topic-search dialog and the link-text lookup.
#include "navigation/lookup.h"

#include <algorithm>

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "kernel/kdb.h"
#include "navigation/backtrack.h"
#include "navigation/file_list.h"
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

constexpr const char* kSearchButton = " [Enter=Search] ";
constexpr const char* kCancelButton = " [Esc=Cancel] ";
constexpr int kDialogWidth = 40;
constexpr int kDialogHeight = 5;
constexpr int kFieldRow = 2;
constexpr int kFieldColumn = 2;

}  // namespace

bool askForText(const char* title, const char* prompt, char* field) {
  constexpr int kButtonRow = kDialogHeight - 1;
  const int cancelColumn = kDialogWidth - static_cast<int>(ui::strLength(kCancelButton)) - 2;
  ui::HotArea dialog[4] = {
      ui::HotArea{0, ui::Rect{kDialogWidth, kDialogHeight, 0, 0}, 0, 0, 3, 0},
      ui::HotArea{1, ui::Rect{2, kButtonRow, 0, 0}, ui::kHotRelease, 0, kKeyEnter, 0},
      ui::HotArea{2, ui::Rect{byte(cancelColumn), kButtonRow, 0, 0}, ui::kHotRelease, 0, kKeyEsc,
                  0},
      ui::HotArea{3, ui::Rect{}, ui::kHotRelease, ui::kDialogNoLabel, ui::kInputFieldCode, 0},
  };
  const char* texts[] = {title, kSearchButton, kCancelButton, ""};
  ui::dlgOpen(dialog, texts, 1);
  const int entered = ui::dlgInput(field, kTopicFieldLength, prompt, kFieldRow, kFieldColumn);
  ui::dlgClose();
  return entered != 0;
}

std::int16_t lookupInIndex(const char* name, bool highlight) {
  if (name == nullptr || name[0] == '\0') return pgNotFound;
  std::int16_t index = pgIndex;
  if (kernel::kdbRedirect(pgIndex, &index) != KdbResult::ok || index < 0) {
    return pgNotFound;
  }
  if (kernel::kdbLoadPage(static_cast<std::uint16_t>(index)) != KdbResult::ok) {
    return pgNotFound;
  }
  std::int16_t link = -1;
  if (kernel::kdbFindLink(name, &link) != KdbResult::ok) return pgNotFound;
  kernel::LinkInfo info;
  if (kernel::kdbGetLink(link, &info) != KdbResult::ok) return pgNotFound;
  if (highlight) {
    const ui::Rect rect = indexLinkRect(link, info);
    backtrackPush(pgIndex, link, static_cast<std::int16_t>(info.line), kTransitionZoom, &rect);
  }
  return info.target;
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
    (void)kernel::kdbClose();
    if (openDatabase(fileEntryPath(i)) != 0) {
      if (previous[0] != '\0') (void)openDatabase(previous);
      continue;
    }
    openPath(previous);
    const std::int16_t found = lookupInIndex(name, highlight);
    if (found != pgNotFound) {
      context::computeLayout();
      if (!windowCoversScreen()) ui::winRestoreScreen(0);
      context::setColours(context::session().settings.colors, true);
      return found;
    }
  }
  return pgNotFound;
}

std::int16_t topicSearch() {
  char field[kTopicFieldLength + 2];
  ui::strCopyMax(field, context::session().keyword, kTopicFieldLength);
  if (!askForText(kTopicTitle, kTopicPrompt, field)) return cmdBacktrack;
  ui::strCopyMax(context::session().keyword, field, context::kKeywordSize - 1);
  const char* keyword = context::session().keyword;
  const std::int16_t here = lookupInIndex(keyword, false);
  if (here != pgNotFound) return here;
  backtrackPush(pgHome, -1, 0, kTransitionPlain, nullptr);
  const std::int16_t elsewhere = lookupEverywhere(keyword, false);
  if (elsewhere == pgNotFound) backtrackPop();
  return elsewhere;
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
