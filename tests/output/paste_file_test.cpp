// Copying lines to the paste file: writing the block, marking it with the
// keys, the confirmation, failures, and viewing the paste file.
#include "output/paste_file.h"

#include <string>

#include "output/output_fixture.h"
#include "output/text_file.h"
#include "support/golden.h"

namespace mirvo::output::test {
namespace {

// Builds a source page whose line i reads "Line i", counting from 0, so the numbers in an expected
// text are also the line indexes passed to writePasteFile. `extra` goes before the first @page,
// where a test can put settings for the whole file.
std::string pageOf(int lines, const std::string& extra = "") {
  std::string s = extra + "@page Home page\n@as home\n";
  for (int i = 0; i < lines; ++i) {
    s += "Line " + std::to_string(i);
    if (i == 1) s += " with {a link -> Other}";
    s += "\n";
  }
  s += "@page Other\nThe other page.\n";
  return s;
}

TEST(PasteFileTest, WritesBlocksAtTheEnd) {
  const struct {
    const char* what;
    int first;
    int last;
    const char* expected;
  } cases[] = {
      {"downwards", 1, 3, "Line 1 with a link\r\nLine 2\r\nLine 3\r\n"},
      {"upwards", 3, 1, "Line 1 with a link\r\nLine 2\r\nLine 3\r\n"},
      {"one line", 2, 2, "Line 2\r\n"},
  };
  for (const auto& c : cases) {
    ViewerMachine m(pageOf(6));
    // The earlier content must still come first afterwards, which tells appending from
    // overwriting.
    m.write("PASTE.TXT", "kept\r\n");
    ASSERT_EQ(m.startLoaded(), 0);
    EXPECT_EQ(writePasteFile(c.first, c.last), 1) << c.what;
    EXPECT_EQ(m.read("PASTE.TXT"), std::string("kept\r\n") + c.expected) << c.what;
  }
}

// In code page 437 the right arrow is byte 0x1A, which DOS text files use as their end-of-file
// mark. Written as it is, it could make a reader stop there, so the file gets a plain > instead.
TEST(PasteFileTest, EndOfFileMarkIsWrittenAsGreaterThan) {
  ViewerMachine m("@page Home\n@as home\nan arrow \xE2\x86\x92 here\n");
  ASSERT_EQ(m.startLoaded(), 0);
  EXPECT_EQ(writePasteFile(0, 0), 1);
  EXPECT_EQ(m.read("PASTE.TXT"), "an arrow > here\r\n");
}

// The paste file is the host's text: UTF-8, or the code page's bytes when
// manKeepCp437 asks for them.
TEST(PasteFileTest, LinesAreWrittenAsTheHostsText) {
  for (const bool keep : {false, true}) {
    ViewerMachine m("@page Home\n@as home\n\u2554\u2550\u2557 na\u00EFve \u263A\n");
    ASSERT_EQ(m.startLoaded(), 0);
    config::configState().keepCp437 = keep;
    EXPECT_EQ(writePasteFile(0, 0), 1);
    EXPECT_EQ(m.read("PASTE.TXT"),
              keep ? "\xC9\xCD\xBB na\x8Bve \x01\r\n" : "\u2554\u2550\u2557 na\u00EFve \u263A\r\n")
        << keep;
  }
}

TEST(PasteFileTest, AWriteFailureAnywhereLosesNothing) {
  const std::string block = "Line 0\r\nLine 1 with a link\r\nLine 2\r\nLine 3\r\n";
  // `after` is the number of DOS writes (function 0x40) that succeed before one fails. The block's
  // four lines take four writes, so 0 to 3 each break a different line and 4 is never reached:
  // that round must succeed.
  for (int after = 0; after <= 4; ++after) {
    ViewerMachine m(pageOf(6));
    m.write("PASTE.TXT", "kept\r\n");
    ASSERT_EQ(m.startLoaded(), 0);
    // Counted once the page is loaded, so handles the viewer already holds are in the baseline and
    // a difference at the end means the failed copy left the paste file open.
    const int handles = platform::emudosOpenHandles(platform::pc());
    platform::emudosAddFault(platform::pc(), {0x40, after, false});
    const int written = writePasteFile(0, 3);
    const std::string file = m.read("PASTE.TXT");
    // What is there stays, followed by whole lines of the block in order.
    ASSERT_EQ(file.rfind("kept\r\n", 0), 0u) << "fault after " << after;
    // "kept\r\n" is six bytes. The assertion before this guarantees they are there, so substr
    // cannot start past the end.
    const std::string added = file.substr(6);
    // rfind from position 0 asks whether the block starts with what was added. It also holds for
    // an empty addition, as when the very first write fails.
    EXPECT_EQ(block.rfind(added, 0), 0u) << "fault after " << after;
    // The result has to agree with the file: 1 only when the whole block arrived, 0 for a part of
    // it.
    EXPECT_EQ(written, added == block ? 1 : 0) << "fault after " << after;
    EXPECT_EQ(written, after >= 4 ? 1 : 0) << "fault after " << after;
    EXPECT_EQ(platform::emudosOpenHandles(platform::pc()), handles) << "fault after " << after;
  }
}

// One machine serves all the steps, so each expected content builds on what the step before left
// in the file.
TEST(PasteFileTest, FailuresKeepWhatIsThere) {
  ViewerMachine m(pageOf(6));
  m.write("PASTE.TXT", "kept\r\n");
  ASSERT_EQ(m.startLoaded(), 0);
  // The second line's write fails: the first stays, nothing is lost.
  platform::emudosAddFault(platform::pc(), {0x40, 1, true});
  EXPECT_EQ(writePasteFile(0, 3), 0);
  EXPECT_EQ(m.read("PASTE.TXT"), "kept\r\nLine 0\r\n");
  // A file that exists but will not open is not created anew.
  platform::emudosAddFault(platform::pc(), {0x3D, 0, true});
  // 0x3D is the DOS open call. Falling back to the create call here would empty the existing file,
  // since creating truncates.
  EXPECT_EQ(writePasteFile(0, 0), 0);
  EXPECT_EQ(m.read("PASTE.TXT"), "kept\r\nLine 0\r\n");
  // Lines past the page's end are a failure, not silence.
  EXPECT_EQ(writePasteFile(0, 99), 0);
}

// Runs copyText as the machine's foreground program, so a test can feed it keys and look at the
// screen while it waits. The lambda keeps `this`, so the object must stay where it is, and its
// machine alive, until the command ends.
struct Copy {
  explicit Copy(ViewerMachine& machine) : m(machine) {
    m.pc().start([this] { result = copyText(); });
  }
  ViewerMachine& m;
  // Means nothing until the command has ended, so tests check finished() as well.
  std::int16_t result = 0;
};

TEST(PasteFileTest, MarkingWithTheKeys) {
  const struct {
    const char* what;
    std::vector<const char*> keys;
    const char* expected;  // null: no file
  } cases[] = {
      {"down the page",
       {"down", "enter", "down", "down", "enter", "y"},
       "Line 1 with a link\r\nLine 2\r\nLine 3\r\n"},
      {"back up past the first",
       {"2", "2", "enter", "8", "8", "up", "enter", "enter"},
       "Line 0\r\nLine 1 with a link\r\nLine 2\r\n"},
      {"the same line twice", {"enter", "enter", "a"}, "Line 0\r\n"},
      {"up on line 0 stays", {"up", "enter", "enter", "enter"}, "Line 0\r\n"},
      {"the last visible line", {"1", "enter", "enter", "enter"}, "Line 20\r\n"},
      {"down past the screen scrolls", {"1", "down", "enter", "enter", "enter"}, "Line 21\r\n"},
      {"the last line stays",
       {"1", "2", "2", "2", "2", "2", "2", "2", "2", "enter", "enter", "enter"},
       "Line 25\r\n"},
      {"Esc on the first line", {"esc"}, nullptr},
      {"Backspace on the last line", {"enter", "backspace"}, nullptr},
      {"Esc in the box", {"enter", "enter", "esc"}, nullptr},
  };
  for (const auto& c : cases) {
    ViewerMachine m(pageOf(26));
    ASSERT_EQ(m.startLoaded(), 0);
    Copy copy(m);
    for (const char* key : c.keys) m.pc().key(key);
    m.pc().run();
    EXPECT_TRUE(m.pc().finished()) << c.what;
    // A cancelled copy returns the same value as a finished one; only the paste file tells them
    // apart.
    EXPECT_EQ(copy.result, cmdBacktrack) << c.what;
    if (c.expected == nullptr) {
      EXPECT_FALSE(m.exists("PASTE.TXT")) << c.what;
    } else {
      EXPECT_EQ(m.read("PASTE.TXT"), c.expected) << c.what;
    }
  }
}

// The confirmed block also goes to the host's clipboard, once, as UTF-8
// lines ended by LF (also when the paste file keeps code page 437 or
// cannot be written); clpOsc52Disable and a cancelled copy send nothing.
TEST(PasteFileTest, TheBlockGoesToTheClipboardToo) {
  const std::string source =
      "@page Home\n@as home\n\u2554\u2550\u2557 na\u00EFve \u263A\nan arrow \u2192 here\nlast\n";
  // The arrow stays an arrow here, unlike in the paste file, and the source's third line must not
  // appear.
  const std::string both = "\u2554\u2550\u2557 na\u00EFve \u263A\nan arrow \u2192 here\n";
  const struct {
    const char* what;
    bool keepCp437;
    bool disabled;
    bool fileFails;
    std::vector<const char*> keys;
    std::vector<std::string> expected;
  } cases[] = {
      {"two lines", false, false, false, {"enter", "down", "enter", "enter"}, {both}},
      {"marked upwards", false, false, false, {"down", "enter", "up", "enter", "y"}, {both}},
      {"code page 437 file", true, false, false, {"enter", "down", "enter", "enter"}, {both}},
      {"the file fails", false, false, true, {"enter", "down", "enter", "enter", "enter"}, {both}},
      {"turned off", false, true, false, {"enter", "down", "enter", "enter"}, {}},
      {"Esc in the box", false, false, false, {"enter", "down", "enter", "esc"}, {}},
      {"Esc on the first line", false, false, false, {"esc"}, {}},
  };
  for (const auto& c : cases) {
    ViewerMachine m(source);
    ASSERT_EQ(m.startLoaded(), 0) << c.what;
    config::configState().keepCp437 = c.keepCp437;
    config::configState().clipboardOff = c.disabled;
    // Added after loading, so the write that fails is the copy's own first one.
    if (c.fileFails) platform::emudosAddFault(platform::pc(), {0x40, 0, true});
    Copy copy(m);
    for (const char* key : c.keys) m.pc().key(key);
    m.pc().run();
    EXPECT_TRUE(m.pc().finished()) << c.what;
    // Comparing the whole list also checks the count: one entry means sent once, an empty list
    // means nothing was sent.
    EXPECT_EQ(m.pc().face().clipboardTexts(), c.expected) << c.what;
  }
}

TEST(PasteFileTest, NoClipboardNoCopy) {
  {
    // The inner block ends this machine before the next one is built.
    ViewerMachine m(pageOf(4),
                    {.shape = [](platform::HeadlessOptions& h) { h.clipboard = false; }});
    ASSERT_EQ(m.startLoaded(), 0);
    // Without a clipboard the call reports false, and the paste file is still written in full:
    // neither depends on the other.
    EXPECT_FALSE(copyToClipboard(0, 1));
    EXPECT_EQ(writePasteFile(0, 1), 1);
  }
  // A line past the page's end sends nothing where there is a clipboard.
  ViewerMachine other(pageOf(4));
  ASSERT_EQ(other.startLoaded(), 0);
  EXPECT_FALSE(copyToClipboard(0, 99));
  EXPECT_TRUE(other.pc().face().clipboardTexts().empty());
  EXPECT_TRUE(copyToClipboard(2, 1));
  EXPECT_EQ(other.pc().face().clipboardTexts(),
            std::vector<std::string>{"Line 1 with a link\nLine 2\n"});
}

TEST(PasteFileTest, MarkedBlockOnTheScreen) {
  ViewerMachine m(pageOf(8));
  ASSERT_EQ(m.startLoaded(), 0);
  Copy copy(m);
  m.keys({"down", "enter", "down", "down"});
  EXPECT_TRUE(::mirvo::test::matchesGolden("output-copy-marking", m.screen()));
  m.keys({"enter"});
  EXPECT_TRUE(::mirvo::test::matchesGolden("output-copy-confirm", m.screen()));
  m.keys({"enter"});
  EXPECT_TRUE(m.pc().finished());
  EXPECT_EQ(m.read("PASTE.TXT"), "Line 1 with a link\r\nLine 2\r\nLine 3\r\n");
}

TEST(PasteFileTest, OtherKeysBeepTwice) {
  ViewerMachine m(pageOf(8));
  ASSERT_EQ(m.startLoaded(), 0);
  Copy copy(m);
  // Bells are compared as a difference, so that any rung while starting up do not count.
  const int before = m.bells();
  m.keys({"x"});
  EXPECT_EQ(m.bells() - before, 2);
  m.keys({"esc"});
  EXPECT_TRUE(m.pc().finished());
}

TEST(PasteFileTest, CopyingDisabledBeepsOnce) {
  ViewerMachine m(pageOf(8, "@set DisableCopy = 1\n"));
  ASSERT_EQ(m.startLoaded(), 0);
  const int before = m.bells();
  // Called directly, without Copy, because a refused copy returns before it waits for a key.
  EXPECT_EQ(copyText(), cmdBacktrack);
  EXPECT_EQ(m.bells() - before, 1);
  EXPECT_FALSE(m.exists("PASTE.TXT"));
}

TEST(PasteFileTest, ViewingThePasteFile) {
  ViewerMachine m(pageOf(4));
  ASSERT_EQ(m.startLoaded(), 0);
  // Another PASTE.TXT on the file list is not the one that opens.
  ASSERT_GE(navigation::addFileEntry("PASTE.TXT (text)", "elsewhere/PASTE.TXT", 20,
                                     navigation::kKindText),
            0);
  EXPECT_EQ(viewPasteFile(), pgNotFound);
  m.write("PASTE.TXT", std::string(10, '\0'));  // no line end: not a text file
  EXPECT_EQ(viewPasteFile(), pgNotFound);
  m.write("PASTE.TXT", "copied line\r\n");
  // Opening only makes the file the current database and returns the command code; showTextFile
  // then does the showing, so the two must run in this order.
  EXPECT_EQ(viewPasteFile(), cmdTextFile);
  EXPECT_EQ(context::session().currentDatabase.version, navigation::kKindText);
  EXPECT_STREQ(context::session().currentDatabase.path, "PASTE.TXT");
  std::int16_t shown = 0;
  m.pc().start([&shown] { shown = showTextFile(); });
  bool found = false;
  // The lines are read while showTextFile still waits for a key, with the text file as the current
  // page.
  for (const std::string& line : pageLines()) found = found || line == "copied line";
  EXPECT_TRUE(found);
  m.keys({"esc"});
  EXPECT_EQ(shown, cmdBacktrack);
}

}  // namespace
}  // namespace mirvo::output::test

