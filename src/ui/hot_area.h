// Hot areas: tables of screen rectangles that turn mouse presses into key
// codes. A table is a header entry (its rectangle, and the number of entries
// in `code`) followed by the entries. Pages build one from their layout
// before every wait; dialog templates are the same record.
#pragma once

#include <cstdint>

#include "ui/screen.h"

namespace mirvo::ui {

struct HotArea {
  std::uint16_t id = 0;
  Rect rect;
  std::uint8_t flags = 0;
  std::uint8_t dialogFlags = 0;  // 01h: an item without a label (dialog templates)
  std::int16_t code = 0;         // key code or pseudo-key; in the header, the entry count
  std::uint16_t spare = 0;
};

// Flags.
inline constexpr std::uint8_t kHotRelease = 0x01;  // counts when released inside
inline constexpr std::uint8_t kHotDisabled = 0x02;
inline constexpr std::uint8_t kHotRepeat = 0x04;  // auto-repeat scroll area
inline constexpr std::uint8_t kHotThumb = 0x08;   // scroll-bar thumb
inline constexpr std::uint8_t kHotText = 0x20;    // text area (drag scrolling)
inline constexpr std::uint8_t kHotRightOnly = 0x40;
inline constexpr std::uint8_t kHotMenuBar = 0x80;  // gives -5
inline constexpr std::uint8_t kDialogNoLabel = 0x01;

inline constexpr int kPseudoRightRelease = -3;
inline constexpr int kPseudoMenuBar = -5;

// The page's handlers of the scroll areas, the thumb and the text area
// (flags 04h, 08h, 20h); they return when the button is up. Unset: the
// press is ignored.
using HotAreaHandler = void (*)(HotArea& area);
void hotSetHandler(std::uint8_t flag, HotAreaHandler handler);

// The code of the entry under (column, row) for this button state, -3 for a
// right button released inside an entry, -5 for the menu bar, or 0 when
// nothing was hit, the press was released outside, or a handler took it.
int hitHotArea(HotArea* table, int buttons, int column, int row);

// Follows a press of `buttons` until the state changes; 1 when the pointer
// was inside the area then (at once for an area without flag 01h).
int waitRelease(const HotArea& area, int buttons);

}  // namespace mirvo::ui
