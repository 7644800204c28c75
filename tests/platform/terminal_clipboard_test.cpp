// Text for the terminal's clipboard: base64 as RFC 4648 gives it, inside
// the one OSC 52 sequence.
#include "platform/host/terminal_clipboard.h"

#include <gtest/gtest.h>

namespace mirvo::platform {
namespace {

TEST(TerminalClipboard, Base64AsTheStandardGivesIt) {
  // RFC 4648, section 10, and bytes that use the last two letters.
  const struct {
    std::string_view bytes;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
      {std::string_view("\0\0", 2), "AAA="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encoded(c.bytes), c.encoded) << c.bytes;
  }
}

TEST(TerminalClipboard, OneOsc52SequenceThatNothingInTheTextCanEnd) {
  // Two lines in UTF-8 (a box corner and a smile), with a BEL and an Esc
  // that must not reach the terminal as they are.
  const std::string text = "\u2554 one\n\x07\x1b two \u263A\n";
  const std::string sequence = terminalClipboardSequence(text);
  EXPECT_EQ(sequence, "\x1b]52;c;" + base64Encoded(text) + "\a");
  EXPECT_EQ(sequence, "\x1b]52;c;4pWUIG9uZQoHGyB0d28g4pi6Cg==\a");
  EXPECT_EQ(sequence.find_first_of("\x07\x1b", 1), sequence.size() - 1);
}

}  // namespace
}  // namespace mirvo::platform
