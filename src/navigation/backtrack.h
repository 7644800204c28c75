// The backtrack stack: for every page the user leaves, enough to come back
// to it exactly (database, page, selected link, scroll position, how the page
// reappears). Sixteen entries in one near-heap block; the bottom two, pushed
// when the viewer starts, are permanent (leaving the viewer, and the home
// page). A failed allocation records nothing.
#pragma once

#include <cstdint>

#include "ui/screen.h"

namespace mirvo::navigation {

inline constexpr int kBacktrackCapacity = 16;
inline constexpr int kBacktrackPermanent = 2;

// How a page is brought back.
inline constexpr std::int16_t kTransitionPlain = 0;
inline constexpr std::int16_t kTransitionBrowsePrevious = 1;
inline constexpr std::int16_t kTransitionBrowseNext = 2;
inline constexpr std::int16_t kTransitionZoom = 3;
inline constexpr std::int16_t kTransitionNone = 4;

struct BacktrackEntry {
  std::int16_t databaseId = 0;  // file-list index of the database
  std::int16_t pageNumber = 0;  // -2 when the database could not be recorded
  std::int16_t linkIndex = -1;  // -1 none
  std::int16_t scrollTop = 0;   // first page line shown
  std::int16_t transition = kTransitionPlain;
  ui::Rect highlightRect;  // the followed link's rectangle; all zero = none
};
static_assert(sizeof(BacktrackEntry) == 14);

// `rect` may be null (no rectangle).
void backtrackPush(std::int16_t page, std::int16_t link, std::int16_t scrollTop,
                   std::int16_t transition, const ui::Rect* rect);
// Pops into the current entry (never below the bottom one), switching to the
// entry's database when it is not the current one.
void backtrackPop();
void backtrackReset();
// Resets the stack to the two permanent entries the viewer starts with:
// leaving the viewer (cmdExit) at the bottom and the home page above it.
void backtrackPushPermanent();
int backtrackCount();
// The entry most recently pushed or popped.
BacktrackEntry& backtrackCurrent();

}  // namespace mirvo::navigation
