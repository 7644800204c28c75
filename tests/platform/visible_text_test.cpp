// Messages for the terminal: control characters become visible escapes,
// everything else (UTF-8 too) stays as it was, and escaping twice changes
// nothing more.
#include "platform/host/visible_text.h"

#include <gtest/gtest.h>

namespace mirvo::platform {
namespace {

TEST(VisibleText, ControlCharactersBecomeVisibleEscapes) {
  const struct {
    std::string given;
    std::string shown;
  } cases[] = {
      {"File 'x.qdb' not found.\r\n", "File 'x.qdb' not found.\r\n"},
      {"\x1b]0;title\a\x1b[2J", "\\e]0;title\\a\\e[2J"},
      {"a\rb\n", "a\\rb\n"},  // a CR alone would write over the line
      {"tab\there", "tab\there"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x7f\x08\x0b\x0c\x1f", "\\x7F\\b\\v\\f\\x1F"},
      {"caf\xc3\xa9 \xe2\x95\x94 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x95\x94 \xf0\x9f\x98\x80"},
      {"\xc2\x9b"
       "2J",
       "\\u009B2J"},  // the 8-bit CSI written in UTF-8
      {"\x9b"
       "2J \x85",
       "\\x9B2J \\x85"},  // 8-bit C1 controls, no UTF-8
      {"\xb3 Installed \xb3 \xff \xc0\xaf", "\xb3 Installed \xb3 \xff \xc0\xaf"},  // code page 437
      {"\xe2\x95", "\xe2\\x95"},                                                   // cut short
      {"\xed\xa0\x80", "\xed\xa0\\x80"},                                           // a surrogate
  };
  for (const auto& c : cases) {
    const std::string shown = visibleText(c.given);
    EXPECT_EQ(shown, c.shown) << c.given;
    EXPECT_EQ(visibleText(shown), shown) << "escaped twice: " << c.given;
  }
}

}  // namespace
}  // namespace mirvo::platform
