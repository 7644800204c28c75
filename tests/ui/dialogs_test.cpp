// The dialog engine, message boxes with each button set, and the input
// line's keys.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace mirvo::ui::test {
namespace {

// Each case gets a fresh machine with its keys queued beforehand, so the editor runs to its end
// inside start(). The answer is 1 for Enter on a text that is not empty, and 0 for Esc or an empty
// text; in both of the latter the buffer comes back empty, so Esc does not hand the proposed text
// back.
TEST(EditLine, KeysEditTheProposedText) {
  struct Case {
    const char* proposed;
    std::vector<std::string> keys;
    const char* result;
    int answer;
  };
  // Typing overwrites the character at the cursor and does not insert: after "right" the "a" takes
  // the place of the "e" in "hello". Backspace and Del close the gap: in "abcdef" two steps right
  // and a Backspace remove the "b".
  const Case cases[] = {
      {"hello", {"a", "b", "enter"}, "ab", 1},         // typing first replaces the text
      {"hello", {"right", "a", "enter"}, "hallo", 1},  // a cursor key first keeps it
      {"abc", {"end", "x", "enter"}, "abx", 1},        // End is on the last letter
      {"abc", {"backspace", "enter"}, "bc", 1},        // Backspace at 0 deletes the first
      {"abcdef", {"right", "right", "backspace", "enter"}, "acdef", 1},
      {"abc", {"del", "enter"}, "bc", 1},
      {"abc", {"right", "del", "del", "enter"}, "a", 1},
      {"abc", {"end", "home", "z", "enter"}, "zbc", 1},
      {"abc", {"left", "z", "enter"}, "zbc", 1},
      {"abc", {"esc"}, "", 0},
      {"abc", {"del", "del", "del", "enter"}, "", 0},
      {"", {"enter"}, "", 0},
      {"a b", {"end", "right", "c", "enter"}, "a bc", 1},
      {"", {"end", "q", "enter"}, "q", 1},
      {"two words  ", {"enter"}, "two words", 1},  // trailing blanks go
      {"abc", {"f1", "enter"}, "abc", 1},          // other keys are ignored
  };
  for (const Case& c : cases) {
    UiMachine ui;
    for (const std::string& key : c.keys) ui.machine.key(key);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s", c.proposed);
    int answer = -1;
    const HotArea field{3, Rect{10, 5, 30, 5}, 0, kDialogNoLabel, kInputFieldCode, 0};
    ui.machine.start([&] { answer = editLine(buffer, field); });
    ASSERT_TRUE(ui.machine.finished()) << c.proposed;
    EXPECT_STREQ(buffer, c.result) << c.proposed;
    EXPECT_EQ(answer, c.answer) << c.proposed;
  }
}

// A watcher sees every key first and the text after each change: the keys
// it takes never reach the editor (nor count as the first key), and the one
// it turns into Enter ends the editing.
TEST(EditLine, AWatcherSeesTheKeysAndTheTextAsItChanges) {
  struct Seen {
    std::vector<int> keys;
    std::vector<std::string> texts;
  };
  // The callbacks capture nothing and reach their record through `data`. The key is recorded
  // before the decision, so keys that are taken or turned into Enter are listed too.
  const auto key = [](int code, void* data) {
    static_cast<Seen*>(data)->keys.push_back(code);
    if (code == kKeyDown) return kEditTaken;
    if (code == kKeyF1) return kEditEnter;
    return kEditOwn;
  };
  const auto changed = [](const char* text, void* data) {
    static_cast<Seen*>(data)->texts.push_back(text);
  };
  UiMachine ui;
  for (const char* k : {"down", "a", "b", "right", "left", "backspace", "f1"}) ui.machine.key(k);
  Seen seen;
  const EditWatch watch{key, changed, &seen};
  char buffer[40] = "old text";
  int answer = -1;
  const HotArea field{3, Rect{10, 5, 30, 5}, 0, kDialogNoLabel, kInputFieldCode, 0};
  ui.machine.start([&] { answer = editLine(buffer, field, &watch); });
  ASSERT_TRUE(ui.machine.finished());
  EXPECT_EQ(seen.keys,
            (std::vector<int>{kKeyDown, 'a', 'b', kKeyRight, kKeyLeft, kKeyBackspace, kKeyF1}));
  // "down" is taken, so "a" is still the first key and replaces the text;
  // the cursor keys change nothing and are not told.
  EXPECT_EQ(seen.texts, (std::vector<std::string>{"old text", "a", "ab", "a"}));
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(answer, 1);
}

// W is right minus left, 13 - 10 = 3, although the field covers four cells. Typing therefore stops
// after "abc", while a proposed text of four letters stays whole. End puts the cursor on the "z"
// in the last cell, where the "q" is refused.
TEST(EditLine, TypingStopsAtTheLastCellWhichOnlyTheProposedTextFills) {
  UiMachine ui;
  ui.machine.type("abcdef");
  ui.machine.key("enter");
  char typed[16] = "";
  const HotArea field{3, Rect{10, 5, 13, 5}, 0, kDialogNoLabel, kInputFieldCode, 0};  // W = 3
  ui.machine.start([&] { editLine(typed, field); });
  EXPECT_STREQ(typed, "abc");

  UiMachine again;
  again.machine.key("end");
  again.machine.key("q");
  again.machine.key("enter");
  char proposed[16] = "wxyz";
  again.machine.start([&] { editLine(proposed, field); });
  EXPECT_STREQ(proposed, "wxyz");
}

// No Enter is queued, so start() returns while the editor waits for a key and the screen can be
// examined in mid-edit. The cursor is reported as row, column: two steps from column 10 give 5,12.
TEST(EditLine, ShowsTheFieldInGreyWithTheCursorAtTheEditPosition) {
  UiMachine ui;
  ui.machine.key("right");
  ui.machine.key("right");
  char buffer[16] = "topic";
  const HotArea field{3, Rect{10, 5, 20, 5}, 0, kDialogNoLabel, kInputFieldCode, 0};
  ui.machine.start([&] { editLine(buffer, field); });
  EXPECT_EQ(cellText(5, 10, 11), "topic      ");
  EXPECT_EQ(attributeAt(5, 20), 0x07);
  EXPECT_NE(ui.screen().find("cursor=5,12"), std::string::npos) << ui.screen().substr(0, 60);
  // The editor still holds references to `buffer` and `field`, so it has to finish before they go
  // out of scope.
  ui.machine.key("enter");
  ui.machine.run();
  EXPECT_TRUE(ui.machine.finished());
}

TEST(MessageBox, PlacesTheBoxAndButtonsAsSpecified) {
  UiMachine ui;
  msgOpen("Title", 40, 4, kMsgOk);
  // Both corners belong to the box: a size of 40 by 4 covers columns 20 to 60 and rows 10 to 14.
  // The button is on the row just above the bottom frame.
  EXPECT_EQ(dlgBox(), (Rect{20, 10, 60, 14}));
  EXPECT_EQ(cellText(13, 37, 6), " [OK] ");
  EXPECT_EQ(attributeAt(13, 37), 0x70);
  EXPECT_EQ(cellText(10, 37, 7), "\xB4Title\xC3");
  msgClose();
  EXPECT_FALSE(dlgIsOpen());
}

TEST(MessageBox, GoldenForEachButtonSet) {
  struct Case {
    const char* golden;
    int buttons;
  };
  const Case cases[] = {{"ui-message-none", kMsgNoButtons},
                        {"ui-message-ok", kMsgOk},
                        {"ui-message-cancel", kMsgCancel},
                        {"ui-message-ok-cancel", kMsgOkCancel}};
  for (const Case& c : cases) {
    UiMachine ui;
    ui.drawPage();
    const std::string page = ui.screen();
    openDemoMessage(c.buttons);
    EXPECT_TRUE(mirvo::test::matchesGolden(c.golden, ui.screen()));
    msgClose();
    // Closing has to bring back the page under the box exactly, as the comparison takes in the
    // whole screen dump.
    EXPECT_EQ(ui.screen(), page) << c.golden;
  }
}

TEST(MessageBox, ATitleLongerThanTheBoxIsShortenedOnItsFrame) {
  UiMachine ui;
  msgOpen("A title far longer than the box it sits on", 20, 3, kMsgNoButtons);
  const Rect box = dlgBox();
  EXPECT_EQ(box, (Rect{30, 10, 50, 13}));
  // The box is 21 cells wide. Two corners and the two marks beside the title leave 17, which hold
  // 14 letters and the three dots. The literal is split because the "A" after \xB4 would be read
  // as a hexadecimal digit.
  EXPECT_EQ(cellText(10, 30, 21),
            "\xDA\xB4"
            "A title far lo...\xC3\xBF");
  msgClose();
}

TEST(MessageBox, OpenedAtAPositionHasNoButtons) {
  UiMachine ui;
  msgOpenAt("Status", 20, 2, 5, 3);
  // The size is counted differently from msgOpen: the right edge is 5 + 20 + 2 = 27 and the bottom
  // 3 + 2 + 1 = 6, so the height of 2 means the rows inside the frame.
  EXPECT_EQ(dlgBox(), (Rect{5, 3, 27, 6}));
  msgClose();
}

TEST(MessageBox, WithoutMemoryNothingIsDrawnAndClosingDoesNothing) {
  UiMachine ui;
  ui.drawPage();
  const std::string page = ui.screen();
  kernel::NearHeap& heap = kernel::nearHeap();
  // Static, so that the heap's pointers into it stay valid after the test body ends. The heap is
  // swapped only once the page is drawn, so the box is what runs short of memory.
  static std::uint8_t tiny[12];  // room for no save block
  kernel::nearHeapSetup(heap, tiny, tiny + sizeof tiny);
  msgOpen("Title", 40, 4, kMsgOk);
  EXPECT_EQ(ui.screen(), page);
  EXPECT_EQ(ui.machine.face().bells(), 1);
  msgClose();
  EXPECT_EQ(ui.screen(), page);
}

// The wait returns each key's code, even "y", which belongs to no button, and leaves the box open.
// Acting on the key and closing the box are up to the caller.
TEST(Dialog, KeysPassThroughTheWait) {
  UiMachine ui;
  msgOpen("Confirm", 30, 4, kMsgOkCancel);
  ui.machine.key("esc");
  ui.machine.key("y");
  std::vector<int> keys;
  ui.machine.start([&] {
    keys.push_back(dlgWaitEvent());
    keys.push_back(dlgWaitEvent());
  });
  EXPECT_EQ(keys, (std::vector<int>{27, 'y'}));
  msgClose();
}

// A dialog with a label, a button and an input line: item 3 is the field.
TEST(Dialog, GoldenWithAnInputLine) {
  UiMachine ui;
  ui.drawPage();
  // Item 0 gives the box's size and the labels' positions are relative to its corner. Opening
  // rewrites them in place as screen positions.
  HotArea dialog[4] = {
      HotArea{0, Rect{50, 7, 0, 0}, 0, 0, 3, 0},
      HotArea{1, Rect{4, 5, 0, 0}, kHotRelease, 0, kKeyEnter, 0},
      HotArea{2, Rect{30, 5, 0, 0}, kHotRelease, 0, kKeyEsc, 0},
      HotArea{3, Rect{}, kHotRelease, kDialogNoLabel, kInputFieldCode, 0},
  };
  const char* texts[] = {"Find Text", " [Enter=Find] ", " [Esc=Cancel] ", ""};
  char buffer[40] = "quartz";
  int found = -1;
  dlgOpen(dialog, texts, 1);
  ASSERT_TRUE(dlgIsOpen());
  // The box's corner is at 15, 8, so the label at 4, 5 lands on 19, 13. Its 14 characters end at
  // column 32, which is included.
  EXPECT_EQ(dialog[1].rect, (Rect{19, 13, 32, 13}));
  dlgText("Find the text on the following pages:", 2, 3);
  // With no key queued the input waits, and the golden shows the field still holding "quartz". The
  // first letter typed afterwards replaces that text.
  ui.machine.start([&] { found = dlgInput(buffer, 30, "Text: ", 3, 3); });
  EXPECT_TRUE(mirvo::test::matchesGolden("ui-dialog-input", ui.screen()));
  ui.machine.type("fox");
  ui.machine.key("enter");
  ui.machine.run();
  EXPECT_EQ(found, 1);
  EXPECT_STREQ(buffer, "fox");
  dlgClose();
  // The labels' rectangles are relative again, ready for the next opening.
  EXPECT_EQ(dialog[1].rect, (Rect{4, 5, 0, 0}));
  EXPECT_EQ(dialog[2].rect, (Rect{30, 5, 0, 0}));
}

// A left click counts only when press and release fall on the same label; otherwise the wait ends
// with 0, which is no key. The right button gives 27 wherever it is pressed or released.
TEST(DialogMouse, ClicksOnLabelsGiveTheirKeysAndTheRightButtonGivesEsc) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> moves;  // column, row, buttons
    int key;
  };
  // A 40 x 4 box with both buttons: " [Enter=OK] " at 22..33 and
  // " [Esc=Cancel] " at 44..57 on row 13.
  const Case cases[] = {
      {"a click on the first button", {{25, 13, 1}, {25, 13, 0}}, 13},
      {"a click on the second button", {{50, 13, 1}, {50, 13, 0}}, 27},
      {"a press released outside the button", {{25, 13, 1}, {25, 12, 1}, {25, 12, 0}}, 0},
      {"a left click outside every label", {{40, 11, 1}, {40, 11, 0}}, 0},
      {"a right click anywhere", {{2, 2, 2}, {70, 20, 2}, {70, 20, 0}}, 27},
  };
  for (const Case& c : cases) {
    UiMachine ui;
    ui.enableMouse();
    msgOpen("Confirm", 40, 4, kMsgOkCancel);
    for (const auto& m : c.moves) {
      ui.machine.mouse(static_cast<std::uint16_t>(m[0]), static_cast<std::uint16_t>(m[1]),
                       static_cast<std::uint8_t>(m[2]));
    }
    // A value that no case expects, so a wait that never answered could not pass for the 0 of a
    // missed click.
    int key = 1000;
    ui.machine.start([&] { key = dlgWaitEvent(); });
    EXPECT_TRUE(ui.machine.finished()) << c.what;
    EXPECT_EQ(key, c.key) << c.what;
    msgClose();
  }
}

