// The OSC 8 sequences around an address on the screen.
#include "platform/host/terminal_hyperlinks.h"

#include <gtest/gtest.h>

namespace mirvo::platform {
namespace {

TEST(TerminalHyperlinks, TheSequencesAroundALink) {
  EXPECT_EQ(terminalHyperlinkOpen("r3c10", "https://x.org/"),
            "\x1b]8;id=r3c10;https://x.org/\x1b\\");
  EXPECT_STREQ(kTerminalHyperlinkClose, "\x1b]8;;\x1b\\");
}

}  // namespace
}  // namespace mirvo::platform
