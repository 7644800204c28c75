// The nine bookmarks of the current database.
//
// Invariants:
//  1. slots[k - 1] is null or one near-heap block holding the bookmark's
//     page, scroll top and NUL-terminated label of at most 27 characters.
//  2. The menu entry of a used slot shows that slot's label (the menu keeps
//     a pointer into the block), carries its page and is enabled; the entry
//     of an empty slot shows "   unused" and is disabled. A block is freed
//     only after its entry points elsewhere.
#include "navigation/bookmarks.h"

#include <cstddef>
#include <cstring>

#include "config/config_file.h"
#include "config/ini.h"
#include "context/session_context.h"
#include "navigation/backtrack.h"
#include "navigation/navigation_internal.h"
#include "ui/menus.h"
#include "ui/strings.h"
#include "vocabulary/commands.h"

namespace mirvo::navigation {

namespace {

// One bookmark: the label follows the two numbers in the block.
struct Bookmark {
  std::int16_t pageNumber;
  std::int16_t scrollTop;
  char label[1];
};

constexpr std::size_t kLabelOffset = offsetof(Bookmark, label);
constexpr int kLabelPrefix = 4;  // " &k " before the page name
constexpr int kValueSize = 96;   // two numbers, two commas and a label's name

struct BookmarkState {
  Bookmark* slots[kBookmarkCount] = {};
  // The text of the empty entries: the menu keeps a pointer to it.
  char unused[kBookmarkCount][10] = {};
};

BookmarkState state;

bool valid(int k) {
  return k >= 1 && k <= kBookmarkCount;
}

int menuEntry(int k) {
  return bookmarkSlotItem(k);
}

void showUnused(int k) {
  char* text = state.unused[k - 1];
  ui::strCopy(text, kUnusedBookmark);
  ui::menuSetText(menuEntry(k), text);
  ui::menuSetCommand(menuEntry(k), 0);
  ui::menuSetDisabled(menuEntry(k), 1);
}

void showUsed(int k, Bookmark* bookmark) {
  ui::menuSetText(menuEntry(k), bookmark->label);
  ui::menuSetCommand(menuEntry(k), bookmark->pageNumber);
  ui::menuSetDisabled(menuEntry(k), 0);
}

// " &k name", cut to 27 characters with "...".
void buildLabel(char* label, int k, const char* name) {
  label[0] = ' ';
  label[1] = '&';
  label[2] = static_cast<char>('0' + k);
  label[3] = ' ';
  ui::strCopyMax(label + kLabelPrefix, name != nullptr ? name : "", kBookmarkLabelLength);
  (void)ui::strEllipsis(label, kBookmarkLabelLength);
}

// Stores the bookmark and updates its entry; 4 (the slot as it was) without
// room on the heap.
int store(int k, std::int16_t page, std::int16_t scrollTop, const char* name) {
  char label[kBookmarkLabelLength + kLabelPrefix + 1];
  buildLabel(label, k, name);
  const std::size_t length = std::strlen(label);
  auto* bookmark = static_cast<Bookmark*>(navAllocate(kLabelOffset + length + 1));
  if (bookmark == nullptr) return 4;
  bookmark->pageNumber = page;
  bookmark->scrollTop = scrollTop;
  std::memcpy(bookmark->label, label, length + 1);
  showUsed(k, bookmark);
  navFree(state.slots[k - 1]);
  state.slots[k - 1] = bookmark;
  return 0;
}

void keyFor(char* key, int k) {
  ui::strCopy(key, "bkmk0");
  key[4] = static_cast<char>('0' + k);
}

const char* skipBlanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// Writes bookmark k into the title's section. A file that cannot be opened
// is made first by saving the whole configuration, as a save does.
void save(int k) {
  const kernel::DatabaseInfo& database = context::session().currentDatabase;
  if (database.title == nullptr) return;
  const char* path = config::configState().path;
  if (config::iniOpen(path) != config::IniResult::ok) {
    (void)config::saveConfiguration(1, 1, context::session().settings, database.title,
                                    database.path);
    if (config::iniOpen(path) != config::IniResult::ok) return;
  }
  const Bookmark* bookmark = state.slots[k - 1];
  char value[kValueSize];
  char* p = value;
  p += ui::numToDec(p, static_cast<std::uint16_t>(bookmark->pageNumber));
  *p++ = ',';
  p += ui::numToDec(p, static_cast<std::uint16_t>(bookmark->scrollTop));
  *p++ = ',';
  ui::strCopy(p, bookmark->label + kLabelPrefix);
  char key[6];
  keyFor(key, k);
  (void)config::iniSetString(database.title, key, value);
  // The bookmark stays for this run; the user learns it was not kept.
  if (config::iniClose() != config::IniResult::ok) config::reportSaveFailed();
}

const Bookmark* slot(int k) {
  return valid(k) ? state.slots[k - 1] : nullptr;
}

}  // namespace

bool parseBookmarkValue(const char* value, std::uint16_t* page, std::uint16_t* scrollTop,
                        const char** name) {
  const char* p = value;
  std::uint16_t used = ui::parseNumber(p, page);
  if (used == 0) return false;
  p = skipBlanks(p + used);
  if (*p++ != ',') return false;
  used = ui::parseNumber(p, scrollTop);
  if (used == 0) return false;
  p = skipBlanks(p + used);
  if (*p++ != ',') return false;
  *name = skipBlanks(p);
  return true;
}

int setBookmark(int k, std::int16_t scrollTop) {
  if (!valid(k)) return 3;
  const kernel::PageInfo& page = context::session().currentPage;
  const int stored = store(k, page.pageNumber, scrollTop, page.name);
  if (stored != 0) return stored;
  save(k);
  return 0;
}

void clearBookmarks() {
  for (int k = 1; k <= kBookmarkCount; ++k) {
    showUnused(k);
    navFree(state.slots[k - 1]);
    state.slots[k - 1] = nullptr;
  }
}

void loadBookmarks() {
  const kernel::DatabaseInfo& database = context::session().currentDatabase;
  const char* path = config::configState().path;
  if (database.title == nullptr || config::iniExists(path) == 0 ||
      config::iniOpen(path) != config::IniResult::ok) {
    return;
  }
  for (int k = 1; k <= kBookmarkCount; ++k) {
    char key[6];
    keyFor(key, k);
    char value[kBookmarkValueLength + 1];
    if (config::iniGetString(database.title, key, nullptr, value, kBookmarkValueLength) == 0) {
      continue;
    }
    std::uint16_t page = 0;
    std::uint16_t scrollTop = 0;
    const char* name = nullptr;
    if (!parseBookmarkValue(value, &page, &scrollTop, &name)) continue;
    (void)store(k, static_cast<std::int16_t>(page), static_cast<std::int16_t>(scrollTop), name);
  }
  (void)config::iniClose();
}

int bookmarkForCommand(int id) {
  if (id < bookmarkSlotItem(1) || id > bookmarkSlotItem(kBookmarkCount)) return 0;
  if (ui::menuIsDisabled(id) != 0) return 0;
  return id - bookmarkSlotItem(1) + 1;
}

bool placeBookmarkItem(int id, std::int16_t scrollTop) {
  if (ui::menuIsSetupItem(id) == 0) return false;
  const int n = ui::menuCommand(id);
  if (n < placeBookmarkSetup(1) || n > placeBookmarkSetup(kBookmarkCount)) return false;
  (void)setBookmark(n - placeBookmarkSetup(1) + 1, scrollTop);
  return true;
}

std::int16_t goToBookmark(int k) {
  const Bookmark* bookmark = slot(k);
  if (bookmark != nullptr) {
    backtrackPush(bookmark->pageNumber, -1, bookmark->scrollTop, kTransitionPlain, nullptr);
  }
  return cmdBacktrack;
}

bool bookmarkUsed(int k) {
  return slot(k) != nullptr;
}

std::int16_t bookmarkPage(int k) {
  const Bookmark* bookmark = slot(k);
  return bookmark != nullptr ? bookmark->pageNumber : -1;
}

std::int16_t bookmarkScrollTop(int k) {
  const Bookmark* bookmark = slot(k);
  return bookmark != nullptr ? bookmark->scrollTop : 0;
}

const char* bookmarkLabel(int k) {
  const Bookmark* bookmark = slot(k);
  return bookmark != nullptr ? bookmark->label : nullptr;
}

}  // namespace mirvo::navigation
