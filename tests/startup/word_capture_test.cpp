// Word capture at the application's cursor, on a screen written in the
// test: which characters are taken for the default delimiters and for /L's
// sets, the limit of 32, and the reverse video that shows them.
#include "startup/word_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/viewer_settings.h"
#include "platform/host/headless_pc.h"
#include "startup/main_line.h"
#include "ui/screen.h"
#include "viewer/session.h"

namespace mirvo::startup {
namespace {

// Run flags and screen state are global, so they are cleared on both sides of each test. The
// machine is a member, hence it is built before SetUp and outlives TearDown.
class WordCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::vidReset();
    context::session().runFlags = 0;
  }
  void TearDown() override {
    context::session().runFlags = 0;
    ui::vidReset();
  }

  // Writes `line` on row 5 (the rest blank), puts the cursor on `column`
  // and captures.
  std::string capture(const std::string& line, int column, int maximum = 63) {
    ui::vidClearScreen(0x07);
    ui::vidPutString(line.c_str(), 5, 0, 0x1E);
    platform::Registers r;
    r.setAh(0x02);
    r.setBh(0);
    // BIOS video function 02h takes the row in DH and the column in DL: column 10 on row 5 gives
    // 050Ah.
    r.dx = static_cast<std::uint16_t>(5 << 8 | column);
    platform::pcInt(0x10, r);
    // Room for the default maximum of 63 characters and a terminator; a larger maximum would need
    // a larger array.
    char out[64] = {};
    captureWordAtCursor(out, maximum);
    return out;
  }

  platform::HeadlessPc machine{{.mouse = false, .dos = false}};
};

// In "Use Print, then" the cursor on column 10 steps left over the blank and the comma to reach
// "Print". In the too-far case the word ends at column 3 and the cursor is at 40, so nothing is
// taken.
TEST_F(WordCapture, DefaultDelimitersTakeOneWord) {
  const std::string fortyLetters(40, 'w');
  const struct {
    const char* label;
    std::string line;
    int column;
    std::string taken;
  } cases[] = {
      {"on the blank after a word and a comma", "Use Print, then", 10, "Print"},
      {"on the first letter", "Use Print, then", 4, "Print"},
      {"on the last letter", "Use Print, then", 8, "Print"},
      {"file of file-name", "open file-name now", 6, "file"},
      {"name of file-name", "open file-name now", 12, "name"},
      {"at the left edge", "Index of topics", 2, "Index"},
      {"at the right edge", std::string(75, ' ') + "Edge", 79, "Edge"},
      {"punctuation only", "--- ,,, ;;; !!!", 6, ""},
      {"a blank line", "", 30, ""},
      {"a word too far to the left", "word" + std::string(40, ' '), 40, ""},
      {"cut to 32", fortyLetters, 39, std::string(32, 'w')},
      {"digits are word characters", "page 2025, see", 7, "2025"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(capture(c.line, c.column), c.taken);
  }
}

TEST_F(WordCapture, DelimiterSetsWithoutTheSpaceTakeAPhrase) {
  // The sets are used together with this flag, which TearDown clears again.
  context::session().runFlags |= config::kRunDelimiters;
  std::strcpy(startupState().leftDelimiters, "(");
  std::strcpy(startupState().rightDelimiters, ")");
  // Single spaces stay inside the phrase here. In the second line neither bracket occurs, so the
  // double spaces at columns 1-2 and 11-12 bound "a phrase".
  const struct {
    const char* label;
    std::string line;
    int column;
    std::string taken;
  } cases[] = {
      {"inside the brackets", "see (topic name here) now", 12, "topic name here"},
      {"two spaces end it, both ways", "x  a phrase  and more", 6, "a phrase"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(capture(c.line, c.column), c.taken);
  }
}

TEST_F(WordCapture, TheTakenCharactersShowInReverseVideo) {
  EXPECT_EQ(capture("Use Print, then", 6), "Print");
  for (int column = 0; column < 15; ++column) {
    std::uint8_t c = 0, a = 0;
    ui::vidGetCell(5, column, &c, &a);
    const bool taken = column >= 4 && column <= 8;
    // Swapping the halves of 1Eh gives E1h, and clearing the top bit leaves 61h. The cells on
    // either side, columns 3 and 9, must keep 1Eh.
    EXPECT_EQ(a, taken ? 0x61 : 0x1E) << column;  // 1Eh swapped, blink cleared
  }
}

TEST_F(WordCapture, TheCallersLimitHoldsBelow32) {
  // The cursor is on "d", yet the result starts at "a": the limit counts from the start of the
  // word, not from the cursor.
  EXPECT_EQ(capture("abcdefghij", 3, 5), "abcde");
}

}  // namespace
}  // namespace mirvo::startup
