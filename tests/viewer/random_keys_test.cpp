// Any keys at all, on the bundled tour: a seeded stream of page keys,
// letters, function keys and menu keys never stops the PC, and the window
// is whole after it.
#include <random>
#include <string>

#include "support/viewer_machine.h"

namespace mirvo::viewer::test {
namespace {

TEST(RandomKeysTest, TheTourSurvivesAnyKeys) {
  const DatabaseBytes tour = readDatabase(std::string(MIRVO_BINARY_DIR) + "/share/mirvo/tour.qdb");
  ASSERT_FALSE(tour.bytes.empty());
  const char* const keys[] = {
      "tab",   "shift+tab", "enter", "esc",   "backspace", "up",        "down",     "left",
      "right", "pgup",      "pgdn",  "home",  "end",       "ctrl+home", "ctrl+end", "+",
      "-",     "a",         "c",     "l",     "p",         "z",         "1",        "5",
      "f1",    "f2",        "f3",    "f4",    "f5",        "f7",        "f8",       "f9",
      "f12",   "alt+g",     "alt+f", "alt+h", "alt+c",     "kp5",       "space",    "ins",
  };
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    ViewerMachine m(tour);
    ASSERT_EQ(m.start(), 0);
    int result = -1;
    int sessions = 0;
    std::mt19937 random(seed);
    for (int round = 0; round < 80; ++round) {
      if (round == 0 || m.pc().finished()) {
        // A session that ended (Esc from the home page, Exit) ended well;
        // the next one starts where the start-up starts it.
        if (round > 0) EXPECT_EQ(result, 0) << seed;
        navigation::backtrackReset();
        navigation::backtrackPush(cmdExit, -1, 0, navigation::kTransitionPlain, nullptr);
        navigation::backtrackPush(pgHome, -1, 0, navigation::kTransitionPlain, nullptr);
        result = -1;
        ++sessions;
        m.pc().start([&result] { result = resultCode(runSession(pgHome)); });
      }
      for (int i = 0; i < 4; ++i) {
        const std::string key = keys[random() % std::size(keys)];
        if (key.size() == 1) {
          m.pc().type(key);
        } else {
          m.pc().key(key);
        }
      }
      m.pc().run();
      ASSERT_TRUE(m.pc().faultMessage().empty()) << seed << ": " << m.pc().faultMessage();
    }
    EXPECT_GT(sessions, 0);
    if (m.pc().finished()) continue;
    // Whatever page or box is up, a few Esc bring back a framed page or end.
    for (int i = 0; i < 4 && !m.pc().finished(); ++i) {
      m.pc().key("esc");
      m.pc().run();
    }
    if (!m.pc().finished()) EXPECT_EQ(rowText(ui::vidRows() - 2, 0, 1), "\xC0") << seed;
  }
}

}  // namespace
}  // namespace mirvo::viewer::test
