// The list-page builder: the panel's lines as the page decoder shows them,
// the links and highlights on chosen lines, growth, and the hand-over.
#include "ui/list_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/codec.h"
#include "ui/list_pages_internal.h"
#include "ui_fixture.h"

namespace mirvo::ui::test {
namespace {

// The lines built so far, decoded as the page display will decode them.
std::vector<std::string> decodedLines() {
  std::vector<std::string> lines;
  const auto* text = reinterpret_cast<const std::uint8_t*>(listState.listText);
  std::uint32_t offset = 0;
  for (int i = 0; i < listState.listLineCount; ++i) {
    char line[300];
    // Stored lines have no fixed length, so the offset moves on by stepLine. Both calls take
    // writePosition as the end of the data, since the block itself can reach further.
    kernel::decodeLine(text + offset, listState.writePosition - offset, line, sizeof line,
                       kernel::WordSource{});
    lines.emplace_back(line);
    offset = kernel::stepLine(text, listState.writePosition, offset);
  }
  return lines;
}

std::string repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// Single bytes of the PC character set, held as strings so that they join with +. One byte is one
// cell, so size() of a line is its width on the screen.
const std::string M(1, '\xB1');  // ▒
const std::string F(1, '\xDB');  // █
const std::string L(1, '\xB0');  // ░

std::string row(const std::string& left, const std::string& middle, const std::string& right) {
  return left + middle + right;
}

TEST(ListPage, BuildsThePanelAroundTheLines) {
  UiMachine ui;
  listSetLayout(80, 21);
  ASSERT_EQ(listBegin(4, 2, 100), 0);
  // The text width is the layout's columns less 12: 80 gives 68 here, and 40 gives 28 in the next
  // test.
  EXPECT_EQ(listWidth(), 68);
  ASSERT_EQ(listChoice("MANUAL.QDB    The user's manual", 0, 5), 0);
  // A lone "-" becomes a rule across the whole text width, and the empty text after it a blank row
  // inside the frame.
  ASSERT_EQ(listLine("-", 0), 0);
  ASSERT_EQ(listLine("", 0), 0);
  // Centring leaves 68 - 7 = 61 blanks; the odd one goes to the right, so 30 before the text and
  // 31 after it.
  ASSERT_EQ(listLine("Centred", 1), 0);
  // Too long for the width: 64 characters are kept, then three dots and one blank fill the 68
  // cells.
  ASSERT_EQ(listHighlightLine(std::string(80, 'x').c_str(), 0, 2), 0);
  // Low and high byte values have to survive encoding and decoding as ordinary characters.
  ASSERT_EQ(listLine("codes \x01\x02\x05\xFF stay bytes", 0), 0);
  const std::vector<std::string> lines = decodedLines();
  const int w = 68;
  // Right side of a content row: the frame, two cells of shadow and four of margin. With three
  // cells on the left, a line is 3 + 68 + 7 = 78 cells.
  const std::string body = F + L + L + M + M + M + M;
  const std::vector<std::string> expected = {
      row(M + M + M, repeat('\xB1', w), repeat('\xB1', 7)),
      row(M + M + F, repeat('\xDF', w), F + repeat('\xB1', 6)),
      row(M + M + F, "MANUAL.QDB    The user's manual" + repeat(' ', w - 31), body),
      row(M + M + F, repeat('\xC4', w), body),
      row(M + M + F, repeat(' ', w), body),
      row(M + M + F, repeat(' ', 30) + "Centred" + repeat(' ', 31), body),
      row(M + M + F, repeat('x', w - 4) + "... ", body),
      row(M + M + F, "codes \x01\x02\x05\xFF stay bytes" + repeat(' ', w - 21), body),
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << "line " << i;
    EXPECT_EQ(lines[i].size(), 78u) << "line " << i;
  }
  // The link covers columns 4 to W + 1, the highlight one column more.
  ASSERT_EQ(listState.listLinkCount, 1);
  const kernel::LinkInfo& link = listState.listLinks[0];
  EXPECT_EQ(link.line, 2);
  EXPECT_EQ(link.column, 4);
  EXPECT_EQ(link.length, w - 2);
  EXPECT_EQ(link.target, 5);
  ASSERT_EQ(listState.listHighlightCount, 1);
  EXPECT_EQ(listState.listHighlights[0].line, 6);
  EXPECT_EQ(listState.listHighlights[0].length, w - 1);
  EXPECT_EQ(listState.listHighlights[0].attribute, 2);

  // Without an open database the kernel builds no page; the blocks are freed.
  EXPECT_EQ(listEnd(-17, "Files", 0), 6);
  EXPECT_EQ(listState.listText, nullptr);
  EXPECT_TRUE(kernel::nearHeapCheck(kernel::nearHeap()));
}

TEST(ListPage, EndsWithEdgeShadowAndMarginAndFillsToTheTextHeight) {
  struct Case {
    int fill;
    std::size_t lines;
  };
  // Two opening lines, one of content and three closing ones make 6. With fill set, margin lines
  // are added up to the layout's height of 12.
  const Case cases[] = {{0, 6}, {1, 12}};
  for (const Case& c : cases) {
    UiMachine ui;
    listSetLayout(40, 12);
    ASSERT_EQ(listBegin(1, 1, 10), 0);
    const int w = 28;
    ASSERT_EQ(listLine("one", 0), 0);
    // The closing lines are written separately here so that they can be decoded while the text
    // block still exists; listEnd gives it up.
    ASSERT_EQ(listWriteEnd(c.fill), 0);
    const std::vector<std::string> lines = decodedLines();
    ASSERT_EQ(lines.size(), c.lines);
    const std::string margin = row(M + M + M, repeat('\xB1', w), repeat('\xB1', 7));
    EXPECT_EQ(lines[2], row(M + M + F, "one" + repeat(' ', w - 3), F + L + L + M + M + M + M));
    EXPECT_EQ(lines[3], row(M + M + F, repeat('\xDC', w), F + L + L + M + M + M + M));
    EXPECT_EQ(lines[4], row(M + M + M, repeat('\xB0', w), L + L + L + M + M + M + M));
    for (std::size_t i = 5; i < lines.size(); ++i) EXPECT_EQ(lines[i], margin) << i;
    EXPECT_EQ(listEnd(-18, "History", c.fill), 6);
  }
}

TEST(ListPage, AListWithoutContentStillHasItsPanel) {
  UiMachine ui;
  listSetLayout(80, 21);
  ASSERT_EQ(listBegin(0, 0, 10), 0);
  ASSERT_EQ(listWriteEnd(0), 0);
  // The two opening and three closing lines, with nothing between them.
  EXPECT_EQ(decodedLines().size(), 5u);
  EXPECT_EQ(listEnd(-23, "About", 0), 6);
}

TEST(ListPage, GrowsTheTextBlockAndReportsWhenTheHeapIsFull) {
  UiMachine ui;
  listSetLayout(80, 21);
  ASSERT_EQ(listBegin(0, 0, 10), 0);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(listLine("a line of the list", 0), 0) << i;
  // The 30 lines added plus the two from listBegin.
  EXPECT_EQ(listState.listLineCount, 32);
  EXPECT_GE(listState.blockEnd, listState.writePosition);
  // Fill the heap until a line no longer fits: 4, and the line is missing.
  int result = 0;
  int lines = listState.listLineCount;
  // The bound of 1000 ends the loop even if the heap never fills. Only lines that returned 0 are
  // counted, so a refused line must leave listLineCount unchanged.
  for (int i = 0; i < 1000 && result == 0; ++i) {
    result = listLine("more and more lines until the heap runs out", 0);
    if (result == 0) ++lines;
  }
  EXPECT_EQ(result, 4);
  EXPECT_EQ(listState.listLineCount, lines);
  // After the failure listEnd answers 4, not the 6 of a complete list, and still gives up the text
  // block.
  EXPECT_EQ(listEnd(-17, "Files", 0), 4);
  EXPECT_EQ(listState.listText, nullptr);
}

TEST(ListPage, BeginWithoutMemoryAllocatesNothing) {
  UiMachine ui;
  EXPECT_EQ(listBegin(10, 10, 30000), 4);
  EXPECT_EQ(listState.listLinks, nullptr);
  EXPECT_EQ(listState.listText, nullptr);
  // A single free piece of this size must remain, so the refused begin has not left the heap taken
  // up.
  EXPECT_GT(kernel::nearHeapLargestFree(kernel::nearHeap()), 19000u);
}

}  // namespace
}  // namespace mirvo::ui::test
