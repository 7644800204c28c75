// The visited-pages list and the history-list page made from it.
//
// Invariants:
//  1. entries [0, count) are live near-heap blocks, oldest first; no two
//     names are equal with A-Z folded.
//  2. count <= kVisitedCapacity: a new name beyond it frees the oldest entry.
#include <cstring>

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "navigation/navigation_internal.h"
#include "ui/list_pages.h"
#include "ui/strings.h"
#include "vocabulary/commands.h"

namespace mirvo::navigation {

namespace {

VisitedState state;

constexpr const char* kHistoryTitle = "<< History List >>";
constexpr const char* kGoBack = "<< Go Back >>";
constexpr int kLineSize = 160;  // a list line holds at most W (at most 120) characters

void removeEntry(int index) {
  for (int i = index; i + 1 < state.count; ++i) state.entries[i] = state.entries[i + 1];
  --state.count;
  state.entries[state.count] = nullptr;
}

// "Topic" or a page name, padded to the second column, then the database.
void twoColumns(char* line, const char* first, const char* second, int column) {
  line[0] = ' ';
  ui::strCopyMax(line + 1, first, column - 1);
  ui::strPadRight(line, static_cast<std::uint16_t>(column));
  ui::strCopyMax(line + column, second, kLineSize - 1 - column);
}

}  // namespace

VisitedState& visitedState() {
  return state;
}

void recordVisitedPage(std::int16_t page, const char* name) {
  if (name == nullptr) name = "";
  for (int i = 0; i < state.count; ++i) {
    if (ui::strCompareNoCase(state.entries[i]->name, name) == 0) {
      VisitedEntry* entry = state.entries[i];
      removeEntry(i);
      state.entries[state.count++] = entry;
      return;
    }
  }
  if (state.count == kVisitedCapacity) {
    navFree(state.entries[0]);
    removeEntry(0);
  }
  const std::size_t length = std::strlen(name);
  auto* entry = static_cast<VisitedEntry*>(navAllocate(length + 5));
  if (entry == nullptr) return;
  entry->databaseId = static_cast<std::int16_t>(currentDatabaseId());
  entry->pageNumber = page;
  std::memcpy(entry->name, name, length + 1);
  state.entries[state.count++] = entry;
}

int visitedCount() {
  return state.count;
}

std::int16_t visitedDatabaseId(int index) {
  return index >= 0 && index < state.count ? state.entries[index]->databaseId : -1;
}

std::int16_t visitedPageNumber(int index) {
  return index >= 0 && index < state.count ? state.entries[index]->pageNumber : cmdBacktrack;
}

const char* visitedName(int index) {
  return index >= 0 && index < state.count ? state.entries[index]->name : "";
}

const char* visitedDatabaseTitle(int index) {
  const char* title = fileEntryName(visitedDatabaseId(index));
  return title != nullptr ? title : "";
}

void visitedReset() {
  for (int i = 0; i < state.count; ++i) navFree(state.entries[i]);
  state = VisitedState{};
}

std::int16_t showHistoryList() {
  const int entries = state.count;
  ui::listSetLayout(context::session().settings.windowColumns, context::pageWindow().textHeight);
  const int width = ui::listWidth();
  const int column = width / 2 + width / 8;
  if (ui::listBegin(entries + 1, 0, (entries + 6) * (width + 4)) != 0) {
    return cmdBacktrack;
  }
  char line[kLineSize];
  int failed = ui::listLine("", 0);
  twoColumns(line, "Topic", "Hypertext Database Name", column);
  failed |= ui::listLine(line, 0);
  failed |= ui::listLine("-", 0);
  for (int i = entries - 1; i >= 0; --i) {
    twoColumns(line, visitedName(i), visitedDatabaseTitle(i), column);
    failed |= ui::listChoice(line, 0, i);
  }
  failed |= ui::listLine("-", 0);
  failed |= ui::listChoice(kGoBack, 0, cmdBacktrack);
  if (ui::listEnd(cmdHistoryList, kHistoryTitle, 1) != 0 || failed != 0) {
    return cmdBacktrack;
  }
  const std::int16_t choice = context::showPage(cmdHistoryList);
  if (choice < 0 || choice >= state.count) return choice;
  const std::int16_t id = state.entries[choice]->databaseId;
  const std::int16_t page = state.entries[choice]->pageNumber;
  if (id != currentDatabaseId()) {
    // A database that cannot be opened leaves the number to fail over to
    // the home page in the command loop.
    (void)switchToFileEntry(id);
  }
  return page;
}

}  // namespace mirvo::navigation
