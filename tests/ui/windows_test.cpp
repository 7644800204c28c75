// Save-under blocks and their run-length code, the shadow, frames, and the
// user's whole screen.
#include "ui/windows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ui/ui_heap.h"
#include "ui_fixture.h"

namespace mirvo::ui::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes `text` with one attribute per cell (`attributes` is as long).
void putCells(int row, int column, const Bytes& text, const Bytes& attributes) {
  // The loop runs over the text alone, so a shorter attribute list would be read past its end.
  for (std::size_t i = 0; i < text.size(); ++i) {
    vidPutChar(text[i], row, column + static_cast<int>(i), attributes[i]);
  }
}

// Copies the data for comparison. The length covers both planes, the character stream first and
// the attribute stream straight after it.
Bytes blockData(const SaveBlock* block) {
  return Bytes(block->data(), block->data() + block->dataLength);
}

// A run is FFh, count, value, and inside a stream it takes at least five equal bytes; shorter
// repeats stay literal. The last run always has the three-byte form, even for a single byte, so
// "AAAAB" ends in FFh, 1, 'B'. A literal FFh is written twice.
TEST(SaveBlock, CodesEachPlaneInRunsWithTheLastRunAlwaysInThreeBytes) {
  struct Case {
    const char* what;
    Bytes text;
    Bytes attributes;
    Bytes characterStream;
    Bytes attributeStream;
  };
  const Bytes seven5(5, 0x07);
  const std::vector<Case> cases = {
      {"four equal bytes are literals",
       {'A', 'A', 'A', 'A', 'B'},
       seven5,
       {'A', 'A', 'A', 'A', 0xFF, 1, 'B'},
       {0xFF, 5, 0x07}},
      {"five equal bytes are a run",
       {'A', 'A', 'A', 'A', 'A'},
       {1, 1, 1, 1, 2},
       {0xFF, 5, 'A'},
       {1, 1, 1, 1, 0xFF, 1, 2}},
      {"a literal FFh is doubled",
       {0xFF, 0xFF, 'x', 'y', 'y'},
       {0xFF, 0xFF, 0xFF, 0x70, 0x70},
       {0xFF, 0xFF, 0xFF, 0xFF, 'x', 0xFF, 2, 'y'},
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0x70}},
      {"a last run of one",
       {'a', 'b', 'c', 'd', 'e'},
       {1, 2, 3, 4, 5},
       {'a', 'b', 'c', 'd', 0xFF, 1, 'e'},
       {1, 2, 3, 4, 0xFF, 1, 5}},
  };
  for (const Case& c : cases) {
    UiMachine ui;
    putCells(3, 10, c.text, c.attributes);
    // The right edge is included, so five cells from column 10 end at column 14.
    const Rect area{10, 3, static_cast<std::uint8_t>(10 + c.text.size() - 1), 3};
    SaveBlock* block = vidSaveArea(area);
    ASSERT_NE(block, nullptr) << c.what;
    Bytes expected = c.characterStream;
    expected.insert(expected.end(), c.attributeStream.begin(), c.attributeStream.end());
    EXPECT_EQ(block->charStreamLength, c.characterStream.size()) << c.what;
    EXPECT_EQ(blockData(block), expected) << c.what;
    // The size computed beforehand has to match the coded length byte for byte, so a change to the
    // coding rules must be made in both places.
    EXPECT_EQ(vidSaveSize(area, 1), expected.size()) << c.what;
    // The caller owns the block and has to free it while this machine's heap still exists.
    uiFree(block);
  }
}

TEST(SaveBlock, AUniformAreaTakesTwoRunsPer254CellsOfEachPlane) {
  UiMachine ui;
  vidFillRect(Rect{0, 0, 59, 4}, 0x0720);  // 300 cells
  SaveBlock* block = vidSaveArea(Rect{0, 0, 59, 4});
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->charStreamLength, 6u);
  // A run holds at most 254 cells, because a count of 255 would look like a doubled literal FFh.
  // The 300 cells split into 254 and 46, which makes six bytes for each plane.
  EXPECT_EQ(blockData(block), (Bytes{0xFF, 254, ' ', 0xFF, 46, ' ', 0xFF, 254, 7, 0xFF, 46, 7}));
  uiFree(block);
}

