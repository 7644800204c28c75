// The colour scheme every drawing part of the viewer takes its attributes
// from: 25 text-mode attribute bytes, used by fixed entry numbers. The type
// lives here, with the toolkit that draws with it, because the layers point
// down: the configuration layer above builds and edits schemes (the built-in
// tables, the colour roles), the toolkit only reads the current one.
#pragma once

#include <array>
#include <cstdint>

namespace mirvo::ui {

inline constexpr int kSchemeSize = 25;
using ColorScheme = std::array<std::uint8_t, kSchemeSize>;

// Entry numbers.
inline constexpr int kColorPageText = 0;
inline constexpr int kColorLink = 1;
inline constexpr int kColorDialog = 2;  // also the link cursor
inline constexpr int kColorHighlight1 = 3;
inline constexpr int kColorHighlight2 = 4;
inline constexpr int kColorHighlight3 = 5;
inline constexpr int kColorSpan4 = 6;
inline constexpr int kColorSpan5 = 7;
inline constexpr int kColorSpan6 = 8;
inline constexpr int kColorPageName = 9;
inline constexpr int kColorFrame = 10;
inline constexpr int kColorScrollTrack = 11;
inline constexpr int kColorScrollThumb = 12;
inline constexpr int kColorButtonText = 13;  // also dialog labels and buttons
inline constexpr int kColorButtonHot = 14;   // also the status text on the button bar
inline constexpr int kColorButtonSeparator = 15;
inline constexpr int kColorMenu = 16;
inline constexpr int kColorMenuHot = 17;  // also the database short name
inline constexpr int kColorMenuSeparator = 18;
inline constexpr int kColorMenuDisabled = 19;
inline constexpr int kColorSelected = 20;
inline constexpr int kColorShadow = 21;

}  // namespace mirvo::ui
