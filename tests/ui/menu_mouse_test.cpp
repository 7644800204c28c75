// The menus with the mouse: a press on the bar, tracking while the button
// is held, and what the release chooses.
#include <gtest/gtest.h>

#include <string>

#include "platform/machine/pc.h"
#include "ui/menus.h"
#include "ui_fixture.h"

namespace mirvo::ui::test {
namespace {

// Plays scripted mouse moves into the menu loop and checks which item it returns and that the page
// underneath comes back. The press has to show in mouState before menuRun(-1) is called, because
// that call takes over with the button already down. A script then ends with a release that
// chooses or closes, or one that leaves a menu open for queued keys. Positions are screen cells
// counted from 0, and buttons is 0 once released.
struct Move {
  int column;
  int row;
  int buttons;
};

// Waits for the first press as the page loop does, then runs menuRun(-1).
int pressAndRun(UiMachine& ui, const std::vector<Move>& moves,
                const std::vector<std::string>& keys = {}) {
  for (const Move& m : moves) {
    ui.machine.mouse(static_cast<std::uint16_t>(m.column), static_cast<std::uint16_t>(m.row),
                     static_cast<std::uint8_t>(m.buttons));
  }
  for (const std::string& key : keys) ui.machine.key(key);
  // No case expects 1000, so a menuRun that never returned cannot pass for the -1 of closed menus.
  int result = 1000;
  ui.machine.start([&] {
    do {
      platform::pc().idle();
      mouGetState();
    } while (mouState().mouseButtons == 0);
    result = menuRun(-1);
  });
  // Esc lets a waiting menuRun finish before this function returns, because the program body
  // refers to the local result.
  if (!ui.machine.finished()) {
    ADD_FAILURE() << "menuRun still waits";
    ui.machine.key("esc");
    ui.machine.run();
  }
  return result;
}

TEST(MenuMouse, PressTrackAndRelease) {
  struct Case {
    const char* what;
    std::vector<Move> moves;
    std::vector<std::string> keys;
    int result;
  };
  // An item's number is its row less the top row of its box, where the frame lies. Goto's box
  // starts at row 1, so row 7 is item 6; the submenu reached at column 62 starts at row 4, so row
  // 7 there is item 3. A click on a title highlights no item, so Down must come before Enter,
  // while the last two cases need Enter alone.
  const std::vector<Case> cases = {
      {"press on Goto, release on Browse Next",
       {{20, 0, 1}, {20, 7, 1}, {20, 7, 0}},
       {},
       menuId(5, 6)},
      {"a click on a title leaves its menu open",
       {{20, 0, 1}, {20, 0, 0}},
       {"down", "enter"},
       menuId(5, 1)},
      {"a press beside every title opens nothing", {{50, 0, 1}, {50, 0, 0}}, {}, -1},
      // The bar's first cell is blank: File's field starts one column in.
      {"a press on the bar's first cell opens nothing", {{0, 0, 1}, {0, 0, 0}}, {}, -1},
      {"a press on the first cell of File's field opens File",
       {{1, 0, 1}, {1, 0, 0}},
       {"down", "enter"},
       menuId(0, 1)},
      {"a press on the last cell of File's field opens File",
       {{6, 0, 1}, {6, 0, 0}},
       {"down", "enter"},
       menuId(0, 1)},
      {"dragging along the bar opens the menu under the pointer",
       {{3, 0, 1}, {10, 0, 1}, {20, 0, 1}, {20, 3, 1}, {20, 3, 0}},
       {},
       menuId(5, 2)},
      {"holding over a submenu item opens its submenu",
       {{20, 0, 1}, {20, 5, 1}, {45, 5, 1}, {62, 7, 1}, {62, 7, 0}},
       {},
       menuId(7, 3)},
      {"a release outside everything closes the menus",
       {{20, 0, 1}, {70, 20, 1}, {70, 20, 0}},
       {},
       -1},
      {"a release on a separator closes the menus", {{20, 0, 1}, {20, 4, 1}, {20, 4, 0}}, {}, -1},
      {"a release on a disabled item closes the menus", {{20, 0, 1}, {20, 12, 0}}, {}, -1},
      {"a release on a submenu item opens it with its first item",
       {{20, 0, 1}, {20, 5, 0}},
       {"enter", "enter"},
       menuId(7, 1)},
      {"a quick release on another title opens it highlighted",
       {{3, 0, 1}, {25, 0, 0}},
       {"enter"},
       menuId(9, 1)},
  };
  for (const Case& c : cases) {
    UiMachine ui;
    ui.enableMouse();
    ui.drawPage();
    // Taken before any menu opens, as the picture the screen must return to.
    const std::string page = ui.screen();
    EXPECT_EQ(pressAndRun(ui, c.moves, c.keys), c.result) << c.what;
    EXPECT_TRUE(ui.screen() == page) << "the screen comes back: " << c.what;
  }
}

TEST(MenuMouse, AClickChoosesInAMenuOpenedByKey) {
  UiMachine ui;
  ui.enableMouse();
  ui.drawPage();
  ui.machine.click(5, 4);  // File's third row: Print topic
  int result = 1000;
  // Starts with File already open, so no press is awaited first; the queued click reaches the
  // running menu loop.
  ui.machine.start([&] { result = menuRun(menuId(0, 0)); });
  ASSERT_TRUE(ui.machine.finished());
  EXPECT_EQ(result, menuId(0, 3));
}

TEST(MenuMouse, TrackingHighlightsTheItemUnderThePointer) {
  UiMachine ui;
  ui.enableMouse();
  ui.drawPage();
  ui.machine.mouse(20, 0, 1);
  // The button stays down and no release is queued, so menuRun is still waiting when the
  // attributes are read.
  ui.machine.mouse(20, 7, 1);
  int result = 1000;
  ui.machine.start([&] {
    do {
      platform::pc().idle();
      mouGetState();
    } while (mouState().mouseButtons == 0);
    result = menuRun(-1);
  });
  ASSERT_FALSE(ui.machine.finished());
  EXPECT_EQ(attributeAt(7, 20), 0x0F);  // Browse Next, highlighted
  EXPECT_EQ(attributeAt(2, 20), 0x70);
  EXPECT_EQ(attributeAt(0, 20), 0x0F);  // Goto's title
  // Moves the highlight to row 2, item 1, before letting go there. The result must follow the
  // release, not the item highlighted earlier.
  ui.machine.mouse(20, 2, 1);
  ui.machine.mouse(20, 2, 0);
  ui.machine.run();
  EXPECT_EQ(result, menuId(5, 1));
}

}  // namespace
}  // namespace mirvo::ui::test