TEST(SaveBlock, RunsContinueAcrossRowEnds) {
  UiMachine ui;
  vidFillRect(Rect{5, 2, 7, 3}, makeCell('z', 0x1F));  // two rows of three
  SaveBlock* block = vidSaveArea(Rect{5, 2, 7, 3});
  ASSERT_NE(block, nullptr);
  // The area is coded as one sequence of six cells. If runs stopped at the row end, the first
  // three cells would be too few for a run and would come out as literals.
  EXPECT_EQ(blockData(block), (Bytes{0xFF, 6, 'z', 0xFF, 6, 0x1F}));
  uiFree(block);
}

TEST(SaveBlock, WithSnowControlTheBlockIsPlain) {
  UiMachine ui;
  vidSetSnow(1);
  putCells(0, 0, {'a', 'a', 'a', 'a', 'a', 'a'}, Bytes(6, 0x07));
  const Rect area{0, 0, 5, 1};
  // A plain block takes columns * rows * 2 bytes, here 6 * 2 * 2 = 24, whatever the cells hold.
  EXPECT_EQ(vidSaveSize(area, 1), 6u * 2 * 2);
  SaveBlock* block = vidSaveArea(area);
  ASSERT_NE(block, nullptr);
  // A character stream length of 0 marks the plain form, in which characters and attributes
  // alternate as they do in video memory.
  EXPECT_EQ(block->charStreamLength, 0u);
  EXPECT_EQ(block->dataLength, 24u);
  EXPECT_EQ(block->data()[0], 'a');
  EXPECT_EQ(block->data()[1], 0x07);
  // The area is overwritten with 'A' on another attribute, so the text can only come back from the
  // block.
  vidFillRect(area, 0x4E41);
  vidRestore(block);
  EXPECT_EQ(cellText(0, 0, 6), "aaaaaa");
  uiFree(block);
}

// Any screen comes back exactly, whatever its characters and attributes
// (FFh and runs of every length included), coded or plain.
TEST(SaveBlock, RestoresArbitraryScreensExactly) {
  for (int snow = 0; snow <= 1; ++snow) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      UiMachine ui;
      vidSetSnow(static_cast<std::uint16_t>(snow));
      // The standard fixes the sequence of this generator, so a seed named in a failure message
      // gives the same screen again.
      std::mt19937 random(seed);
      const int rows = vidRows();
      const int columns = vidColumns();
      std::vector<Cell> before(static_cast<std::size_t>(rows * columns));
      for (int i = 0; i < rows * columns;) {
        // Runs of random length, often of FFh, so every coding path is taken.
        const int run = 1 + static_cast<int>(random() % (seed * 60));
        const std::uint8_t c = random() % 3 == 0 ? 0xFF : static_cast<std::uint8_t>(random());
        const std::uint8_t a = random() % 4 == 0 ? 0xFF : static_cast<std::uint8_t>(random());
        for (int k = 0; k < run && i < rows * columns; ++k, ++i) {
          // About one character in five becomes 'q', which breaks up the character runs while the
          // attribute runs stay long. The two planes thus need different coding for the same
          // cells.
          before[static_cast<std::size_t>(i)] = makeCell(random() % 5 == 0 ? 'q' : c, a);
        }
      }
      for (int row = 0; row < rows; ++row) {
        vidWriteRow(row, 0, columns, before.data() + row * columns);
      }
      // The margins vary with the seed. Seeds must start at 1, since the right edge is columns -
      // seed and would lie one past the screen for 0.
      const Rect area{static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(seed % 4),
                      static_cast<std::uint8_t>(columns - seed),
                      static_cast<std::uint8_t>(rows - 1)};
      SaveBlock* block = vidSaveArea(area);
      ASSERT_NE(block, nullptr);
      // The whole screen is zeroed, not just the area, so a restore that writes outside the area
      // is noticed as well.
      vidFillRect(
          Rect{0, 0, static_cast<std::uint8_t>(columns - 1), static_cast<std::uint8_t>(rows - 1)},
          0x0000);
      vidRestore(block);
      for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
          std::uint8_t c = 0;
          std::uint8_t a = 0;
          vidGetCell(row, column, &c, &a);
          // rectContains() takes the column before the row, the reverse of vidGetCell().
          const bool inside = rectContains(area, column, row) != 0;
          const Cell expected =
              inside ? before[static_cast<std::size_t>(row * columns + column)] : 0;
          ASSERT_EQ(makeCell(c, a), expected)
              << "seed " << seed << " snow " << snow << " at " << row << "," << column;
        }
      }
      uiFree(block);
    }
  }
}

