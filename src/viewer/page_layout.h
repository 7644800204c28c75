// Page layout and drawing: the window geometry computed from the settings
// and the current page, the attribute table of the span kinds, the frame
// (menu bar, title border with the page name and the database short name,
// side borders, scroll bar, button bar, shadow), the visible text lines,
// the opening transitions and the millisecond delay they step with.
//
// Draws through the screen layer only and reads the page through the
// kernel; owns no memory. computeLayout is cheap and is called before
// almost every drawing step, so a changed option is seen at once. The
// layout is the viewer's own: the modules below see its page window
// (context/session_context.h), which the layout extends.
#pragma once

#include <array>
#include <cstdint>

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "ui/color_scheme.h"
#include "ui/screen.h"

namespace mirvo::viewer {

using context::kLineCells;
using context::kSpanAttributeCount;

struct LayoutState : context::PageWindow {
  ui::Rect windowRect;
  ui::Rect scrollBarRect;
  ui::Rect shortNameRect;
  ui::Rect menuBarRect;
  ui::Rect buttonBarRect;
  std::int16_t frameTop = 0;     // the title border's row
  std::int16_t frameBottom = 0;  // the bottom border's row
  int calibratedPasses = -1;     // delayCalibration's measure, -1 not taken yet
  // The path of the database whose menu bar, short name and button bar the
  // frame shows, so a page of another database never shows under them.
  std::array<char, config::kPathFieldSize> frameDatabase{};
};

LayoutState& layout();

void computeLayout();
void setColours(const ui::ColorScheme& scheme, bool redraw);
bool pageScrolls();

void drawFrame();
// True when the frame was drawn for the database that is current now.
bool frameShowsCurrentDatabase();
void drawTitleBorder();
void drawShortName();
void drawPage();
void drawTextLines();
// Line `line` of the current page as the window shows it: at most *count
// cells in the span attributes, with the text search's marks on them. False
// when the line cannot be had.
bool shownLineCells(std::uint16_t line, std::uint16_t* count, kernel::KdbCell* cells);
void drawScrollBar();
void drawThumb(int row, int column);
void eraseThumb(int row, int column);
int thumbRow();

void openingTransition();

// Loop passes of the key-waiting test per millisecond (measured once) and
// the transitions' step delay it gives.
int delayCalibration();
// Sets the calibration as if measured (for tests on a virtual clock).
void setDelayCalibration(int passesPerMs);
int stepDelayMs(int passesPerMs, bool snowControl);
// Waits `ms` milliseconds of the PC's clock, returning early when a key is
// waiting. 1 when it ended on a key.
int delayMs(int ms);
// Forgets the calibration and the layout (a new PC in tests).
void layoutReset();

}  // namespace mirvo::viewer
