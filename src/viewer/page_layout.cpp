// Window geometry, the span attribute table and the calibrated delay.
//
// Invariants after computeLayout:
//  1. textRect lies inside windowRect, one column in from each side (three
//     on the right beside a wide scroll bar) and one or two rows in from the
//     top and bottom, depending on the bars.
//  2. textHeight and textWidth are the sizes of textRect; maxScrollTop =
//     max(0, page lines - textHeight), and the page's "scrolls" flag is set
//     exactly when maxScrollTop > 0.
//  3. The screen layer's clip rectangle and page area are textRect.
//  4. windowRect lies on the screen.
#include <algorithm>

#include "config/colors.h"
#include "config/viewer_settings.h"
#include "platform/machine/bios_data.h"
#include "platform/machine/pc.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/ui_settings.h"
#include "viewer/page_layout.h"
#include "viewer/viewer_internal.h"
#include "vocabulary/commands.h"

namespace mirvo::viewer {

namespace {

LayoutState layoutState;

std::uint8_t byte(int value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

constexpr int kCalibrationRounds = 5;
constexpr int kCalibrationSpanMs = 10;
constexpr int kCalibrationBlock = 1024;
// A clock that does not move while the program runs without waiting (the
// headless PC's) would keep the measurement going for ever: this many passes
// count as a machine of the fastest class.
constexpr int kCalibrationPassLimit = 1 << 20;

bool keyWaiting() {
  const platform::PcMemory& memory = platform::pc().memory();
  return memory.read16(platform::bios::at(platform::bios::kKeyBufferHead)) !=
         memory.read16(platform::bios::at(platform::bios::kKeyBufferTail));
}

int measurePasses() {
  platform::Pc& pc = platform::pc();
  const std::uint64_t start = pc.nowMs();
  int passes = 0;
  volatile bool sink = false;
  while (passes < kCalibrationPassLimit) {
    for (int i = 0; i < kCalibrationBlock; ++i) sink = keyWaiting();
    passes += kCalibrationBlock;
    const std::uint64_t elapsed = pc.nowMs() - start;
    if (elapsed >= kCalibrationSpanMs) return static_cast<int>(passes / elapsed);
  }
  (void)sink;
  return passes;
}

}  // namespace

LayoutState& layout() {
  return layoutState;
}

void layoutReset() {
  layoutState = LayoutState{};
}

bool pageScrolls() {
  return (context::session().currentPage.pageFlags & kPageScrolls) != 0;
}

void computeLayout() {
  context::SessionContext& v = context::session();
  const config::ViewerSettings& s = v.settings;
  LayoutState& l = layoutState;
  const std::uint16_t options = s.optionFlags;
  const bool menuBar = (options & config::kOptHideMenuBar) == 0;
  const bool buttonBar = (options & config::kOptHideButtonBar) == 0;
  const bool thinBar = (options & config::kOptThinScrollBar) != 0;

  // A window never reaches past the screen, whatever the settings say.
  const int left = std::min<int>(s.windowLeft, ui::vidColumns() - 1);
  const int top = std::min<int>(s.windowTop, ui::vidRows() - 1);
  const int right = std::min<int>(left + s.windowColumns, ui::vidColumns()) - 1;
  const int bottom = std::min<int>(top + s.windowRows, ui::vidRows()) - 1;
  l.windowRect = ui::Rect{byte(left), byte(top), byte(right), byte(bottom)};
  l.menuBarRect = ui::Rect{byte(left), byte(top), byte(right), byte(top)};
  l.buttonBarRect = ui::Rect{byte(left), byte(bottom), byte(right), byte(bottom)};
  l.frameTop = static_cast<std::int16_t>(menuBar ? top + 1 : top);
  l.frameBottom = static_cast<std::int16_t>(buttonBar ? bottom - 1 : bottom);

  const int textTop = menuBar ? top + 2 : top + 1;
  const int textBottom = buttonBar ? bottom - 2 : bottom - 1;
  l.textHeight = static_cast<std::int16_t>(std::max(0, textBottom - textTop + 1));
  const int lines = v.currentPage.lineCount;
  const bool scrolls = lines > l.textHeight;
  if (scrolls) {
    v.currentPage.pageFlags |= kPageScrolls;
  } else {
    v.currentPage.pageFlags &= ~kPageScrolls;
  }
  const int textRight = scrolls && !thinBar ? right - 3 : right - 1;
  l.textRect = ui::Rect{byte(left + 1), byte(textTop), byte(textRight), byte(textBottom)};
  l.textTop = static_cast<std::int16_t>(textTop);
  l.textLeft = static_cast<std::int16_t>(left + 1);
  l.textWidth = static_cast<std::int16_t>(std::max(0, textRight - left));
  l.maxScrollTop = static_cast<std::int16_t>(std::max(0, lines - l.textHeight));
  l.scrollTop = std::clamp<std::int16_t>(l.scrollTop, 0, l.maxScrollTop);

  const int barLeft = scrolls && !thinBar ? right - 2 : right;
  l.scrollBarRect = ui::Rect{byte(barLeft), byte(l.frameTop), byte(right), byte(l.frameBottom)};

  ui::uiSetBars(l.menuBarRect, l.buttonBarRect);
  ui::vidSetClip(l.textRect);
  ui::vidSetPageArea(l.textRect);
  ui::mouSetLimits(0, ui::vidColumns() - 1, 0, ui::vidRows() - 1);
}

void setColours(const ui::ColorScheme& scheme, bool redraw) {
  context::SessionContext& v = context::session();
  v.settings.colors = scheme;
  if ((v.settings.optionFlags & config::kOptNoBlink) != 0) {
    config::noBlinkConvert(v.settings.colors);
  }
  const ui::ColorScheme& c = v.settings.colors;
  // Span kind k is painted with entry k + 1.
  constexpr int kSchemeOfEntry[kSpanAttributeCount] = {0, 1, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < kSpanAttributeCount; ++i) {
    layoutState.spanAttributes[static_cast<std::size_t>(i)] =
        c[static_cast<std::size_t>(kSchemeOfEntry[i])];
  }
  if (redraw) drawFrame();
}

int stepDelayMs(int passesPerMs, bool snowControl) {
  if (snowControl || passesPerMs < 32) return 0;
  if (passesPerMs < 64) return 1;
  if (passesPerMs < 128) return 3;
  return 4;
}

int delayCalibration() {
  if (layoutState.calibratedPasses < 0) {
    int smallest = kCalibrationPassLimit;
    for (int round = 0; round < kCalibrationRounds; ++round) {
      smallest = std::min(smallest, measurePasses());
    }
    layoutState.calibratedPasses = smallest;
  }
  return layoutState.calibratedPasses;
}

void setDelayCalibration(int passesPerMs) {
  layoutState.calibratedPasses = passesPerMs;
}

int delayMs(int ms) {
  platform::Pc& pc = platform::pc();
  const std::uint64_t end = pc.nowMs() + static_cast<std::uint64_t>(std::max(ms, 0));
  while (pc.nowMs() < end) {
    if (keyWaiting()) return 1;
    pc.idle();
  }
  return keyWaiting() ? 1 : 0;
}

}  // namespace mirvo::viewer
