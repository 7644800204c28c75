// Critical errors: int 24h with the error information, each answer
// honoured, the critical-error flag, and DOS's own handler.
#include "platform/emudos_fixture.h"

namespace mirvo::platform {
namespace {

// Provokes device and disk errors in the emulated DOS and checks both what int 24h is told and how
// its answer decides the outcome of the failed call. answerWith puts a handler on the vector that
// records the registers in seen_ and replies from answers_; the tests then make an int 21h call
// and compare its result with the record. The handler goes in after the boot it is meant for.
// Tests of DOS's own handler and of console output hook the BIOS teletype instead and collect the
// characters.
class DosCritical : public DosFixture {
 protected:
  // The flag has to be captured inside the handler, because it is back to zero by the time the int
  // 21h call returns.
  struct Seen {
    std::uint16_t ax, di, bp, si;
    std::uint8_t flag;
  };
  // Installs an int 24h handler giving `answers` in turn (the last one
  // again once they run out).
  void answerWith(std::vector<CriticalAnswer> answers) {
    // The handler runs later, during a DOS call, so the answers live in the fixture and not in
    // this function's argument.
    answers_ = std::move(answers);
    pc().setVector(0x24, pc().addEntry("test int 24h", [this](Registers& r) {
      seen_.push_back(Seen{r.ax, r.di, r.bp, r.si,
                           memory().read8(RealAddress{kDosDataSegment, kCriticalErrorFlagOffset})});
      // The current error is already in seen_, so the first one gives index 0. With the answers
      // retry and fail, a third error gives min(3, 2) - 1 = 1, which is fail again. The list must
      // hold at least one answer.
      const std::size_t index = std::min(seen_.size(), answers_.size()) - 1;
      r.setAl(static_cast<std::uint8_t>(answers_[index]));
    }));
  }
  // Handle 4 is the standard printer handle, open without any call to open it.
  Registers writePrinter(const std::string& text) {
    return dos(0x4000, putString(text), 4, static_cast<std::uint16_t>(text.size()));
  }
  std::vector<Seen> seen_;
  std::vector<CriticalAnswer> answers_;
};

TEST_F(DosCritical, APrinterThatIsNotReadyRaisesInt24WithTheDeviceAndTheCode) {
  boot();
  answerWith({CriticalAnswer::fail});
  const Registers r = writePrinter("line");
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, static_cast<std::uint16_t>(DosError::notReady));
  ASSERT_EQ(seen_.size(), 1u);
  // AH describes the error: bit 7 a character device, bit 0 writing, and bits 3 to 5 the answers
  // allowed.
  const std::uint8_t info = static_cast<std::uint8_t>(seen_[0].ax >> 8);
  EXPECT_NE(info & 0x80, 0);            // a character device
  EXPECT_NE(info & 0x01, 0);            // while writing
  EXPECT_EQ(info & 0x38, 0x38);         // fail, retry and ignore allowed
  EXPECT_EQ(seen_[0].di & 0xFF, 0x02);  // not ready
  EXPECT_EQ(seen_[0].flag, 1);          // the critical-error flag is set meanwhile
  std::string name;
  for (std::uint16_t i = 0; i < 8; ++i) {
    // BP:SI points to the failing device's header, whose name field starts at offset 10 and is
    // padded with blanks to eight characters.
    name.push_back(static_cast<char>(memory().read8(
        RealAddress{seen_[0].bp, static_cast<std::uint16_t>(seen_[0].si + 10 + i)})));
  }
  EXPECT_EQ(name, "PRN     ");
  EXPECT_EQ(memory().read8(RealAddress{kDosDataSegment, kCriticalErrorFlagOffset}), 0);
  // IOCTL says so before anyone writes.
  EXPECT_EQ(dos(0x4407, {}, 4).al(), 0x00);
}

TEST_F(DosCritical, EachAnswerIsHonoured) {
  writeFile("data.txt", "contents");
  // A fault that does not persist is gone by the first retry, so one error is raised. A persistent
  // one comes back for each retry until the answer is fail, which makes three.
  const struct {
    const char* label;
    bool persistent;
    std::vector<CriticalAnswer> answers;
    bool fails;
    std::size_t raised;
  } cases[] = {
      {"retry then success", false, {CriticalAnswer::retry}, false, 1},
      {"retry while it persists, then fail",
       true,
       {CriticalAnswer::retry, CriticalAnswer::retry, CriticalAnswer::fail},
       true,
       3},
      {"fail", false, {CriticalAnswer::fail}, true, 1},
      {"ignore carries the call out", true, {CriticalAnswer::ignore}, false, 1},
  };
  for (const auto& c : cases) {
    DosConfig config;
    // The fault sits on function 3Fh alone, so opening the file still works and the first read
    // meets it.
    config.faults.push_back(DosFault{.function = 0x3F,
                                     .after = 0,
                                     .persistent = c.persistent,
                                     .critical = true,
                                     .criticalCode = CriticalError::readFault});
    boot(config);
    // The fixture outlives the loop's boots, so the previous case's records would otherwise be
    // counted in this one.
    seen_.clear();
    answerWith(c.answers);
    const Registers opened = dos(0x3D00, putString("data.txt"));
    ASSERT_FALSE(opened.carry());
    const Registers r = dos(0x3F00, scratch(0x200), opened.ax, 8);
    EXPECT_EQ(r.carry(), c.fails) << c.label;
    EXPECT_EQ(seen_.size(), c.raised) << c.label;
    if (c.fails) {
      EXPECT_EQ(r.ax, static_cast<std::uint16_t>(DosError::readFault)) << c.label;
    } else {
      // Ignore also ends with the full count and the data in place, although its fault persists.
      EXPECT_EQ(r.ax, 8) << c.label;
      EXPECT_EQ(getString(scratch(0x200)).substr(0, 8), "contents") << c.label;
    }
    ASSERT_FALSE(seen_.empty());
    const std::uint8_t info = static_cast<std::uint8_t>(seen_[0].ax >> 8);
    EXPECT_EQ(info & 0x81, 0) << c.label;         // a disk, while reading
    EXPECT_EQ(seen_[0].ax & 0xFF, 2) << c.label;  // drive C:
    EXPECT_EQ(seen_[0].di & 0xFF, 0x0B) << c.label;
  }
}

TEST_F(DosCritical, AFullDiskOnTheHostIsACriticalWriteFault) {
  // Writes to /dev/full fail as if the disk had no space left; not every host provides it.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  boot();
  answerWith({CriticalAnswer::retry, CriticalAnswer::fail});
  const Registers opened = dos(0x3D01, putString("/dev/full"));
  ASSERT_FALSE(opened.carry());
  const Registers r = dos(0x4000, putString("data", 0x100), opened.ax, 4);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, static_cast<std::uint16_t>(DosError::writeFault));
  ASSERT_EQ(seen_.size(), 2u);  // retried once, then failed
  for (const Seen& seen : seen_) {
    // The shift binds tighter than the mask, so this tests AH. Bit 7 is clear: a host file opened
    // by its path counts as a disk, even when it is a device there.
    EXPECT_EQ(seen.ax >> 8 & 0x81, 0x01);  // a disk, while writing
    EXPECT_EQ(seen.di & 0xFF, 0x0A);
  }
  EXPECT_FALSE(dos(0x3E00, {}, opened.ax).carry());
}

