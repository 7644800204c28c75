// The screens the golden tests and the terminal demo share: a page as the
// viewer shows one, and a message box over it. Both draw through the
// toolkit only, so the demo on a real terminal shows what the goldens hold.
#pragma once

#include <algorithm>
#include <cstdio>

#include "ui/button_bar.h"
#include "ui/color_scheme.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace mirvo::ui::test {

// The window frame, a few lines of text with a link, the menu bar and the
// button bar.
inline void drawDemoPage(const ColorScheme& scheme) {
  const int rows = vidRows();
  const int columns = vidColumns();
  for (int row = 0; row < rows; ++row) vidFillRow(row, 0, columns - 1, makeCell(' ', scheme[0]));
  vidFrame(Rect{0, 1, static_cast<std::uint8_t>(columns - 1), static_cast<std::uint8_t>(rows - 2)},
           scheme[kColorFrame]);
  const char* lines[] = {"The quick brown fox jumps over the lazy dog; the dog sleeps on.",
                         "Pack my box with five dozen liquor jugs, then follow this link.",
                         "Sphinx of black quartz, judge my vow. How vexingly quick daft",
                         "zebras jump! Bright vixens jump; dozy fowl quack."};
  for (int i = 0; i < 4 && 3 + 2 * i < rows - 2; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%.*s", std::max(0, columns - 4), lines[i]);
    vidPutString(line, 3 + 2 * i, 2, scheme[0]);
  }
  if (rows > 5 && columns > 60) vidSetAttrs(5, 52, 9, scheme[kColorLink]);
  menuDrawBar(-1);
  buttonDrawBar();
}

// A message box with a centred line, a rule, a shortened line and a
// right-aligned one.
inline void openDemoMessage(int buttons) {
  msgOpen("Find Text", 44, 6, buttons);
  msgLine("Searching for the text you asked for", 1, 1);
  msgLine("-", 2, 0);
  msgLine("A line long enough to be shortened with the three dots", 3, 0);
  msgLine("right", 4, 2);
}

}  // namespace mirvo::ui::test