namespace mirvo::output::test {
namespace {

TEST(PasteFileTest, MarkingWithTheMouse) {
  struct Step {
    std::uint16_t row;
    std::uint8_t buttons;
    // When set, the step's row and buttons are not used.
    const char* key;  // a key instead of a mouse event
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
    const char* expected;
  } cases[] = {
      // Rows 2.. show lines 0..: a press on row 4 takes line 2, the drag
      // follows the pointer down to row 6 and the release takes line 4.
      {"a drag down",
       {{4, 1, nullptr}, {5, 1, nullptr}, {6, 1, nullptr}, {6, 0, nullptr}, {0, 0, "y"}},
       "Line 2\r\nLine 3\r\nLine 4\r\n"},
      {"a drag up",
       {{6, 1, nullptr}, {5, 1, nullptr}, {4, 1, nullptr}, {4, 0, nullptr}, {0, 0, "enter"}},
       "Line 2\r\nLine 3\r\nLine 4\r\n"},
      {"resting on the bottom row scrolls to the end",
       {{4, 1, nullptr}, {22, 1, nullptr}, {22, 0, nullptr}, {0, 0, "y"}},
       nullptr},
      {"the cursor follows the pointer",
       {{7, 0, nullptr}, {0, 0, "enter"}, {9, 0, nullptr}, {0, 0, "enter"}, {0, 0, "y"}},
       "Line 5\r\nLine 6\r\nLine 7\r\n"},
  };
  for (const auto& c : cases) {
    ViewerMachine m(pageOf(40), {.shape = [](platform::HeadlessOptions& h) { h.mouse = true; }});
    // Cleared before startLoaded, which starts the viewer with these settings; with the bit set
    // the mouse events would be ignored.
    m.settings.optionFlags &= static_cast<std::uint16_t>(~config::kOptMouseIgnore);
    ASSERT_EQ(m.startLoaded(), 0) << c.what;
    ui::mouSetPosition(40, 15);
    Copy copy(m);
    for (const Step& s : c.steps) {
      if (s.key != nullptr) {
        m.pc().key(s.key);
      } else {
        m.pc().mouse(10, s.row, s.buttons);
      }
      // Each event is handled before the next is queued. For the pointer held on row 22, this is
      // when the page scrolls to its end; a release queued at once could cut that short.
      m.pc().run();
    }
    EXPECT_TRUE(m.pc().finished()) << c.what;
    std::string expected = c.expected != nullptr ? c.expected : "";
    // Runs only for a null `expected`, building the long block instead of spelling out 38 lines in
    // the table.
    for (int i = 2; c.expected == nullptr && i < 40; ++i)
      expected += "Line " + std::to_string(i) + "\r\n";
    EXPECT_EQ(m.read("PASTE.TXT"), expected) << c.what;
  }
}

}  // namespace
}  // namespace mirvo::output::test