TEST_F(DosCritical, DosTwoOffersNoAllowedAnswerBits) {
  DosConfig config;
  config.version = 0x0214;
  boot(config);
  answerWith({CriticalAnswer::ignore});
  const Registers r = writePrinter("x");
  EXPECT_FALSE(r.carry());  // ignored: the write counts as done
  EXPECT_EQ(r.ax, 1);
  ASSERT_EQ(seen_.size(), 1u);
  // The handler is told of no allowed answers, yet ignore was honoured above.
  EXPECT_EQ(seen_[0].ax >> 8 & 0x38, 0);
}

// Abort does not return into the interrupted call, so the flags that call had set must be cleared
// on the way out of the program. The exit code is 1 and not the 0 the program would have returned.
TEST_F(DosCritical, AbortEndsTheProgramWithTheFlagsCleared) {
  boot();
  answerWith({CriticalAnswer::abort});
  bool returned = false;
  const int code = pc().runProgram([&] {
    writePrinter("x");
    returned = true;
    return 0;
  });
  EXPECT_FALSE(returned);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(memory().read8(RealAddress{kDosDataSegment, kInDosOffset}), 0);
  EXPECT_EQ(memory().read8(RealAddress{kDosDataSegment, kCriticalErrorFlagOffset}), 0);
}

// No int 24h handler is installed here, so the prompt comes from DOS itself, and the F after it is
// the answer it gives on its own.
TEST_F(DosCritical, DosOwnHandlerShowsThePromptThroughTheBiosAndFails) {
  boot();
  std::string shown;
  pc().setVector(0x10, pc().addEntry("teletype", [&](Registers& r) {
    if (r.ah() == 0x0E) shown.push_back(static_cast<char>(r.al()));
  }));
  const Registers r = writePrinter("x");
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, static_cast<std::uint16_t>(DosError::notReady));
  EXPECT_EQ(shown, "\r\nNot ready error writing device PRN\r\nAbort, Retry, Fail?F\r\n");

  DosConfig config;
  config.faults.push_back(DosFault{.function = 0x3C,
                                   .after = 0,
                                   .critical = true,
                                   .criticalCode = CriticalError::writeProtected});
  boot(config);
  // Emptying the text lets the second prompt be compared by itself; it names a drive where the
  // first named a device.
  shown.clear();
  pc().setVector(0x10, pc().addEntry("teletype", [&](Registers& t) {
    if (t.ah() == 0x0E) shown.push_back(static_cast<char>(t.al()));
  }));
  EXPECT_EQ(dos(0x3C00, putString("new.txt")).ax,
            static_cast<std::uint16_t>(DosError::writeProtected));
  EXPECT_EQ(shown, "\r\nWrite protect error writing drive C\r\nAbort, Retry, Fail?F\r\n");
  EXPECT_FALSE(exists("new.txt"));
}

TEST_F(DosCritical, ConsoleOutputGoesThroughTheBiosTeletype) {
  boot();
  std::string shown;
  pc().setVector(0x10, pc().addEntry("teletype", [&](Registers& r) {
    if (r.ah() == 0x0E) shown.push_back(static_cast<char>(r.al()));
  }));
  Registers r;
  r.ax = 0x0200;
  r.dx = 'A';
  dos(r);
  // Function 09h prints up to the dollar sign and leaves it out, so "bc" follows the A.
  dos(0x0900, putString("bc$not this"));
  EXPECT_EQ(shown, "Abc");
}

}  // namespace
}  // namespace mirvo::platform