// The only button is Cancel, yet the click gives 13 and not 27. A caller that opens such a box
// cannot tell this click from the Enter key.
TEST(DialogMouse, WithOneButtonAClickGivesEnterWhateverItsLabel) {
  UiMachine ui;
  ui.enableMouse();
  msgOpen("Stop", 40, 4, kMsgCancel);
  ui.machine.click(40, 13);
  int key = 0;
  ui.machine.start([&] { key = dlgWaitEvent(); });
  EXPECT_EQ(key, 13);
  msgClose();
}

// The click at column 30 is two cells into the field, on the "p". Like a cursor key it keeps the
// proposed text, so the "X" overwrites that one letter and "topic" becomes "toXic".
TEST(DialogMouse, AClickOnTheInputFieldMovesTheEditPosition) {
  UiMachine ui;
  ui.enableMouse();
  HotArea dialog[4] = {
      HotArea{0, Rect{40, 4, 0, 0}, 0, 0, 3, 0},
      HotArea{1, Rect{4, 3, 0, 0}, kHotRelease, 0, kKeyEnter, 0},
      HotArea{2, Rect{20, 3, 0, 0}, kHotRelease, 0, kKeyEsc, 0},
      HotArea{3, Rect{}, kHotRelease, kDialogNoLabel, kInputFieldCode, 0},
  };
  const char* texts[] = {"Search", " [OK] ", " [Cancel] ", ""};
  dlgOpen(dialog, texts, 1);
  char buffer[40] = "topic";
  // The field starts at column 20 + 2 + 6 = 28 on row 11.
  ui.machine.click(30, 11);
  ui.machine.type("X");
  ui.machine.click(26, 13);  // " [OK] " gives Enter
  int found = 0;
  // The last two arguments are the row and column inside the box; the field follows the six
  // characters of the prompt. All the input is queued already, so the dialog ends within start().
  ui.machine.start([&] { found = dlgInput(buffer, 20, "Text: ", 1, 2); });
  ASSERT_TRUE(ui.machine.finished());
  EXPECT_EQ(found, 1);
  EXPECT_STREQ(buffer, "toXic");
  dlgClose();
}

}  // namespace
}  // namespace mirvo::ui::test
