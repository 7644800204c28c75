// Key codes from the keyboard BIOS, the key check, and the mouse layer's
// cells, pointer and limits.
#include "ui/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/mouse_driver.h"
#include "platform/machine/pc.h"
#include "ui_fixture.h"

namespace mirvo::ui::test {
namespace {

// Queues keys and mouse events on a simulated machine, runs calls of the input layer as that
// machine's program, and compares the codes and state that come back. Input is queued before the
// program starts, and results leave it through captured locals. The mouse tests also read the
// driver's own masks and call interrupt 33h directly, changing the driver without the layer
// noticing; a repeated request that the layer holds back then shows as an unchanged driver.
TEST(Keyboard, FoldsEveryKeyIntoOneCode) {
  struct Case {
    std::string key;
    int code;
  };
  // A key with a character gives that character's code, and one without gives its BIOS scan code
  // negated: F1 has scan code 3Bh, so -59, and Alt+0 has 81h, so -129.
  const Case cases[] = {
      {"a", 'a'},        {"A", 'A'},       {"enter", 13},     {"esc", 27},     {"backspace", 8},
      {"+", 43},         {"-", 45},        {"f1", -59},       {"f10", -68},    {"shift+f4", -87},
      {"shift+f5", -88}, {"ctrl+f1", -94}, {"ctrl+f9", -102}, {"alt+1", -120}, {"alt+0", -129},
      {"alt+a", -30},    {"alt+z", -44},   {"home", -71},     {"end", -79},    {"pgup", -73},
      {"pgdn", -81},     {"up", -72},      {"down", -80},     {"left", -75},   {"right", -77},
      {"del", -83},
  };
  for (const Case& c : cases) {
    UiMachine ui;
    ui.machine.key(c.key);
    int code = 0;
    ui.machine.start([&] { code = kbdRead(); });
    EXPECT_EQ(code, c.code) << c.key;
  }
}

TEST(Keyboard, ExtendedCursorKeysGiveThePlainCodes) {
  // The BIOS word of a grey cursor key carries E0h as its character.
  for (std::uint16_t word : {std::uint16_t{0x48E0}, std::uint16_t{0x5000}}) {
    UiMachine ui;
    ui.machine.keyWord(word);
    int code = 0;
    ui.machine.start([&] { code = kbdRead(); });
    // The high byte is the scan code: 48E0h must give -72, the same as "up" in the table above,
    // and 5000h must give -80, the same as "down".
    EXPECT_EQ(code, -(word >> 8)) << std::hex << word;
  }
}

TEST(Keyboard, PeekSeesCtrlBreakAndLeavesTheKey) {
  UiMachine ui;
  // Ctrl+Break leaves the word 0000h in the keyboard buffer. Taken as it stands it would be 0, the
  // answer for no key, so it has to come back as 3, the code of Ctrl+C.
  ui.machine.keyWord(0x0000);
  int peeked = 0;
  int second = 0;
  ui.machine.start([&] {
    while ((peeked = kbdPeek()) == 0) {
    }
    second = kbdPeek();
  });
  EXPECT_EQ(peeked, 3);
  EXPECT_EQ(second, 3);
  // Still 3 after the program has ended, so neither earlier peek took the key out.
  EXPECT_EQ(kbdPeek(), 3);
}

TEST(Keyboard, PeekAnswersNothingWhenNoKeyWaits) {
  UiMachine ui;
  ui.machine.key("x");
  std::vector<int> seen;
  ui.machine.start([&] {
    int value = 0;
    while ((value = kbdPeek()) == 0) {
    }
    seen.push_back(value != 0);
    seen.push_back(kbdRead());
    ui.machine.pc().idle();
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 'x'}));
  EXPECT_EQ(kbdPeek(), 0);
}

TEST(KeyOrClick, AClickAnswersZeroOnlyWithTheMouseOn) {
  UiMachine ui;
  ui.enableMouse();
  // The click is queued ahead of the key, so the first wait answers 0 and the second gets 'q'.
  ui.machine.click(10, 10);
  ui.machine.key("q");
  std::vector<int> answers;
  ui.machine.start([&] {
    answers.push_back(kbdWaitKeyOrClick());
    answers.push_back(kbdWaitKeyOrClick());
  });
  EXPECT_EQ(answers, (std::vector<int>{0, 'q'}));

  UiMachine off;  // mouse not used: the click is not seen
  off.machine.click(10, 10);
  off.machine.key("w");
  int answer = 0;
  off.machine.start([&] { answer = kbdWaitKeyOrClick(); });
  EXPECT_EQ(answer, 'w');
}

TEST(Mouse, StateIsInCellsWithTheButtonsMasked) {
  UiMachine ui;
  ui.enableMouse();
  // The driver counts eight units to a text cell, so this is x 264 and y 136 on its side. Buttons
  // 5 is left (1) plus middle (4).
  ui.machine.mouse(33, 17, 5);
  ui.machine.start([&] {
    do {
      ui.machine.pc().idle();
      mouGetState();
    } while (mouState().mouseButtons == 0);
  });
  EXPECT_EQ(mouState().mouseColumn, 33);
  EXPECT_EQ(mouState().mouseRow, 17);
  EXPECT_EQ(mouState().mouseButtons, 5);
}

TEST(Mouse, WithoutADriverEverythingIsANoOp) {
  UiMachine ui({.mouse = false});
  EXPECT_EQ(mouDetect(), 0);
  EXPECT_EQ(mouInit(), 0);
  EXPECT_EQ(mouState().mouseOn, 0);
  // With no driver the character is not even remembered, so pointerChar stays 0.
  mouSetPointerChar(0xFB);
  EXPECT_EQ(mouState().pointerChar, 0);
}

TEST(Mouse, PointerCharacterIsDefinedOnlyWhenItChanges) {
  UiMachine ui;
  ui.enableMouse();
  mouSetPointerChar(0xFB);
  // The driver ANDs the cell with the screen mask and XORs in the pointer mask: FF00h wipes the
  // character, then 77FBh puts FBh there and flips the colour bits.
  EXPECT_EQ(platform::mousePointer(ui.machine.pc()).screenMask, 0xFF00);
  EXPECT_EQ(platform::mousePointer(ui.machine.pc()).pointerMask, 0x77FB);
  // Someone else redefines the pointer; asking for the same character again
  // sends nothing, so their masks stay.
  platform::Registers r;
  // Function 0Ah defines the text pointer, with the screen mask in CX and the pointer mask in DX.
  r.ax = 0x000A;
  r.cx = 0x1234;
  r.dx = 0x5678;
  platform::pcInt(0x33, r);
  mouSetPointerChar(0xFB);
  EXPECT_EQ(platform::mousePointer(ui.machine.pc()).pointerMask, 0x5678);
  // Character 0 brings back the plain pointer: FFFFh keeps the character underneath and 7700h
  // flips only its colours.
  mouSetPointerChar(0);
  EXPECT_EQ(platform::mousePointer(ui.machine.pc()).screenMask, 0xFFFF);
  EXPECT_EQ(platform::mousePointer(ui.machine.pc()).pointerMask, 0x7700);
}

TEST(Mouse, LimitsAreSentOnlyWhenTheyChange) {
  UiMachine ui;
  ui.enableMouse();
  mouSetLimits(10, 20, 5, 8);
  // Outside the limits on both axes, so the state must show the corner, column 20 and row 8.
  ui.machine.mouse(79, 24, 0);
  // This move is read only after the limits were widened. Column 0 then comes through as 0; had
  // the repeated request been sent, it would stop at 10.
  ui.machine.mouse(0, 0, 1);
  std::vector<int> seen;
  ui.machine.start([&] {
    ui.machine.pc().idle();
    mouGetState();
    seen.push_back(mouState().mouseColumn);
    seen.push_back(mouState().mouseRow);
    // The driver's limits are widened behind the layer's back; the same
    // request again leaves them so.
    platform::Registers r;
    // Function 7 sets the horizontal range from CX to DX in driver units, so 79 * 8 is the last
    // column.
    r.ax = 0x0007;
    r.cx = 0;
    r.dx = 79 * 8;
    platform::pcInt(0x33, r);
    mouSetLimits(10, 20, 5, 8);
    ui.machine.pc().idle();
    mouGetState();
    seen.push_back(mouState().mouseColumn);
  });
  EXPECT_EQ(seen, (std::vector<int>{20, 8, 0}));
}

}  // namespace
}  // namespace mirvo::ui::test
