// The terminal face as a user meets it: the key test program in a
// pseudo-terminal, its output read back through libvterm. The screen shows
// what the program wrote through the BIOS, in the colours the terminal can
// show; keys arrive; the terminal is given back at the end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "terminal_vterm.h"

namespace mirvo::platform {
namespace {

using testing::PtyProgram;
using testing::VtermScreen;

const std::string kKeysProgram = std::string(MIRVO_BINARY_DIR) + "/bin/mirvo-keys";
constexpr char kHeader[] = "mirvo-keys: the code of each key";

std::vector<std::string> environmentWith(std::vector<std::string> extra) {
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
  for (std::string& variable : extra) environment.push_back(std::move(variable));
  return environment;
}

auto showing(const char* text) {
  return [text](const VtermScreen& screen) { return screen.contains(text); };
}

class TerminalFaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kKeysProgram.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << kKeysProgram;
  }
};

TEST_F(TerminalFaceTest, ShowsTheProgramAndGivesTheTerminalBack) {
  PtyProgram program({kKeysProgram}, environmentWith({"TERM=xterm-256color", "LANG=C.UTF-8"}), 30,
                     100);
  ASSERT_TRUE(program.waitFor(showing(kHeader))) << program.output();
  const VtermScreen& screen = program.screen();
  EXPECT_TRUE(screen.altScreen());
  EXPECT_FALSE(screen.cursorVisible()) << "the program hid the cursor through int 10h";
  std::string rule;
  for (int i = 0; i < 100; ++i) rule += "─";
  EXPECT_EQ(screen.rowText(2), rule);
  // The header's attribute 70h: black on light grey.
  const VTermScreenCell header = screen.cell(0, 2);
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&header.fg));
  EXPECT_EQ(header.fg.indexed.idx, 0);
  EXPECT_EQ(header.bg.indexed.idx, 7);

  program.send("\x1bOP");  // F1
  ASSERT_TRUE(program.waitFor(showing("code=-59"))) << program.output();
  program.send("\x1b[<0;21;8M");
  ASSERT_TRUE(program.waitFor(showing("mouse=20,7,1")));
  program.send("\x1b");
  ASSERT_TRUE(program.waitFor(showing("code=27")));
  program.send("\x1b");
  const int status = program.waitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(screen.altScreen());
  EXPECT_TRUE(screen.cursorVisible());
  // Mouse reports and Alt-sends-Esc are off again.
  const std::string& output = program.output();
  EXPECT_NE(output.find("\x1b[?1000l"), std::string::npos);
  EXPECT_NE(output.find("\x1b[?1036l"), std::string::npos);
}

TEST_F(TerminalFaceTest, ShowsTheColoursTheTerminalCanShow) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    bool rgb;      // the header's background as 24-bit colour
    bool reverse;  // the header in reverse video, without colours
  } cases[] = {
      {"16 colours", {"TERM=tmux-256color"}, false, false},
      {"direct colour", {"TERM=xterm-256color", "COLORTERM=truecolor"}, true, false},
      {"NO_COLOR", {"TERM=xterm-256color", "NO_COLOR=1"}, false, true},
      {"Linux console", {"TERM=linux"}, false, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.environment.push_back("LANG=C.UTF-8");
    PtyProgram program({kKeysProgram}, environmentWith(c.environment), 25, 80);
    ASSERT_TRUE(program.waitFor(showing(kHeader))) << program.output();
    const VTermScreenCell header = program.screen().cell(0, 2);
    if (c.rgb) {
      ASSERT_TRUE(VTERM_COLOR_IS_RGB(&header.bg));
      EXPECT_EQ(header.bg.rgb.red, 0xAA);
      EXPECT_EQ(header.bg.rgb.green, 0xAA);
      EXPECT_EQ(header.bg.rgb.blue, 0xAA);
    } else if (c.reverse) {
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&header.bg));
      EXPECT_TRUE(header.attrs.reverse);
    } else {
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&header.bg));
      EXPECT_EQ(header.bg.indexed.idx, 7);
    }
    program.signal(SIGTERM);
    const int status = program.waitExit();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_FALSE(program.screen().altScreen());
  }
}

TEST_F(TerminalFaceTest, WithoutUtf8ShowsAsciiAndSaysSo) {
  PtyProgram program({kKeysProgram}, environmentWith({"TERM=xterm-256color", "LANG=C"}), 25, 80);
  ASSERT_TRUE(program.waitFor(showing(kHeader))) << program.output();
  EXPECT_EQ(program.screen().rowText(2), std::string(80, '-'));
  program.signal(SIGTERM);
  program.waitExit();
  EXPECT_NE(program.output().find("not UTF-8"), std::string::npos) << program.output();
}

// A text screen never asks for the device attributes (only the first
// graphics screen does, without waiting), so no answer is left for the
// shell; an answer that comes all the same (whole, or in two reads) types
// nothing, and the keys around it arrive as typed; a lone Esc is not held.
TEST_F(TerminalFaceTest, NoFrameWaitsForTheDeviceAttributes) {
  PtyProgram program({kKeysProgram}, environmentWith({"TERM=xterm-256color", "LANG=C.UTF-8"}), 25,
                     80);
  ASSERT_TRUE(program.waitFor(showing(kHeader))) << program.output();
  EXPECT_EQ(program.output().find("\x1b[c"), std::string::npos) << "text asks nothing";
  program.send("\x1b[?62;4;22c\x1bOP");  // the answer, then F1
  ASSERT_TRUE(program.waitFor(showing("code=-59"))) << program.output();
  EXPECT_FALSE(program.screen().contains("code=99")) << "no \"c\" from the answer";
  program.send("\x1b[?6");
  program.send("2;1c\x1bOQ");  // the rest of an answer, then F2
  ASSERT_TRUE(program.waitFor(showing("code=-60"))) << program.output();
  program.send("\x1b");
  ASSERT_TRUE(program.waitFor(showing("code=27"))) << program.output();
  program.signal(SIGTERM);
  program.waitExit();
}

TEST_F(TerminalFaceTest, NeedsATerminal) {
  const std::string command = kKeysProgram + " </dev/null >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace mirvo::platform
