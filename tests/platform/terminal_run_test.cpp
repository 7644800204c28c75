// The host entry point: the program runs as a DOS process on a PC of the
// terminal's size, its exit code is the process's, and a PC fault ends it
// with the message on stderr and status 70, the terminal given back.
#include "platform/host/terminal_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/machine/bios_data.h"
#include "platform/machine/pc.h"
#include "terminal_vterm.h"

namespace mirvo::platform {
namespace {

using testing::PtyProgram;

// Both constructors' environment type is a list of "NAME=value" strings; here the program under
// test inherits the test's own environment with these two set over it.
const std::vector<std::string> kTerminal = {"TERM=xterm-256color", "LANG=C.UTF-8"};

// A timeout gives -1 from waitExit, whose low bits are not those of a normal exit, so a hang and a
// death by signal both fail here and return -1.
int exitCode(PtyProgram& program) {
  const int status = program.waitExit();
  EXPECT_TRUE(WIFEXITED(status)) << status << "\n" << program.output();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 31 by 97 is no standard text mode, so a fixed 25 by 80 cannot pass. The BIOS byte holds the last
// row's number, 30, hence the + 1.
TEST(RunOnTerminal, RunsTheProgramOnAPcOfTheTerminalsSize) {
  PtyProgram program(
      [] {
        char name[] = "probe";
        char* argv[] = {name, nullptr};
        return runOnTerminal(1, argv, [] {
          const PcMemory& memory = pc().memory();
          const int columns = memory.read16(bios::at(bios::kVideoColumns));
          const int rows = memory.read8(bios::at(bios::kVideoRowsMinusOne)) + 1;
          return columns == 97 && rows == 31 ? 42 : 1;
        });
      },
      kTerminal, 31, 97);
  EXPECT_EQ(exitCode(program), 42);
  // Read the screen only after exitCode: waitExit has by then fed it the last bytes the program
  // wrote.
  EXPECT_FALSE(program.screen().altScreen());
  EXPECT_TRUE(program.screen().cursorVisible());
}

TEST(RunOnTerminal, TheArgumentsBecomeTheCommandTail) {
  PtyProgram program(
      [] {
        char name[] = "probe", first[] = "/m=manual", second[] = "two words";
        char* argv[] = {name, first, second, nullptr};
        return runOnTerminal(3, argv, [] {
          Registers r;
          r.ax = 0x5100;  // get the PSP
          pcInt(0x21, r);
          const PcMemory& memory = pc().memory();
          // BX holds the PSP's segment; the tail's length is at offset 80h and its text starts at
          // 81h. The expected tail has 22 characters, read from 81h to 96h.
          const int length = memory.read8(RealAddress{r.bx, 0x80});
          std::string tail;
          for (int i = 0; i < length; ++i) {
            tail += static_cast<char>(
                memory.read8(RealAddress{r.bx, static_cast<std::uint16_t>(0x81 + i)}));
          }
          return tail == " /m=manual \"two words\"" ? 0 : 1;
        });
      },
      kTerminal, 25, 80);
  EXPECT_EQ(exitCode(program), 0);
}

TEST(RunOnTerminal, DosTerminateEndsTheProgramWithItsCode) {
  PtyProgram program(
      [] {
        char name[] = "probe";
        char* argv[] = {name, nullptr};
        return runOnTerminal(1, argv, [] {
          Registers r;
          // AH 4Ch ends the process with the code in AL, here 7. The return 1 below is reached
          // only if the interrupt comes back, and then the test fails.
          r.ax = 0x4C07;
          pcInt(0x21, r);
          return 1;
        });
      },
      kTerminal, 25, 80);
  EXPECT_EQ(exitCode(program), 7);
}

TEST(RunOnTerminal, ExitFromInsideTheProgramGivesTheTerminalBack) {
  PtyProgram program(
      [] {
        char name[] = "probe";
        char* argv[] = {name, nullptr};
        // std::exit does not unwind the stack, so destructors of locals in the callers do not run;
        // the terminal must be restored some other way.
        return runOnTerminal(1, argv, []() -> int { std::exit(5); });
      },
      kTerminal, 25, 80);
  EXPECT_EQ(exitCode(program), 5);
  EXPECT_FALSE(program.screen().altScreen());
  EXPECT_TRUE(program.screen().cursorVisible());
}

TEST(RunOnTerminal, APcFaultGivesTheTerminalBackAndSaysWhy) {
  PtyProgram program(
      [] {
        char name[] = "/usr/bin/probe";
        char* argv[] = {name, nullptr};
        return runOnTerminal(1, argv, []() -> int { pc().fault("the video card caught fire"); });
      },
      kTerminal, 25, 80);
  EXPECT_EQ(exitCode(program), kExitPcFault);
  EXPECT_FALSE(program.screen().altScreen());
  EXPECT_TRUE(program.screen().cursorVisible());
  // The pty carries stderr as well as stdout, so the message shows on the emulated screen. It must
  // fit on one row, since contains does not join rows.
  EXPECT_TRUE(program.screen().contains("probe: the video card caught fire")) << program.output();
}

}  // namespace
}  // namespace mirvo::platform
