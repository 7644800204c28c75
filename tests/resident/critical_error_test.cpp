// The session's critical-error handler against the DOS fault plan: the
// "Retry or Cancel" box, what each answer makes of the DOS call, the vector
// kept and given back, and the break keys around a resident activation.
#include "resident/critical_error.h"

#include <fstream>

#include "dos/dos.h"
#include "resident/break_handlers.h"
#include "resident_fixture.h"

namespace mirvo::resident::test {
namespace {

using platform::CriticalError;
using platform::DosConfig;
using platform::DosFault;
using platform::RealAddress;
using platform::Registers;

// Makes DOS raise a critical error while a file is opened and checks what the handler does with
// the answer. bootWithFault arms the fault and draws a known page, then openAnswering runs the
// open as a program on the machine, which stops at the box until the test sends keys. Other tests
// call int 24h directly or compare the vectors before and after. Versions are written with the
// major number in the high byte and the minor in the low one, so 0616h is 6.22.
class CriticalErrorBox : public ResidentFixture {
 protected:
  // A DOS whose first open of a file meets a drive that is not ready.
  void bootWithFault(std::uint16_t version = 0x0616, bool persistent = false) {
    // The file has to exist, or a retried open would fail for a reason that has nothing to do with
    // the fault.
    std::ofstream(directory() / "t.qdb") << "data";
    DosConfig config;
    config.version = version;
    config.faults.push_back(DosFault{.function = 0x3D,
                                     .after = 0,
                                     .persistent = persistent,
                                     .critical = true,
                                     .criticalCode = CriticalError::notReady});
    boot(config);
    ui::vidClearScreen(0x07);
    ui::vidPutString("page text under the box", 12, 28, 0x07);
  }