// The ten equal cells give a character stream of FFh, 10, 'A'. With a length of 2 the value is
// missing, so the run must be dropped whole. The screen is filled with 'B' beforehand, and a
// single 'A' would betray a read past the stated length.
TEST(SaveBlock, ACorruptBlockRestoresNoMoreThanItHolds) {
  UiMachine ui;
  vidFillRect(Rect{0, 0, 9, 0}, 0x0741);
  SaveBlock* block = vidSaveArea(Rect{0, 0, 9, 0});
  ASSERT_NE(block, nullptr);
  // Cut the character stream short: its run is gone, so nothing is drawn.
  block->charStreamLength = 2;
  block->dataLength = 2;
  vidFillRect(Rect{0, 0, 9, 0}, 0x0742);
  vidRestore(block);
  EXPECT_EQ(cellText(0, 0, 10), "BBBBBBBBBB");
  // A character stream said to be longer than the data is not read at all.
  block->charStreamLength = 200;
  vidRestore(block);
  EXPECT_EQ(cellText(0, 0, 10), "BBBBBBBBBB");
  uiFree(block);
}

TEST(Shadow, IsTwoColumnsWideExceptOnFortyColumnOrTallScreens) {
  struct Case {
    std::uint16_t rows;
    std::uint16_t columns;
    int width;
  };
  // The shadow is one column wide at 40 columns or from 35 rows on, and two otherwise. The pairs
  // 34 and 35 rows, and 40 and 41 columns, sit on either side of those limits.
  const Case cases[] = {{25, 80, 2}, {25, 40, 1}, {34, 80, 2}, {35, 80, 1},
                        {43, 80, 1}, {50, 80, 1}, {25, 41, 2}, {28, 132, 2}};
  for (const Case& c : cases) {
    UiMachine ui({.rows = c.rows, .columns = c.columns});
    ASSERT_EQ(vidRows(), c.rows);
    ASSERT_EQ(vidColumns(), c.columns);
    EXPECT_EQ(vidShadowWidth(), c.width) << c.rows << "x" << c.columns;
    // The shadow changes attributes only: one row below, w columns right.
    vidFillRect(Rect{0, 0, 39, 15}, makeCell('.', 0x1F));
    // The side strip starts one row below the top of the box, and the bottom strip is shifted
    // right by the width w. For w = 2 the strip in row 10 covers columns 7 to 22, so column 6 and
    // column 23 keep their attribute.
    vidShadow(Rect{5, 3, 20, 9}, 0x08);
    EXPECT_EQ(attributeAt(3, 21), 0x1F);
    EXPECT_EQ(attributeAt(4, 21), 0x08);
    EXPECT_EQ(attributeAt(10, 20 + c.width), 0x08);
    EXPECT_EQ(attributeAt(10, 21 + c.width), 0x1F);
    EXPECT_EQ(attributeAt(10, 5 + c.width - 1), 0x1F);
    EXPECT_EQ(attributeAt(10, 5 + c.width), 0x08);
    EXPECT_EQ(cellText(10, 5, 20), std::string(20, '.'));
  }
}

