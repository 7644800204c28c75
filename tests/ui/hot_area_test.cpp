// Mouse hits on hot-area tables: which entry takes a press, the release
// rule, right-button areas, the menu bar and the areas with handlers.
#include "ui/hot_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/mouse_driver.h"
#include "platform/machine/pc.h"
#include "ui_fixture.h"

namespace mirvo::ui::test {
namespace {

int handled = 0;
void countPress(HotArea& area) {
  handled = area.id;
  mouWaitRelease();
}

// A page-like table: a link, a disabled button, a right-button area, the
// menu bar, a scroll arrow with a handler, and the whole screen.
std::vector<HotArea> pageTable() {
  return {
      HotArea{0, Rect{0, 0, 79, 24}, 0, 0, 6, 0},
      HotArea{1, Rect{10, 5, 20, 5}, kHotRelease, 0, 13, 0},
      HotArea{2, Rect{0, 24, 8, 24}, kHotRelease | kHotDisabled, 0, -59, 0},
      HotArea{3, Rect{30, 10, 40, 12}, kHotRelease | kHotRightOnly, 0, 99, 0},
      HotArea{4, Rect{0, 0, 79, 0}, kHotMenuBar, 0, 0, 0},
      HotArea{5, Rect{78, 2, 79, 3}, kHotRepeat, 0, -72, 0},
      HotArea{6, Rect{0, 0, 79, 24}, kHotRelease, 0, 0, 0},
  };
}

TEST(HitHotArea, ThePressedEntryAnswers) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> moves;  // column, row, buttons; the first is the press
    int result;
    int handledId;
  };
  const Case cases[] = {
      {"a click on the link", {{12, 5, 1}, {12, 5, 0}}, 13, 0},
      {"a press on the link released beside it", {{12, 5, 1}, {25, 5, 1}, {25, 5, 0}}, 0, 0},
      {"the disabled button is passed over", {{3, 24, 1}, {3, 24, 0}}, 0, 0},
      {"a left press on the right-button area", {{35, 11, 1}, {35, 11, 0}}, 0, 0},
      {"a right click on it", {{35, 11, 2}, {35, 11, 0}}, -3, 0},
      {"the menu bar", {{40, 0, 1}, {40, 0, 0}}, -5, 0},
      {"the arrow runs its handler", {{79, 2, 1}, {79, 2, 0}}, 0, 5},
  };
  for (const Case& c : cases) {
    UiMachine ui;
    ui.enableMouse();
    handled = 0;
    hotSetHandler(kHotRepeat, countPress);
    std::vector<HotArea> table = pageTable();
    for (const auto& m : c.moves) {
      ui.machine.mouse(static_cast<std::uint16_t>(m[0]), static_cast<std::uint16_t>(m[1]),
                       static_cast<std::uint8_t>(m[2]));
    }
    int result = 1000;
    ui.machine.start([&] {
      do {
        platform::pc().idle();
        mouGetState();
      } while (mouState().mouseButtons == 0);
      result = hitHotArea(table.data(), mouState().mouseButtons, mouState().mouseColumn,
                          mouState().mouseRow);
    });
    EXPECT_TRUE(ui.machine.finished()) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(handled, c.handledId) << c.what;
    hotSetHandler(kHotRepeat, nullptr);
  }
}

TEST(WaitRelease, ShowsTheCheckMarkPointerWhileInsideUnlessSwitchedOff) {
  for (std::uint16_t options : {std::uint16_t{0}, kOptNoPointerChars}) {
    UiMachine ui;
    ui.setOptions(options);
    ui.enableMouse();
    const HotArea link{1, Rect{10, 5, 20, 5}, kHotRelease, 0, 13, 0};
    ui.machine.mouse(12, 5, 1);
    ui.machine.wait(5);
    std::uint16_t insideMask = 0;
    int inside = -1;
    ui.machine.start([&] {
      do {
        platform::pc().idle();
        mouGetState();
      } while (mouState().mouseButtons == 0);
      inside = waitRelease(link, 1);
    });
    // The program waits with the button held over the link.
    ASSERT_FALSE(ui.machine.finished());
    insideMask = platform::mousePointer(ui.machine.pc()).pointerMask;
    ui.machine.mouse(12, 5, 0);
    ui.machine.run();
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(insideMask, options == 0 ? 0x77FB : 0x7700) << options;
    EXPECT_EQ(platform::mousePointer(ui.machine.pc()).screenMask, options == 0 ? 0xFFFF : 0xFF00);
  }
}

}  // namespace
}  // namespace mirvo::ui::test