  // Opens the file on the program thread inside a session's handler and
  // answers the box with `keys`; the handle or -1.
  int openAnswering(const std::vector<std::string>& keys, std::string* boxRow = nullptr) {
    // -2 stays only if the open never returned; a failed open gives -1.
    int handle = -2;
    machine().start([&] {
      installCritErrorHandler();
      handle = dos::dosOpen("t.qdb", dos::kOpenRead);
      if (handle >= 0) (void)dos::dosClose(handle);
      removeCritErrorHandler();
    });
    // The screen is read before any key is sent, because the answer takes the box down.
    if (boxRow != nullptr) *boxRow = screenText();
    for (const std::string& key : keys) machine().key(key);
    machine().run();
    // A box still waiting for an answer leaves the program unfinished, so too few keys show up
    // here.
    EXPECT_TRUE(machine().finished()) << machine().faultMessage();
    return handle;
  }
};

TEST_F(CriticalErrorBox, ShowsTheQuestionOverThePageAndRestoresIt) {
  bootWithFault();
  const std::string before = screenText();
  std::string during;
  EXPECT_EQ(openAnswering({"c"}, &during), -1);
  EXPECT_NE(during.find("Error"), std::string::npos);
  EXPECT_NE(during.find("* Problem with disk or printer *"), std::string::npos);
  EXPECT_NE(during.find("Retry or Cancel?  (press R or C)"), std::string::npos);
  EXPECT_EQ(screenText(), before);
}

TEST_F(CriticalErrorBox, AnswersDecideTheCall) {
  const struct {
    const char* label;
    std::uint16_t version;
    bool persistent;
    std::vector<std::string> keys;
    bool opened;
    std::uint16_t code;  // critErrorCode afterwards
    int bells;           // the box's beep, plus one per wrong key
  } cases[] = {
      {"cancel fails the call", 0x0616, false, {"c"}, false, 0x02, 1},
      {"capital C too", 0x0616, false, {"shift+c"}, false, 0x02, 1},
      {"retry repeats it and it goes through", 0x0616, false, {"r"}, true, 0, 1},
      {"wrong keys beep and are ignored", 0x0616, false, {"x", "enter", "R"}, true, 0, 3},
      {"a lasting fault brings the box back", 0x0616, true, {"r", "c"}, false, 0x02, 2},
      {"DOS 2 ignores, the wrapper still fails", 0x0214, false, {"c"}, false, 0x02, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new PC for each case arms the fault again and starts the bell count at zero. With x, enter
    // and R the count is 3: one for the box and two for the wrong keys.
    bootWithFault(c.version, c.persistent);
    const int handle = openAnswering(c.keys);
    EXPECT_EQ(handle >= 0, c.opened);
    EXPECT_EQ(dos::critErrorCode(), c.code);
    EXPECT_EQ(machine().face().bells(), c.bells);
  }
}

TEST_F(CriticalErrorBox, WithoutTheHookTheErrorIsFailedOrIgnoredByVersion) {
  const struct {
    std::uint16_t version;
    std::uint8_t answer;
  } cases[] = {{0x0616, 3}, {0x0300, 3}, {0x0214, 0}};
  for (const auto& c : cases) {
    bootWithFault(c.version);
    installCritErrorHandler();
    // Cleared after installing, because installing leaves critErrorPrompt in the hook.
    critErrorState().hook = nullptr;
    Registers r;
    // AH = 38h sets bits 3, 4 and 5, by which DOS says that fail, retry and ignore are allowed.
    // The error code travels in the low byte of DI.
    r.ax = 0x3800;
    r.di = 0x000B;
    pc().interrupt(0x24, r);
    // 3 tells DOS to fail the call, an answer that exists only from DOS 3.0 on; DOS 2 gets 0,
    // ignore.
    EXPECT_EQ(r.al(), c.answer) << std::hex << c.version;
    EXPECT_EQ(dos::critErrorCode(), 0x0B);
    removeCritErrorHandler();
  }
}

TEST_F(CriticalErrorBox, TheSessionOwnsTheVectorOnlyWhileItRuns) {
  bootWithFault();
  const RealAddress dosOwn = pc().vector(0x24);
  installCritErrorHandler();
  EXPECT_EQ(pc().vector(0x24), critErrorHandler());
  EXPECT_EQ(critErrorState().hook, &critErrorPrompt);
  // The second install must not save the session's own handler as the previous vector. If it did,
  // the single remove below would put that handler back instead of DOS's.
  installCritErrorHandler();  // a nested session
  removeCritErrorHandler();
  EXPECT_EQ(pc().vector(0x24), dosOwn);
  EXPECT_EQ(critErrorState().hook, &critErrorPrompt);  // the hook stays set
}

TEST_F(CriticalErrorBox, AnActivationIgnoresBreaksAndAnswersByVersion) {
  const struct {
    std::uint16_t version;
    std::uint8_t answer;
  } cases[] = {{0x0616, 3}, {0x030A, 3}, {0x0300, 0}, {0x0214, 0}};
  // The limit differs from the session handler's: during an activation 3.00 is still answered with
  // ignore, and fail begins at 3.10 (030Ah).
  for (const auto& c : cases) {
    boot();
    const RealAddress breakKey = pc().vector(0x1B), controlC = pc().vector(0x23),
                      critical = pc().vector(0x24);
    // The version is passed in, so the same default DOS serves all four cases.
    const BreakVectors saved = breakEnterActivation(c.version);
    EXPECT_EQ(pc().vector(0x1B), ignoreBreakHandler());
    EXPECT_EQ(pc().vector(0x23), ignoreBreakHandler());
    Registers r;
    r.di = 0x02;
    pc().interrupt(0x24, r);
    EXPECT_EQ(r.al(), c.answer) << std::hex << c.version;
    breakLeaveActivation(saved);
    EXPECT_EQ(pc().vector(0x1B), breakKey);
    EXPECT_EQ(pc().vector(0x23), controlC);
    EXPECT_EQ(pc().vector(0x24), critical);
  }
}

}  // namespace
}  // namespace mirvo::resident::test
