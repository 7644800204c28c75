// The start-up message table, the usage text and the program name.
#include "startup/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "mirvo_version.h"
#include "platform/host/headless_pc.h"
#include "ui/screen.h"

namespace mirvo::startup {
namespace {

// Two rows share a text on purpose: code 1 with an empty name has no file to report, so it must
// give the same text as code 2, whatever name code 2 gets. Code 9 has no text of its own and falls
// through to the numbered internal error.
TEST(StartupMessages, MapsEachCodeToItsText) {
  struct Case {
    int code;
    const char* name;
    const char* text;
  } cases[] = {
      {1, "NOSUCH", "File 'NOSUCH' not found or not a hypertext file."},
      {1, "",
       "No hypertext files found.\r\nUse export MIRVOPATH=/path/to/databases to ensure files are "
       "found."},
      {2, "x",
       "No hypertext files found.\r\nUse export MIRVOPATH=/path/to/databases to ensure files are "
       "found."},
      {3, "a.qdb", "File error in 'a.qdb'."},
      {5, "a.qdb", "File error in 'a.qdb'."},
      {4, "", "Not enough memory.\r\n"},
      {9, "", "Viewer internal error #9"},
  };
  for (const Case& test : cases) {
    char text[129];
    startupMessage(test.code, test.name, text, sizeof text);
    EXPECT_STREQ(text, test.text) << "code " << test.code;
  }
}

// A window shorter than the viewer's 8 rows is said plainly, with the size
// needed: the terminal's own size, or the configured window.
TEST(StartupMessages, ATooSmallTerminalSaysTheSizeNeeded) {
  // Code 10 picks its wording from the detected screen height. With 5 rows the terminal itself is
  // below 8 and its size is quoted; with 25 rows the terminal is tall enough, so the text points
  // to the configured window.
  const struct {
    std::uint16_t rows;
    const char* text;
  } cases[] = {
      {5, "The terminal is too small: the viewer needs at least 8 rows, this one has 5."},
      {25, "The viewer window is too small: it needs at least 8 rows (see window= in MIRVO.INI)."},
  };
  for (const auto& c : cases) {
    platform::HeadlessPc machine(
        {.rows = c.rows, .keyboard = false, .timer = false, .mouse = false, .dos = false});
    // The machine must exist before this pair runs, so that detection reads the row count of the
    // current case.
    ui::vidReset();
    ui::vidDetect();
    char text[129];
    startupMessage(10, "", text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.rows;
  }
  ui::vidReset();
}

TEST(StartupMessages, LongNamesAreDroppedRatherThanCut) {
  // The formatter never cuts an argument: one that does not fit ends the text.
  const std::string name(200, 'n');
  char text[129];
  // The 200-character name cannot fit in 129 bytes, so the text stops just before it, without even
  // the closing quote.
  startupMessage(1, name.c_str(), text, sizeof text);
  EXPECT_STREQ(text, "File '");
}

TEST(StartupMessages, UsageTextHasTheBannerTheNameAndEveryLine) {
  // Sets shared state that usageText reads, so it has to come first.
  setProgramNameFromPath("/usr/local/bin/mirvo");
  char text[1400];
  usageText("Unknown or invalid command option.\r\n", text, sizeof text);
  const std::string usage = text;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(usage.rfind("Unknown or invalid command option.\r\n\r\nHypertext Viewer Version " +
                            std::string(kVersion) + "\r\n",
                        0),
            0u);
  EXPECT_NE(usage.find("\r\n\r\nmirvo [lookup] [/M=file[.qdb]] [/B] [/H] [/I[swap]]"),
            std::string::npos);
  EXPECT_NE(usage.find("    /Q   (Quiet) Don't display logo; minimize messages.\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(usage.substr(usage.size() - 4), "\r\n\r\n");
}

TEST(StartupMessages, ProgramNameIsTheBaseNameCutToEight) {
  setProgramNameFromPath("/opt/x/averylongname.exe");
  EXPECT_STREQ(programName(), "averylon");
  // The shorter name must fully replace the longer one; a leftover tail would read "mirvolon".
  setProgramNameFromPath("/usr/bin/mirvo");
  EXPECT_STREQ(programName(), "mirvo");
}

}  // namespace
}  // namespace mirvo::startup
