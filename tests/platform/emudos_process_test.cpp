// The process: PSP and environment block, version, vectors, terminate,
// keep process, load and execute, InDOS, extended error and the fault plan.
#include "platform/emudos_fixture.h"

namespace mirvo::platform {
namespace {

using DosProcess = DosFixture;

// Drives the emulated DOS as a guest program would, by loading registers for int 21h calls, then
// checks registers, guest memory and host files. The 16-bit values passed to dos() are AX:
// function in the high byte, subfunction or argument in the low byte. Settings such as version,
// exec hook and planned faults go into a DosConfig before boot() takes it, and a test that boots
// twice writes its guest data again. The tests of host configuration and host programs call those
// functions directly instead.
DosConfig programConfig() {
  DosConfig config;
  config.programPath = "/usr/bin/mirvo";
  config.commandTail = " /M=MANUAL keyword";
  config.environment = {"PATH=/bin", "MirvoPath=/data"};
  return config;
}

TEST_F(DosProcess, ThePspHoldsTheTailTheHandlesAndTheEnvironment) {
  boot(programConfig());
  const std::uint16_t psp = emudosPspSegment(pc());
  EXPECT_EQ(dos(0x5100).bx, psp);
  EXPECT_EQ(dos(0x6200).bx, psp);
  // The word is read low byte first, so the bytes in memory are CDh 20h.
  EXPECT_EQ(memory().read16(RealAddress{psp, 0}), 0x20CD);  // int 20h
  const std::string tail = " /M=MANUAL keyword";
  // The count byte leaves out the closing carriage return: the tail has 18 characters, so 80h
  // holds 18, and the loop below reads 19 bytes to include the return.
  EXPECT_EQ(memory().read8(RealAddress{psp, 0x80}), tail.size());
  std::string got;
  for (std::uint16_t i = 0; i <= tail.size(); ++i) {
    got.push_back(
        static_cast<char>(memory().read8(RealAddress{psp, static_cast<std::uint16_t>(0x81 + i)})));
  }
  EXPECT_EQ(got, tail + "\r");
  // The handle table at 18h has 20 one-byte entries. The first five are the standard handles, open
  // from the start, and FFh marks a free entry.
  for (std::uint16_t handle = 0; handle < 20; ++handle) {
    EXPECT_EQ(memory().read8(RealAddress{psp, static_cast<std::uint16_t>(0x18 + handle)}),
              handle < 5 ? handle : 0xFF);
  }
  const std::uint16_t environment = memory().read16(RealAddress{psp, 0x2C});
  // The explicit length is needed because a plain C string would stop at the first zero byte. The
  // layout is the variables with a zero after each, one more zero to end the list, a word of 1
  // counting the strings that follow, then the program's path.
  const std::string expected =
      std::string("PATH=/bin\0MirvoPath=/data\0\0\x01\0/usr/bin/mirvo\0", 42);
  std::string block;
  for (std::uint16_t i = 0; i < expected.size(); ++i) {
    block.push_back(static_cast<char>(memory().read8(RealAddress{environment, i})));
  }
  EXPECT_EQ(block, expected);
  // The default DTA is the tail area.
  const Registers dta = dos(0x2F00);
  EXPECT_EQ((RealAddress{dta.es, dta.bx}), (RealAddress{psp, 0x80}));
}

// The variable has to be set before emudosHostConfig runs, since the environment is collected in
// that call.
TEST_F(DosProcess, AHostProgramGetsTheHostEnvironmentPathAndArguments) {
  ::setenv("MIRVO_TEST_VARIABLE", "set by the test", 1);
  const char* const argv[] = {"mirvo", "/M=MANUAL", "keyword"};
  const DosConfig config = emudosHostConfig(3, argv);
  EXPECT_NE(std::find(config.environment.begin(), config.environment.end(),
                      "MIRVO_TEST_VARIABLE=set by the test"),
            config.environment.end());
  // The path names the running test binary although argv[0] is "mirvo", so it is not taken from
  // the argument list.
  EXPECT_TRUE(config.programPath.ends_with("platform_tests")) << config.programPath;
  // The tail starts after argv[0], with a space in front of each argument, as a DOS command line
  // leaves it.
  EXPECT_EQ(config.commandTail, " /M=MANUAL keyword");
  // COMSPEC is where DOS programs look for the command interpreter, and the test does not set it
  // itself.
  const bool hasInterpreter =
      std::any_of(config.environment.begin(), config.environment.end(),
                  [](const std::string& variable) { return variable.starts_with("COMSPEC="); });
  EXPECT_TRUE(hasInterpreter);
  ::unsetenv("MIRVO_TEST_VARIABLE");
  // A tail longer than the PSP holds is cut there.
  DosConfig longTail;
  // The tail area is the 128 bytes from 80h to FFh: one count byte, 126 characters and the
  // carriage return. The 300 characters are therefore cut to 126, and the return falls on the last
  // byte, 81h + 126 = FFh.
  longTail.commandTail = std::string(300, 'x');
  boot(longTail);
  EXPECT_EQ(memory().read8(RealAddress{emudosPspSegment(pc()), 0x80}), 126);
  EXPECT_EQ(memory().read8(RealAddress{emudosPspSegment(pc()), 0xFF}), '\r');
}

TEST_F(DosProcess, VersionVectorsAndTheInDosAddress) {
  DosConfig config;
  // The major version is in the high byte here, but function 30h returns it in AL and the minor in
  // AH. 0314h is version 3.20, so AL is 3 and AH is 14h, which is 20.
  config.version = 0x0314;
  boot(config);
  const Registers version = dos(0x3000);
  EXPECT_EQ(version.al(), 3);
  EXPECT_EQ(version.ah(), 0x14);
  const RealAddress handler = pc().addEntry("test handler", [](Registers&) {});
  Registers r;
  // Function 25h takes the interrupt number in AL and the handler in DS:DX; function 35h gives it
  // back in ES:BX. The check in between reads the vector directly, so the two calls cannot merely
  // agree with each other.
  r.ax = 0x2566;
  r.ds = handler.segment;
  r.dx = handler.offset;
  dos(r);
  EXPECT_EQ(pc().vector(0x66), handler);
  const Registers got = dos(0x3566);
  EXPECT_EQ((RealAddress{got.es, got.bx}), handler);
  const Registers inDos = dos(0x3400);
  EXPECT_EQ((RealAddress{inDos.es, inDos.bx}), (RealAddress{kDosDataSegment, kInDosOffset}));
}

TEST_F(DosProcess, InDosIsRaisedDuringEachCall) {
  DosConfig config;
  // Starting at -1 tells a hook that never ran from one that read a zero flag.
  int seen = -1;
  int criticalFlag = -1;
  // The hook runs while the execute call is still in progress, which makes it the place to sample
  // the flag. Once the call has returned, the flag is back at 0.
  config.exec = [&](Pc& machine, const DosExecRequest&, std::uint8_t&) {
    seen = machine.memory().read8(RealAddress{kDosDataSegment, kInDosOffset});
    criticalFlag = machine.memory().read8(RealAddress{kDosDataSegment, kCriticalErrorFlagOffset});
    return DosError::none;
  };
  boot(config);
  const RealAddress program = putString("/bin/sh");
  Registers r;
  r.ax = 0x4B00;
  r.ds = program.segment;
  r.dx = program.offset;
  r.es = scratch(0x100).segment;
  r.bx = scratch(0x100).offset;
  dos(r);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(criticalFlag, 0);
  EXPECT_EQ(memory().read8(RealAddress{kDosDataSegment, kInDosOffset}), 0);
}

TEST_F(DosProcess, LoadAndExecuteGoesThroughTheHookOrFailsAsConfigured) {
  // The file is created as "Shell" but asked for as "SHELL". The recorded program path has the
  // host's spelling, which shows the lookup ignoring case.
  writeFile("Shell", "");
  DosConfig config;
  // No exec hook is set for this first boot, so the call ends with this error, but the attempt is
  // still recorded.
  config.execError = DosError::insufficientMemory;
  boot(config);
  // The parameter block: environment 0, then the far pointer to the tail.
  const RealAddress tail = scratch(0x200);
  // The count of 7 covers " /C dir" only; the eighth byte copied is the carriage return, which
  // must not turn up in the recorded tail.
  memory().write8(tail, 7);
  memory().copyIn(tail.linear().plus(1),
                  std::span(reinterpret_cast<const std::uint8_t*>(" /C dir\r"), 8));
  const RealAddress block = scratch(0x100);
  memory().write16(block, 0);
  memory().write32(block.linear().plus(2), tail.packed());
  Registers r;
  r.ax = 0x4B00;
  const RealAddress program = putString("SHELL");
  r.ds = program.segment;
  r.dx = program.offset;
  r.es = block.segment;
  r.bx = block.offset;
  const Registers failed = dos(r);
  EXPECT_TRUE(failed.carry());
  EXPECT_EQ(failed.ax, 8);
  ASSERT_EQ(emudosExecCalls(pc()).size(), 1u);
  EXPECT_EQ(emudosExecCalls(pc())[0].program, path("Shell"));
  EXPECT_EQ(emudosExecCalls(pc())[0].commandTail, " /C dir");

  // execError is still set in this configuration, so the success below also shows that a hook
  // takes precedence over it.
  config.exec = [](Pc&, const DosExecRequest&, std::uint8_t& exitCode) {
    exitCode = 3;
    return DosError::none;
  };
  // After the second boot the tail, the block and the name are written again. The registers in r
  // are reused, so the strings must land at the same addresses as before.
  boot(config);
  memory().write8(tail, 0);
  memory().write16(block, 0);
  memory().write32(block.linear().plus(2), tail.packed());
  putString("SHELL");
  EXPECT_FALSE(dos(r).carry());
  // Function 4Dh puts the exit code in AL and the way the program ended in AH, where 0 means a
  // normal end.
  EXPECT_EQ(dos(0x4D00).ax, 3);
}

TEST(DosHostCommand, InterpreterTailsBecomeShellCommandLines) {
  using Command = std::vector<std::string>;
  // Text after a /C switch, in either case and even directly behind /E:n, becomes one argument to
  // "-c" with its inner spaces kept. Without /C the tail is split at blanks into separate
  // arguments.
  const struct {
    const char* tail;
    Command command;
  } cases[] = {
      {"/E:1024/cdir /w", {"/bin/sh", "-c", "dir /w"}},
      {" /C ls -l", {"/bin/sh", "-c", "ls -l"}},
      {"/e:512 /c echo a  b", {"/bin/sh", "-c", "echo a  b"}},
      {"", {"/bin/sh"}},
      {" one  two\tthree", {"/bin/sh", "one", "two", "three"}},
      {"/E:1024", {"/bin/sh", "/E:1024"}},  // no command: plain arguments
  };
  for (const auto& c : cases) {
    EXPECT_EQ(emudosHostCommand(DosExecRequest{"/bin/sh", c.tail, ""}), c.command) << c.tail;
  }
}

TEST_F(DosProcess, HostProgramsRunInTheCurrentDirectoryAndReportTheirExitCode) {
  std::filesystem::create_directory(directory() / "work");
  boot();
  std::uint8_t exitCode = 0;
  // The relative name out.txt is what proves the directory: the file can appear under work only if
  // the shell was started there.
  const DosExecRequest command{"/bin/sh", "/E:1024/c echo ran > out.txt; exit 3", path("work")};
  EXPECT_EQ(emudosRunHostProgram(command, exitCode), DosError::none);
  EXPECT_EQ(exitCode, 3);
  EXPECT_EQ(readFile("work/out.txt"), "ran\n");
  // A program that cannot be started is reported as a DOS error, not as an exit code.
  EXPECT_EQ(emudosRunHostProgram(DosExecRequest{path("no-such-program"), "", ""}, exitCode),
            DosError::fileNotFound);
}

TEST_F(DosProcess, TerminateEndsTheProgramAndRestoresTheBreakVector) {
  boot();
  const RealAddress original = pc().vector(0x23);
  const RealAddress mine = pc().addEntry("program's Ctrl-C", [](Registers&) {});
  // Function 4Ch does not return to the lambda. Its AL, 7, becomes the result of runProgram; 99
  // would mean that the program had carried on.
  const int code = pc().runProgram([&] {
    pc().setVector(0x23, mine);
    dos(0x4C07);
    return 99;  // not reached
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(pc().vector(0x23), original);
  // Terminating leaves the DOS call without a normal return, so the InDOS flag has to be lowered
  // on this path too.
  EXPECT_EQ(memory().read8(RealAddress{kDosDataSegment, kInDosOffset}), 0);
}

TEST_F(DosProcess, KeepProcessShrinksTheBlockAndRecordsIt) {
  boot();
  const std::uint16_t psp = emudosPspSegment(pc());
  const int code = pc().runProgram([&] {
    Registers r;
    r.ax = 0x3100;
    // DX is the size to keep in paragraphs of 16 bytes: 40h is 1024 bytes. The exit code is AL, 0
    // here.
    r.dx = 0x40;
    dos(r);
    return 99;
  });
  EXPECT_EQ(code, 0);
  const auto kept = emudosKeptProcess(pc());
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->psp, psp);
  EXPECT_EQ(kept->paragraphs, 0x40);
  // The memory block's header is the paragraph just below the PSP, with the block's size at offset
  // 3. Shrinking changes that size, and the arena check after it confirms that the chain of blocks
  // still holds together.
  EXPECT_EQ(memory().read16(RealAddress{static_cast<std::uint16_t>(psp - 1), 3}), 0x40);
  EXPECT_EQ(emudosCheckArena(pc()), DosError::none);
}

TEST_F(DosProcess, FailuresAreKeptForGetExtendedErrorAndCanBeSetBack) {
  boot();
  const Registers failed = dos(0x3D00, putString("missing.file"));
  EXPECT_TRUE(failed.carry());
  EXPECT_EQ(failed.ax, 2);
  Registers r = dos(0x5900);
  EXPECT_EQ(r.ax, 2);
  EXPECT_EQ(r.bh(), 8);  // class: not found
  // Set Extended Error puts a saved record back.
  const RealAddress record = scratch(0x300);
  // The record begins with the values for AX, BX and CX. 0304h comes back as class 3 in BH and
  // action 4 in BL, and 0200h as locus 2 in CH.
  memory().write16(record, 5);
  memory().write16(record.linear().plus(2), 0x0304);
  memory().write16(record.linear().plus(4), 0x0200);
  r = Registers{};
  r.ax = 0x5D0A;
  r.ds = record.segment;
  r.dx = record.offset;
  dos(r);
  r = dos(0x5900);
  EXPECT_EQ(r.ax, 5);
  EXPECT_EQ(r.bh(), 3);
  EXPECT_EQ(r.bl(), 4);
  EXPECT_EQ(r.ch(), 2);
}

TEST_F(DosProcess, TheFaultPlanFailsTheNthCallOnceOrFromThenOn) {
  writeFile("f.txt", "x");
  const struct {
    bool persistent;
    std::vector<bool> failures;  // of calls 1 to 4
  } cases[] = {
      {false, {false, true, false, false}},
      {true, {false, true, true, true}},
  };
  for (const auto& c : cases) {
    DosConfig config;
    // "after" counts the calls let through first, so with 1 the second open fails. Without
    // "persistent" the third succeeds again.
    config.faults.push_back(DosFault{
        .function = 0x3D, .after = 1, .persistent = c.persistent, .error = DosError::accessDenied});
    boot(config);
    const RealAddress name = putString("f.txt");
    for (std::size_t call = 0; call < c.failures.size(); ++call) {
      const Registers r = dos(0x3D00, name);
      EXPECT_EQ(r.carry(), c.failures[call])
          << "call " << call + 1 << " persistent " << c.persistent;
      if (r.carry()) {
        EXPECT_EQ(r.ax, 5);
      } else {
        // Closing the handle of a successful open keeps handles from piling up over the calls.
        dos(0x3E00, {}, r.ax);
      }
    }
    // Other functions are not touched.
    EXPECT_FALSE(dos(0x3C00, putString("g.txt")).carry());
  }
  // Faults may join the plan while the PC runs; they count from then on.
  emudosAddFault(pc(), DosFault{.function = 0x41, .after = 0, .error = DosError::writeProtected});
  // With "after" at 0 the very next delete is refused and has to leave the file alone. The fault
  // is then used up, so the same call succeeds the second time.
  const RealAddress name = putString("f.txt");
  const Registers refused = dos(0x4100, name);
  EXPECT_TRUE(refused.carry());
  EXPECT_EQ(refused.ax, 19);
  EXPECT_TRUE(exists("f.txt"));
  EXPECT_FALSE(dos(0x4100, name).carry());
  EXPECT_FALSE(exists("f.txt"));
}

}  // namespace
}  // namespace mirvo::platform