void frameShadowScreen(UiMachine& ui) {
  ui.drawPage();
  const int columns = vidColumns();
  const int rows = vidRows();
  // The box is a fraction of the screen, so one routine serves all shapes: on 80 by 25 it spans
  // columns 20 to 60 and rows 6 to 12.
  const Rect box{static_cast<std::uint8_t>(columns / 4), static_cast<std::uint8_t>(rows / 4),
                 static_cast<std::uint8_t>(columns * 3 / 4), static_cast<std::uint8_t>(rows / 2)};
  vidFrameShadow(box, ui.scheme[kColorDialog], ui.scheme[kColorShadow]);
  vidPutString("framed", box.top + 1, box.left + 2, ui.scheme[kColorDialog]);
}

TEST(FrameGolden, FrameWithShadowOnEachScreenShape) {
  struct Case {
    const char* golden;
    HeadlessOptions options;
  };
  const Case cases[] = {
      {"ui-frame-80x25", {.rows = 25, .columns = 80}},
      {"ui-frame-40x25", {.rows = 25, .columns = 40}},
      {"ui-frame-80x50", {.rows = 50, .columns = 80}},
  };
  for (const Case& c : cases) {
    UiMachine ui(c.options);
    frameShadowScreen(ui);
    // The comparison takes in the demo page around the box, so a change to drawDemoPage() alters
    // these golden screens too.
    EXPECT_TRUE(mirvo::test::matchesGolden(c.golden, ui.screen()));
  }
}

TEST(UserScreen, RestoresCellsAndOnlyOnRequestCursorAndBlink) {
  UiMachine ui;
  ui.drawPage();
  vidRestoreCursor(0x0607, 0x0A05);
  const std::string before = ui.screen();
  ASSERT_EQ(winSaveScreen(), 0);
  // Blink, cells and cursor are all changed after the save, which gives each of them something to
  // restore.
  vidSetBlink(1);
  vidClearScreen(0x4F);
  vidRestoreCursor(0x2000, 0x0000);
  // With 0 only the cells come back: the cursor keeps its hidden shape 0x2000 and blinking stays
  // off. The saved cursor and blink state must survive this call, because the next one still needs
  // them.
  winRestoreScreen(0);
  std::uint16_t shape = 0;
  std::uint16_t position = 0;
  vidGetCursor(&shape, &position);
  EXPECT_EQ(shape, 0x2000);
  EXPECT_EQ(vidBlinkDisabled(), 1);
  winRestoreScreen(1);
  vidGetCursor(&shape, &position);
  EXPECT_EQ(shape, 0x0607);
  EXPECT_EQ(position, 0x0A05);
  EXPECT_EQ(vidBlinkDisabled(), 0);
  EXPECT_EQ(ui.screen(), before);
}

TEST(UserScreen, SavingAScreenLargerThanTheHeapFailsWithOutOfMemory) {
  UiMachine ui({.rows = 60, .columns = 200});
  // Run-length coding could make the save succeed: a uniform screen of 12000 cells needs 48 runs
  // of three bytes per plane, only 288 bytes in all.
  vidSetSnow(1);  // plain copy: 24000 bytes, more than the whole heap
  EXPECT_EQ(winSaveScreen(), 4);
}

TEST(UserScreen, ClearingTheStatusRowsLeavesThePromptOnTheSecondToLastRow) {
  UiMachine ui({.rows = 25, .columns = 40});
  ui.drawPage();
  ASSERT_EQ(winSaveScreen(), 0);
  winClearStatusRows();
  // The top row and the last two rows are blanked. Row 1 must keep its text, which is checked
  // below.
  for (int row : {0, 23, 24}) EXPECT_EQ(cellText(row, 0, 40), std::string(40, ' ')) << row;
  EXPECT_EQ(attributeAt(23, 39), 0x07);
  EXPECT_NE(cellText(1, 0, 1), " ");
  std::uint16_t shape = 0;
  std::uint16_t position = 0;
  vidGetCursor(&shape, &position);
  // The position has the row in the high byte, so 23 << 8 is column 0 of row 23, the upper of the
  // two cleared bottom rows.
  EXPECT_EQ(position, 23 << 8);
}

}  // namespace
}  // namespace mirvo::ui::test
