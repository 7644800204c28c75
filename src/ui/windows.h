// Windows: rectangles, the save-under block that remembers what a pop-up
// covers (plain, or run-length coded plane by plane), the single-line frame,
// the see-through drop shadow, and the save and restore of the user's whole
// screen with its cursor and blink state.
//
// Blocks come from the toolkit heap (ui_heap.h); their owner frees them.
// Pop-ups nest and are closed in reverse order, each restoring what it
// covered. Nothing here clips: callers leave room for the shadow.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/screen.h"

namespace mirvo::ui {

// A saved screen area: this header, then `dataLength` bytes of data. Plain
// data (charStreamLength 0) is the cells row by row, character then
// attribute. Coded data is the character plane's stream followed by the
// attribute plane's. A plane is cut into runs of at most 254 equal bytes;
// a run of 5 or more, and always the plane's last run, is FFh n v; shorter
// runs are literals, with a literal FFh doubled.
struct SaveBlock {
  Rect area;
  std::uint16_t charStreamLength = 0;
  std::uint16_t dataLength = 0;

  std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(this + 1); }
  const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(this + 1); }
};

static_assert(sizeof(SaveBlock) == 8 && alignof(SaveBlock) == 2);

int rectContains(const Rect& rect, int column, int row);
int rectWidth(const Rect& rect);

std::uint32_t vidSaveSize(const Rect& rect, int compress);
void vidSave(SaveBlock* block, int compress);
void vidRestore(const SaveBlock* block);

// Allocates a block for `area` (coded when snow control allows) and saves
// the area into it; null when the heap has no room (or the data would pass
// the 16-bit lengths, which no heap block reaches). Free with uiFree.
SaveBlock* vidSaveArea(const Rect& area);

void vidFrame(const Rect& rect, std::uint8_t attribute);
int vidShadowWidth();
void vidShadow(const Rect& rect, std::uint8_t attribute);
void vidFrameShadow(const Rect& rect, std::uint8_t frameAttribute, std::uint8_t shadowAttribute);

// The user's screen. winSaveScreen answers 0, or 4 when memory runs out.
int winSaveScreen();
void winRestoreScreen(int restoreCursor);
void winClearStatusRows();
void winForget();  // frees the saved screen

}  // namespace mirvo::ui
