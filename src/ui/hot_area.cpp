// Mouse hits on tables of hot areas.
#include "ui/hot_area.h"

#include "platform/machine/pc.h"
#include "ui/hot_area_internal.h"
#include "ui/input.h"
#include "ui/ui_settings.h"
#include "ui/windows.h"

namespace mirvo::ui {

// The handlers stay null until hotSetHandler stores them; hitHotArea looks them up at each press.
HotAreaState hotAreaState;

namespace {

constexpr std::uint8_t kPointerLeft = 0xFB;
constexpr std::uint8_t kPointerRight = 0x7F;

void setPointer(std::uint8_t character) {
  if (!uiOption(kOptNoPointerChars)) mouSetPointerChar(character);
}

void runHandler(HotAreaHandler handler, HotArea& area) {
  if (handler != nullptr) {
    handler(area);
  } else {
    // Without a handler the press is still waited out, so the held button is not taken for a new
    // press at the next look.
    mouWaitRelease();
  }
}

}  // namespace

void hotSetHandler(std::uint8_t flag, HotAreaHandler handler) {
  if (flag == kHotRepeat) hotAreaState.repeat = handler;
  if (flag == kHotThumb) hotAreaState.thumb = handler;
  if (flag == kHotText) hotAreaState.text = handler;
}

int waitRelease(const HotArea& area, int buttons) {
  if ((area.flags & kHotRelease) == 0) return 1;
  const MouseState& mouse = mouState();
  // Starts as outside, so a press that begins inside the area changes the pointer on the first
  // pass.
  bool inside = false;
  for (;;) {
    const bool now = rectContains(area.rect, mouse.mouseColumn, mouse.mouseRow) != 0;
    if (now != inside) {
      inside = now;
      setPointer(inside ? (buttons == kButtonRight ? kPointerRight : kPointerLeft) : 0);
    }
    // Any change of the button state ends the wait, a second button going down included. `mouse`
    // refers to the live record, which mouGetState below refreshes.
    if (mouse.mouseButtons != buttons || mouse.mouseOn == 0) break;
    platform::pc().idle();
    mouGetState();
  }
  setPointer(0);
  mouSetLimits(0, vidColumns() - 1, 0, vidRows() - 1);
  return rectContains(area.rect, mouse.mouseColumn, mouse.mouseRow);
}

int hitHotArea(HotArea* table, int buttons, int column, int row) {
  const int count = table[0].code;
  const bool right = (buttons & kButtonRight) != 0;
  // The first matching entry wins, so order matters where areas overlap. A disabled or right-only
  // entry that is passed over lets the press reach entries behind it.
  for (int i = 1; i <= count; ++i) {
    HotArea& area = table[i];
    if ((area.flags & kHotDisabled) != 0) continue;
    if ((area.flags & kHotRightOnly) != 0 && !right) continue;
    if (rectContains(area.rect, column, row) == 0) continue;
    if (waitRelease(area, buttons) == 0) return 0;
    // Only the right button alone gives this code and bypasses the handlers; with both buttons
    // down `right` is true, yet the entry acts as for a left press.
    if (buttons == kButtonRight) return kPseudoRightRelease;
    if ((area.flags & kHotRepeat) != 0) {
      runHandler(hotAreaState.repeat, area);
      return 0;
    }
    if ((area.flags & kHotThumb) != 0) {
      runHandler(hotAreaState.thumb, area);
      return 0;
    }
    if ((area.flags & kHotText) != 0) {
      runHandler(hotAreaState.text, area);
      return 0;
    }
    if ((area.flags & kHotMenuBar) != 0) return kPseudoMenuBar;
    return area.code;
  }
  return 0;
}

}  // namespace mirvo::ui
