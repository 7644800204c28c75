// Command pages: which entries run, in which form, what a failure does,
// the resident pop-up, the video mode put back, and a face that cannot
// hand the terminal over. The user agrees in the box that asks first
// (command_consent_test.cpp tests the box).
#include "output/command_pages.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/output_fixture.h"
#include "platform/machine/registers.h"

namespace mirvo::output::test {
namespace {

struct Run {
  std::string tail;
  std::uint16_t cursor = 0;  // row high, column low, when it started
};

// The machine records each start; `fail` makes the start numbered
// `failAt` (from 0) fail with that error.
struct Recorder {
  std::vector<Run> runs;
  int failAt = -1;
  platform::DosError error = platform::DosError::insufficientMemory;
  std::uint8_t switchMode = 0;  // a mode the first command switches to
};

ViewerMachine::Shape shape(Recorder& recorder, const char* comspec) {
  return [&recorder, comspec](platform::HeadlessOptions& h) {
    if (comspec != nullptr) h.dosConfig.environment = {std::string("COMSPEC=") + comspec};
    h.dosConfig.exec = [&recorder](platform::Pc& pc, const platform::DosExecRequest& request,
                                   std::uint8_t& exitCode) {
      exitCode = 1;  // a command's own exit code is not looked at
      std::uint16_t shape = 0;
      std::uint16_t position = 0;
      ui::vidGetCursor(&shape, &position);
      recorder.runs.push_back(Run{request.commandTail, position});
      if (recorder.switchMode != 0 && recorder.runs.size() == 1) {
        platform::Registers r;
        r.ax = recorder.switchMode;
        pc.interrupt(0x10, r);
      }
      if (static_cast<int>(recorder.runs.size()) - 1 == recorder.failAt) return recorder.error;
      return platform::DosError::none;
    };
  };
}

std::string commandPage(const std::string& settings) {
  return "@page Home\n@as home\nThe home page.\n@page Cannot\n@as cannot-show\nNo.\n"
         "@page Run\n@command\n" +
         settings;
}

// Runs the page with the user choosing Run in the box that asks first.
std::int16_t runAgreeing(ViewerMachine& m) {
  m.pc().wait(kConsentSettleMs);
  m.pc().key("r");
  return runCommandPage();
}

std::vector<std::string> tails(const Recorder& r) {
  std::vector<std::string> t;
  for (const Run& run : r.runs) t.push_back(run.tail);
  return t;
}

// What the POSIX shell's pause runs: a key, not a line.
const char kPosixPause[] =
    "printf 'Press any key to continue . . . ';s=$(stty -g);stty raw -echo;"
    "dd bs=8 count=1 >/dev/null 2>&1;stty $s;echo";

// The output of `command` run by /bin/sh, with `input` through a pipe that
// stays open a second longer (so a wait for a whole line shows as a timeout,
// status 124), and the shell's exit status.
std::string shellOutput(const std::string& command, const std::string& input = "") {
  const std::string script = (std::filesystem::temp_directory_path() /
                              ("mirvo-command-" + std::to_string(::getpid()) + ".sh"))
                                 .string();
  std::ofstream(script) << command << "\n";
  const std::string line = input.empty()
                               ? "sh " + script + " </dev/null 2>/dev/null; echo \" status=$?\""
                               : "(printf '" + input + "'; sleep 1) | timeout 0.8 sh " + script +
                                     " 2>/dev/null; echo \" status=$?\"";
  std::string text;
  if (std::FILE* pipe = ::popen(line.c_str(), "r"); pipe != nullptr) {
    char buffer[256];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    ::pclose(pipe);
  }
  std::filesystem::remove(script);
  return text;
}

// Run by a shell, mode Q silences the whole line, and mode P's pause ends
// on one key without Enter.
TEST(CommandPagesTest, QuietSilencesTheWholeLineAndPauseTakesAnyKey) {
  Recorder recorder;
  ViewerMachine m(commandPage("@pageset _rA = Qecho A; echo B\n@pageset _rB = Pecho C\n"),
                  {.shape = shape(recorder, "/bin/sh")});
  ASSERT_EQ(m.startLoaded(2), 0);
  setCommandsAvailable(true);
  EXPECT_EQ(runAgreeing(m), cmdBacktrack);
  const std::vector<std::string> ran = tails(recorder);
  ASSERT_EQ(ran.size(), 3u);
  const auto command = [](const std::string& tail) { return tail.substr(tail.find("/c") + 2); };
  EXPECT_EQ(shellOutput(command(ran[0])), " status=0\n");
  EXPECT_EQ(shellOutput(command(ran[1])), "C\n status=0\n");
  // Without a terminal stty fails (status 1); waiting for Enter would time out.
  const std::string paused = shellOutput(command(ran[2]), "x");
  // The key ends the prompt's line, so what the shell writes next starts on its own.
  EXPECT_TRUE(paused.starts_with("Press any key to continue . . . \n")) << paused;
  EXPECT_EQ(paused.find("status=124"), std::string::npos) << paused;
}

TEST(CommandPagesTest, EntriesRunInTheirModes) {
  using Tails = std::vector<std::string>;
  const struct {
    const char* what;
    const char* comspec;
    std::string settings;
    Tails tails;
    std::int16_t result;
  } cases[] = {
      {"no entries", "/bin/sh", "", {}, cmdBacktrack},
      {"N runs the command",
       "/bin/sh",
       "@pageset _rA = Nls -l\n",
       {"/E:1024/cls -l"},
       cmdBacktrack},
      {"A, B and C in order",
       "/bin/sh",
       "@pageset _rA = Nfirst\n@pageset _rB = Nsecond\n@pageset _rC = Nthird\n",
       {"/E:1024/cfirst", "/E:1024/csecond", "/E:1024/cthird"},
       cmdBacktrack},
      {"A and C without B",
       "/bin/sh",
       "@pageset _rA = Nfirst\n@pageset _rC = Nthird\n",
       {"/E:1024/cfirst"},
       cmdBacktrack},
      {"an unknown mode runs nothing",
       "/bin/sh",
       "@pageset _rA = Xnothing\n@pageset _rB = Nnext\n",
       {"/E:1024/cnext"},
       cmdBacktrack},
      {"C, P and Q through DOS",
       "C:/DOS/COMMAND.COM",
       "@pageset _rA = Cdir\n@pageset _rB = Ptype x\n@pageset _rC = Qdel y\n",
       {"/E:1024/ccls", "/E:1024/cdir", "/E:1024/ctype x", "/E:1024/cpause", "/E:1024/cdel y >NUL"},
       cmdBacktrack},
      {"C, P and Q through a POSIX shell",
       "/bin/sh",
       "@pageset _rA = Cls\n@pageset _rB = Pcat x\n@pageset _rC = Qrm y\n",
       {"/E:1024/cprintf '\\033[H\\033[2J'", "/E:1024/cls", "/E:1024/ccat x",
        std::string("/E:1024/c") + kPosixPause, "/E:1024/c{ rm y\n} >/dev/null"},
       cmdBacktrack},
      {"no COMSPEC", nullptr, "@pageset _rA = Nls\n", {}, pgCannotShow},
      {"a line too long for DOS",
       "/bin/sh",
       "@pageset _rA = N" + std::string(118, 'x') + "\n",
       {},
       pgCannotShow},
      {"the longest line DOS takes",
       "/bin/sh",
       "@pageset _rA = N" + std::string(117, 'x') + "\n",
       {"/E:1024/c" + std::string(117, 'x')},
       cmdBacktrack},
      {"a row that is not hexadecimal", "/bin/sh", "@pageset _rA = AzZdir\n", {}, pgCannotShow},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    ViewerMachine m(commandPage(c.settings), {.shape = shape(recorder, c.comspec)});
    ASSERT_EQ(m.startLoaded(2), 0) << c.what;
    setCommandsAvailable(true);
    EXPECT_EQ(runAgreeing(m), c.result) << c.what;
    EXPECT_EQ(tails(recorder), c.tails) << c.what;
  }
}

TEST(CommandPagesTest, ModeAPutsTheCursorOnItsRow) {
  Recorder recorder;
  ViewerMachine m(commandPage("@pageset _rA = A0Adir\n"), {.shape = shape(recorder, "/bin/sh")});
  ASSERT_EQ(m.startLoaded(2), 0);
  setCommandsAvailable(true);
  EXPECT_EQ(runAgreeing(m), cmdBacktrack);
  ASSERT_EQ(recorder.runs.size(), 1u);
  EXPECT_EQ(recorder.runs[0].tail, "/E:1024/cdir");
  EXPECT_EQ(recorder.runs[0].cursor, 10 << 8);
}

TEST(CommandPagesTest, AFailedStartSkipsTheRest) {
  const struct {
    const char* what;
    std::string settings;
    int failAt;
    std::size_t runs;
  } cases[] = {
      {"the first of three", "@pageset _rA = Na\n@pageset _rB = Nb\n@pageset _rC = Nc\n", 0, 1},
      {"the second of three", "@pageset _rA = Na\n@pageset _rB = Nb\n@pageset _rC = Nc\n", 1, 2},
      {"the clear before a command", "@pageset _rA = Ca\n@pageset _rB = Nb\n", 0, 2},
      {"the wait after a command", "@pageset _rA = Pa\n@pageset _rB = Nb\n", 1, 2},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    recorder.failAt = c.failAt;
    ViewerMachine m(commandPage(c.settings), {.shape = shape(recorder, "/bin/sh")});
    ASSERT_EQ(m.startLoaded(2), 0) << c.what;
    setCommandsAvailable(true);
    EXPECT_EQ(runAgreeing(m), pgCannotShow) << c.what;
    EXPECT_EQ(recorder.runs.size(), c.runs) << c.what;
  }
}

TEST(CommandPagesTest, NeverInThePopUpNorOnAnOrdinaryPage) {
  Recorder recorder;
  ViewerMachine m(commandPage("@pageset _rA = Nls\n"), {.shape = shape(recorder, "/bin/sh")});
  ASSERT_EQ(m.startLoaded(2), 0);
  setCommandsAvailable(true);
  context::session().viewerFlags |= config::kViewerResident;
  EXPECT_EQ(runCommandPage(), pgCannotShow);
  context::session().viewerFlags &= static_cast<std::uint8_t>(~config::kViewerResident);
  ASSERT_EQ(m.load(0), 0);
  EXPECT_EQ(runCommandPage(), pgCannotShow);
  EXPECT_TRUE(recorder.runs.empty());
}

TEST(CommandPagesTest, TextModeComesBack) {
  Recorder recorder;
  recorder.switchMode = 0x12;  // VGA graphics
  ViewerMachine m(commandPage("@pageset _rA = Nshow\n"), {.shape = shape(recorder, "/bin/sh")});
  ASSERT_EQ(m.startLoaded(2), 0);
  setCommandsAvailable(true);
  EXPECT_EQ(runAgreeing(m), cmdBacktrack);
  ui::vidDetect();
  EXPECT_EQ(ui::vidMode(), 3);
  EXPECT_EQ(ui::vidRows(), 25);
  EXPECT_EQ(ui::vidColumns(), 80);
}

TEST(CommandPagesTest, UnavailableFaceSaysSo) {
  Recorder recorder;
  ViewerMachine m(commandPage("@pageset _rA = Nls\n"), {.shape = shape(recorder, "/bin/sh")});
  ASSERT_EQ(m.startLoaded(2), 0);
  setCommandsAvailable(false);
  std::int16_t result = 0;
  m.pc().start([&result] { result = runCommandPage(); });
  EXPECT_NE(m.screen().find("Running DOS commands is not available on this terminal yet."),
            std::string::npos);
  m.keys({"enter"});
  EXPECT_TRUE(m.pc().finished());
  EXPECT_EQ(result, cmdBacktrack);
  EXPECT_TRUE(recorder.runs.empty());
}

}  // namespace
}  // namespace mirvo::output::test
