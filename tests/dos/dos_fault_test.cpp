// The fault plan walked through a scenario: a settings file replaced
// through a temporary file and a rename, then read back. Whatever call
// fails, and however, the run ends in success or a clean -1, the old file
// is whole when the replacement failed, no handle is left open and the
// memory arena is intact.
#include <map>

#include "dos/dos.h"
#include "platform/emudos_fixture.h"

namespace mirvo::dos {
namespace {

using platform::CriticalAnswer;
using platform::CriticalError;
using platform::DosConfig;
using platform::DosError;
using platform::DosFault;
using platform::Registers;

class DosFaultWalk : public platform::DosFixture {
 protected:
  // The scenario: 0 when the new settings were written and read back.
  int replaceSettings() {
    const int out = dosCreate("mirvo.tmp");
    if (out < 0) return -1;
    const bool written = dosWrite(out, "new settings", 12) == 0;
    if (dosClose(out) != 0 || !written) {
      (void)dosDelete("mirvo.tmp");
      return -1;
    }
    if (dosRename("mirvo.tmp", "MIRVO.INI") != 0) {
      (void)dosDelete("mirvo.tmp");
      return -1;
    }
    const int in = dosOpen("mirvo.ini", kOpenRead);
    if (in < 0) return -1;
    char buffer[32] = {};
    const int read = dosRead(in, buffer, sizeof buffer);
    if (dosClose(in) != 0 || read != 0) return -1;
    return std::string(buffer) == "new settings" ? 0 : -1;
  }

  // How often the scenario calls each int 21h function when nothing fails.
  std::map<std::uint8_t, int> callsPerFunction() {
    writeFile("mirvo.ini", "old settings");
    boot();
    std::map<std::uint8_t, int> calls;
    const platform::RealAddress previous = pc().vector(0x21);
    pc().setVector(0x21, pc().addEntry("counting hook", [&, previous](Registers& r) {
      ++calls[r.ah()];
      pc().callFar(previous, r);
    }));
    EXPECT_EQ(replaceSettings(), 0);
    return calls;
  }
};

TEST_F(DosFaultWalk, EveryFailingCallEndsCleanly) {
  const std::map<std::uint8_t, int> calls = callsPerFunction();
  ASSERT_FALSE(calls.empty());
  const struct {
    const char* label;
    bool critical;
    bool persistent;
  } kinds[] = {
      {"plain, once", false, false},
      {"plain, from then on", false, true},
      {"critical, failed", true, false},
  };
  for (const auto& kind : kinds) {
    for (const auto& [function, count] : calls) {
      for (int after = 0; after < count; ++after) {
        writeFile("mirvo.ini", "old settings");
        std::filesystem::remove(directory() / "mirvo.tmp");
        DosConfig config;
        config.faults.push_back(DosFault{.function = function,
                                         .after = after,
                                         .persistent = kind.persistent,
                                         .error = DosError::accessDenied,
                                         .critical = kind.critical,
                                         .criticalCode = CriticalError::notReady});
        boot(config);
        // A session's handler: record the code and fail the call.
        pc().setVector(0x24, pc().addEntry("session int 24h", [](Registers& r) {
          critErrorCode() = r.di & 0xFF;
          r.setAl(static_cast<std::uint8_t>(CriticalAnswer::fail));
        }));
        const std::string where = std::string(kind.label) + ", function " +
                                  std::to_string(function) + ", call " + std::to_string(after + 1);
        const int result = replaceSettings();
        const std::string settings = readFile("mirvo.ini");
        if (result == 0) {
          EXPECT_EQ(settings, "new settings") << where;
        } else {
          EXPECT_EQ(result, -1) << where;
          EXPECT_TRUE(settings == "old settings" || settings == "new settings") << where;
        }
        EXPECT_EQ(platform::emudosOpenHandles(pc()), 0) << where;
        EXPECT_EQ(platform::emudosCheckArena(pc()), DosError::none) << where;
      }
    }
  }
}

}  // namespace
}  // namespace mirvo::dos
