// The visited-pages list (the last 20 pages shown, in any database, oldest
// first), the history-list page made from it, and browsing the current
// database in page-number order.
#pragma once

#include <cstdint>

namespace mirvo::navigation {

inline constexpr int kVisitedCapacity = 20;

// Moves an entry with the same name (A-Z folded) to the end, or appends a new
// one, dropping the oldest when 20 are held.
void recordVisitedPage(std::int16_t page, const char* name);
int visitedCount();
std::int16_t visitedDatabaseId(int index);
std::int16_t visitedPageNumber(int index);
const char* visitedName(int index);
// The title of the entry's database from the file list; "" when not listed.
const char* visitedDatabaseTitle(int index);
void visitedReset();

// The history-list page (-18): a page number or a command code.
std::int16_t showHistoryList();
std::int16_t browseNext();
std::int16_t browsePrev();

}  // namespace mirvo::navigation
