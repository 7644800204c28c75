// The backtrack stack.
//
// Invariants:
//  1. `stack` is null until the first push, then one zeroed near-heap block
//     of kBacktrackCapacity entries until backtrackReset.
//  2. 0 <= count <= kBacktrackCapacity; entries [0, count) are live.
//  3. A full stack drops its oldest ordinary entry (index kBacktrackPermanent)
//     on a push; the permanent entries below it never move.
//  4. `current` is a copy of the entry last pushed or popped; popping at
//     count 0 gives the bottom entry again.
#include <cstring>

#include "kernel/near_heap.h"
#include "navigation/navigation_internal.h"
#include "vocabulary/commands.h"

namespace mirvo::navigation {

namespace {
BacktrackState state;
}  // namespace

BacktrackState& backtrackState() {
  return state;
}

void* navAllocate(std::size_t bytes) {
  return kernel::nearHeapAllocate(kernel::nearHeap(), bytes);
}

void navFree(void* block) {
  if (block != nullptr) kernel::nearHeapFree(kernel::nearHeap(), block);
}

void backtrackPush(std::int16_t page, std::int16_t link, std::int16_t scrollTop,
                   std::int16_t transition, const ui::Rect* rect) {
  if (state.stack == nullptr) {
    constexpr std::size_t bytes = sizeof(BacktrackEntry) * kBacktrackCapacity;
    state.stack = static_cast<BacktrackEntry*>(navAllocate(bytes));
    if (state.stack == nullptr) return;
    std::memset(static_cast<void*>(state.stack), 0, bytes);
    state.count = 0;
  }
  if (state.count >= kBacktrackCapacity) {
    std::memmove(static_cast<void*>(&state.stack[kBacktrackPermanent]),
                 &state.stack[kBacktrackPermanent + 1],
                 sizeof(BacktrackEntry) * (kBacktrackCapacity - kBacktrackPermanent - 1));
    state.count = kBacktrackCapacity - 1;
  }
  BacktrackEntry entry;
  const int id = currentDatabaseId();
  entry.databaseId = static_cast<std::int16_t>(id);
  entry.pageNumber = id < 0 ? cmdExit : page;
  entry.linkIndex = link;
  entry.scrollTop = scrollTop;
  entry.transition = transition;
  entry.highlightRect = rect != nullptr ? *rect : ui::Rect{};
  state.stack[state.count] = entry;
  ++state.count;
  state.current = entry;
}

void backtrackPop() {
  if (state.stack == nullptr) return;
  if (state.count > 0) --state.count;
  state.current = state.stack[state.count];
  if (state.current.databaseId >= 0 && state.current.databaseId != currentDatabaseId()) {
    // A database that cannot be switched to leaves the page number as it is:
    // the command loop's load then fails over to the home page.
    (void)switchToFileEntry(state.current.databaseId);
  }
}

void backtrackReset() {
  navFree(state.stack);
  state.stack = nullptr;
  state.count = 0;
  state.current = BacktrackEntry{};
}

void backtrackPushPermanent() {
  backtrackReset();
  backtrackPush(cmdExit, -1, 0, kTransitionPlain, nullptr);
  backtrackPush(pgHome, -1, 0, kTransitionPlain, nullptr);
}

int backtrackCount() {
  return state.count;
}

BacktrackEntry& backtrackCurrent() {
  return state.current;
}

}  // namespace mirvo::navigation
