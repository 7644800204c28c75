// The resident kernel on a headless PC: installed through the start-up code
// and Keep Process, then driven as an application would drive it: hot keys
// through int 09h, pop-ups at the next tick when nothing is busy, requests
// lapsing, the idle call at a DOS prompt, the programming interface, and
// uninstalling from a second copy.
#include "installed_fixture.h"

namespace mirvo::resident::test {
namespace {

using platform::RealAddress;
using platform::Registers;

TEST_F(ResidentKernel, InstallHooksTheSevenVectorsKeepsTheProgramAndReports) {
  ASSERT_EQ(install(), 0);
  for (int i = 0; i < kHookedCount; ++i) {
    SCOPED_TRACE(static_cast<int>(kHooked[i]));
    EXPECT_TRUE(pc().entryName(pc().vector(kHooked[i])).starts_with("resident"));
    EXPECT_EQ(previousVector(kHooked[i]), before[i]);
  }
  const auto kept = platform::emudosKeptProcess(pc());
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->exitCode, 0);
  EXPECT_EQ(kept->paragraphs, startupProgramParagraphs());
  // report() closes the error file before reading it, so it is called once and the text kept.
  const std::string text = report();
  // A kilobyte has 64 paragraphs. The program and the page buffer are rounded down separately: the
  // buffer's 250 paragraphs count as 3 KB, and adding the paragraphs before dividing could give
  // one more.
  const std::string kilobytes = std::to_string(kept->paragraphs / 64 + (4000 + 15) / 16 / 64);
  EXPECT_NE(text.find("\xB3 RAM-resident hypertext viewer is now active.\xB3\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Using " + kilobytes + "K memory, 0K other swapping storage.\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Initial hypertext manual: help.qdb\r\n\r\n"), std::string::npos);
  EXPECT_NE(text.find("Use <Alt>+<H> or <Alt>+<L> to pop up.\r\n"), std::string::npos);
  EXPECT_NE(text.find("Use mirvo /U to remove from memory.\r\n"), std::string::npos);
  EXPECT_EQ(platform::emudosCheckArena(pc()), platform::DosError::none);
}

TEST_F(ResidentKernel, TheReportNamesOnlyTheKeysInUse) {
  // The lookup key is switched off by 0; the report then has to drop the word "or" as well as the
  // key.
  installOptions.lookup = 0;
  ASSERT_EQ(install(), 0);
  const std::string text = report();
  EXPECT_NE(text.find("Use <Alt>+<H> to pop up.\r\n"), std::string::npos);
  EXPECT_EQ(text.find(" or "), std::string::npos);
}

TEST_F(ResidentKernel, QuietInstallWritesNothing) {
  installOptions.quiet = true;
  ASSERT_EQ(install(), 0);
  EXPECT_EQ(report(), "");
}

TEST_F(ResidentKernel, HotKeysPopUpAtTheNextTickAndNeverReachTheApplication) {
  // A hot key is a shift state and a scan code: 0823h is Alt (08h) with H (23h). Shift held as
  // well still matches, Ctrl held as well does not.
  const struct {
    const char* key;
    int request;  // -1: the application gets the key
  } cases[] = {
      {"alt+h", 0}, {"shift+alt+h", 0}, {"alt+l", 1}, {"ctrl+alt+h", -1}, {"ctrl+h", -1}, {"h", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // SetUp runs once per test, not per case, so the loop empties the log and the module state
    // itself before installing again.
    log = PopUpLog{};
    residentReset();
    popUpLog = &log;
    ASSERT_EQ(install(), 0);
    machine().key(c.key);
    // A timer tick comes about every 55 ms, so 200 ms leave room for the pop-up to open before x
    // arrives.
    machine().wait(200);
    machine().key("x");
    machine().key("a");
    machine().key("q");
    const std::string typed = runApplication();
    if (c.request < 0) {
      EXPECT_TRUE(log.requests.empty());
      // Only the end is compared, because the key under test may itself have given the application
      // a character: plain h makes it "hxa".
      EXPECT_EQ(typed.substr(typed.size() - 2), "xa");
    } else {
      ASSERT_EQ(log.requests.size(), 1u);
      EXPECT_EQ(log.requests[0], c.request);
      EXPECT_EQ(log.keys, "x");  // the pop-up read it
      EXPECT_EQ(typed, "a");
    }
  }
}

TEST_F(ResidentKernel, BusyConditionsDeferThePopUpUntilTheRequestLapses) {
  // 18 ticks are about 990 ms, so a request outlives 300 ms of InDOS but not 1500.
  const struct {
    const char* label;
    std::uint64_t busyMs;
    bool popsUp;
  } cases[] = {
      {"inside DOS a moment", 300, true},
      {"inside DOS longer than 18 ticks", 1500, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    log = PopUpLog{};
    residentReset();
    popUpLog = &log;
    ASSERT_EQ(install(), 0);
    // 'b' makes the application raise InDOS before the hot key arrives, and 'f' clears it after
    // the wait.
    machine().key("b");
    machine().key("alt+h");
    machine().wait(c.busyMs);
    machine().key("f");
    // Time for a few ticks with DOS free again: a request still alive pops up now and takes the x,
    // a lapsed one leaves x to the application.
    machine().wait(300);
    machine().key("x");
    machine().key("q");
    const std::string typed = runApplication();
    EXPECT_EQ(log.requests.size(), c.popsUp ? 1u : 0u);
    EXPECT_EQ(typed, c.popsUp ? "" : "x");
  }
}

TEST_F(ResidentKernel, APopUpWaitsForADiskWriteToFinish) {
  const struct {
    const char* label;
    std::uint64_t writeMs;
    bool popsUp;
  } cases[] = {
      {"a short write", 300, true},
      {"a write longer than about a second", 1500, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    log = PopUpLog{};
    residentReset();
    popUpLog = &log;
    bool writing = false;
    bool poppedUpDuringWrite = false;
    const std::uint64_t writeMs = c.writeMs;
    ASSERT_EQ(install([&] {
                // The slow disk is set before the kernel is installed, so it is the handler the
                // kernel finds. Set afterwards, it would replace whatever the kernel had put on
                // int 13h.
                pc().setVector(0x13, pc().addEntry("slow disk", [&, writeMs](Registers&) {
                  writing = true;
                  const std::uint64_t end = pc().nowMs() + writeMs;
                  while (pc().nowMs() < end) {
                    // idle() lets the timer run during the write. A log that grows across this
                    // call means that a pop-up broke into the write.
                    const std::size_t before = log.requests.size();
                    pc().idle();
                    if (log.requests.size() != before) poppedUpDuringWrite = true;
                  }
                  writing = false;
                }));
              }),
              0);
    // No wait between the two keys, so the write begins while the request is still pending.
    machine().key("alt+h");
    machine().key("d");
    machine().wait(c.writeMs + 300);  // the write, then a moment of waiting for keys
    machine().key("x");
    machine().key("q");
    const std::string typed = runApplication();
    EXPECT_FALSE(writing);
    EXPECT_FALSE(poppedUpDuringWrite);
    EXPECT_EQ(log.requests.size(), c.popsUp ? 1u : 0u);
    EXPECT_EQ(typed, c.popsUp ? "" : "x");
  }
}

TEST_F(ResidentKernel, AtTheDosPromptThePopUpComesThroughTheIdleCall) {
  ASSERT_EQ(install(), 0);
  // 'p' keeps InDOS raised, which holds off a pop-up from the timer tick, and calls int 28h over
  // and over. DOS makes that call while it waits for a key, when a resident program may step in
  // although InDOS is set.
  machine().key("p");
  machine().key("alt+h");
  machine().wait(300);
  machine().key("x");  // read by the pop-up
  machine().key("q");  // ends the prompt, then the application
  machine().key("q");
  (void)runApplication();
  ASSERT_EQ(log.requests.size(), 1u);
  EXPECT_EQ(log.keys, "x");
}

TEST_F(ResidentKernel, ThePopUpGivesTheApplicationItsStateBack) {
  ASSERT_EQ(install(), 0);
  platform::PcMemory& memory = pc().memory();
  const RealAddress flags = platform::bios::at(platform::bios::kShiftFlags);
  // The high four bits are the toggles (80h Insert, 20h Num Lock), the low four the shift keys
  // held down. The pop-up must keep the first and clear the second.
  memory.write8(flags, 0xA0);  // Insert and Num Lock on
  const RealAddress breakKey = pc().vector(0x1B), controlC = pc().vector(0x23),
                    critical = pc().vector(0x24), int09 = pc().vector(0x09),
                    int16 = pc().vector(0x16);
  // A PSP other than the kernel's own, so a pop-up that forgot to switch back would be noticed.
  const std::uint16_t psp = 0x0F00;  // the application's, not the kernel's
  platform::emudosSetCurrentPsp(pc(), psp);
  const RealAddress dta = platform::emudosCurrentDta(pc());
  // With no release codes sent, nothing from the keyboard clears the Alt bit; the application must
  // still not find Alt held when it goes on.
  machine().scanCodes({0x38, 0x23});  // Alt down, H down, neither released
  machine().wait(200);
  machine().key("x");
  machine().key("q");
  (void)runApplication();
  ASSERT_EQ(log.requests.size(), 1u);
  EXPECT_EQ(memory.read8(flags) & 0xF0, 0xA0);
  EXPECT_EQ(memory.read8(flags) & 0x0F, 0);  // Alt released
  EXPECT_EQ(pc().vector(0x1B), breakKey);
  EXPECT_EQ(pc().vector(0x23), controlC);
  EXPECT_EQ(pc().vector(0x24), critical);
  EXPECT_EQ(pc().vector(0x09), int09);
  EXPECT_EQ(pc().vector(0x16), int16);
  EXPECT_EQ(platform::emudosCurrentPsp(pc()), psp);
  EXPECT_EQ(platform::emudosCurrentDta(pc()), dta);
}

TEST_F(ResidentKernel, TheProgrammingInterface) {
  ASSERT_EQ(install(), 0);
  log.readKey = false;
  // 7 is no status of the interface, so a 7 from function 06h can be told apart as the pop-up's
  // own result.
  log.result = 7;
  EXPECT_EQ(multiplex(0x00).ax, 0x00FF);
  EXPECT_EQ(multiplex(0x07).ax, 0x00F0);
  EXPECT_EQ(multiplex(0x06).ax, 0);  // nothing asked yet

  // A request waits while DOS is in a critical error; the wait answers F1h.
  platform::PcMemory& memory = pc().memory();
  const RealAddress criticalFlag{platform::kDosDataSegment, platform::kCriticalErrorFlagOffset};
  memory.write8(criticalFlag, 1);
  EXPECT_EQ(multiplex(0x05).ax, 0);
  EXPECT_EQ(multiplex(0x06).ax, 0x00F1);
  EXPECT_TRUE(log.requests.empty());
  memory.write8(criticalFlag, 0);
  // The waiting request was kept, and function 06h itself now runs the pop-up and returns its
  // result.
  EXPECT_EQ(multiplex(0x06).ax, 7);
  ASSERT_EQ(log.requests.size(), 1u);
  EXPECT_EQ(log.requests.back(), 0);

  // A name longer than the kernel keeps: of 70 characters 62 arrive, still closed by a NUL, or
  // farText would run on.
  const std::string longName(70, 'n');
  const RealAddress name = putText(0x100, longName);
  EXPECT_EQ(multiplex(0x01, name.segment, name.offset).ax, 0);
  EXPECT_EQ(multiplex(0x06).ax, 7);
  EXPECT_EQ(log.requests.back(), 2);
  EXPECT_EQ(farText(log.arguments.back()), longName.substr(0, 62));

  // Written out by hand, which also pins the multiplex number EEh. The page number goes in DX and
  // arrives as the argument itself, not as an address.
  Registers page;
  page.ax = 0xEE02;
  page.dx = 0x0123;
  pc().interrupt(0x2F, page);
  EXPECT_EQ(multiplex(0x06).ax, 7);
  EXPECT_EQ(log.requests.back(), 4);
  EXPECT_EQ(log.arguments.back(), 0x0123u);

  const struct {
    const char* label;
    bool topic;
  } records[] = {{"with a topic", true}, {"with a null topic", false}};
  for (const auto& r : records) {
    SCOPED_TRACE(r.label);
    const RealAddress path = putText(0x200, "manuals/tour.qdb");
    const RealAddress topic = putText(0x300, "Links");
    // The record is 10 bytes: a far pointer to the path at 0, one to the topic at 4 and a word at
    // 8. A null topic must arrive as null, not as a pointer to an empty text.
    const RealAddress record{0x9000, 0x400};
    memory.write32(record, path.packed());
    memory.write32(RealAddress{0x9000, 0x404}, r.topic ? topic.packed() : 0);
    memory.write16(RealAddress{0x9000, 0x408}, 42);
    EXPECT_EQ(multiplex(0x03, record.segment, record.offset).ax, 0);
    // The caller's text changes between the request and the pop-up, so the old path can only come
    // from a copy the kernel made when asked.
    putText(0x200, "changed by the caller");
    EXPECT_EQ(multiplex(0x06).ax, 7);
    EXPECT_EQ(log.requests.back(), 3);
    const RealAddress copy = RealAddress::fromPacked(log.arguments.back());
    EXPECT_EQ(farText(memory.read32(copy)), "manuals/tour.qdb");
    const std::uint32_t copiedTopic =
        memory.read32(RealAddress{copy.segment, static_cast<std::uint16_t>(copy.offset + 4)});
    EXPECT_EQ(copiedTopic != 0, r.topic);
    if (r.topic) EXPECT_EQ(farText(copiedTopic), "Links");
    EXPECT_EQ(memory.read16(RealAddress{copy.segment, static_cast<std::uint16_t>(copy.offset + 8)}),
              42);
  }

  // Function 04h gives request 1, the same as the lookup hot key.
  EXPECT_EQ(multiplex(0x04).ax, 0);
  EXPECT_EQ(multiplex(0x06).ax, 7);
  EXPECT_EQ(log.requests.back(), 1);

  // Other multiplex numbers pass the kernel by.
  Registers other;
  other.ax = 0x1600;
  pc().interrupt(0x2F, other);
  EXPECT_EQ(other.ax, 0x1600);
}

TEST_F(ResidentKernel, UninstallFromASecondCopyRemovesEverything) {
  ASSERT_EQ(install(), 0);
  const std::uint16_t residentPsp = kernelLink().pspSegment;
  EXPECT_EQ(uninstallFromSecondCopy(), 0);
  for (int i = 0; i < kHookedCount; ++i) EXPECT_EQ(pc().vector(kHooked[i]), before[i]);
  // The resident copy's block is free again, and no longer looks resident.
  EXPECT_EQ(findResidentCopy(ownCodeSegment()), 0);
  std::uint16_t segment = 0, largest = 0;
  // Only an allocated block can be resized, so invalidBlock shows that the resident copy's memory
  // was given back.
  EXPECT_EQ(platform::emudosResizeBlock(pc(), residentPsp, 0x10, largest),
            platform::DosError::invalidBlock);
  (void)segment;
  // A second /U finds nothing.
  EXPECT_EQ(uninstallFromSecondCopy(), 1);
  EXPECT_EQ(platform::emudosCheckArena(pc()), platform::DosError::none);
}

TEST_F(ResidentKernel, UninstallIsRefusedWhenAnotherProgramHookedAVector) {
  for (std::uint8_t taken : kHooked) {
    SCOPED_TRACE(static_cast<int>(taken));
    residentReset();
    popUpLog = &log;
    ASSERT_EQ(install(), 0);
    const RealAddress ours = pc().vector(taken);
    // The other program passes calls on to the kernel, as a well-behaved resident program does;
    // that is why the kernel still answers below even when int 2Fh is the vector taken.
    const RealAddress other = pc().addEntry("another resident program",
                                            [this, ours](Registers& r) { pc().callFar(ours, r); });
    pc().setVector(taken, other);
    // 2 is the refusal. Putting the old vector back would cut the other program out of the chain,
    // and freeing the kernel would leave it calling into released memory.
    EXPECT_EQ(uninstallFromSecondCopy(), 2);
    EXPECT_EQ(pc().vector(taken), other);
    EXPECT_EQ(multiplex(0x00).ax, 0x00FF);  // still working
  }
}

TEST_F(ResidentKernel, DetectionLooksOnlyBelowItsOwnCopy) {
  boot();
  const std::uint16_t own = 0x5000;
  // The searching copy carries a resident stamp too, so the search would find itself if it did not
  // stop below its own segment.
  writeStamp(own);
  invertStamp(own);
  const struct {
    const char* label;
    std::uint16_t at;
    bool inverted;
    std::uint16_t found;
  } cases[] = {
      {"a resident copy below", 0x3000, true, 0x3000},
      {"an old run's image above", 0x7000, true, 0},
      {"an uninstalled copy", 0x3000, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (int i = 0; i < kStampSize; ++i) {
      pc().memory().write8(RealAddress{c.at, static_cast<std::uint16_t>(kStampOffset + i)}, 0);
    }
    writeStamp(c.at);
    // Only an inverted stamp counts as resident; a plain one is what an uninstalled copy leaves
    // behind.
    if (c.inverted) invertStamp(c.at);
    EXPECT_EQ(findResidentCopy(own), c.found);
    // Wiped again, so that the stamp at 3000h cannot answer for the next case, which expects
    // nothing below.
    for (int i = 0; i < kStampSize; ++i) {
      pc().memory().write8(RealAddress{c.at, static_cast<std::uint16_t>(kStampOffset + i)}, 0);
    }
  }
}

}  // namespace
}  // namespace mirvo::resident::test
