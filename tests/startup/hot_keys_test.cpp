// The /K hot-key notation and the descriptions of key words.
#include "startup/hot_keys.h"

#include <gtest/gtest.h>

namespace mirvo::startup {
namespace {

// A key word has the shift bits in its high byte (4 Ctrl, 8 Alt) and the scan code in its low
// byte: "CF10" is 0x0400 with 0x44, giving 0x0444. A second key left out gives the default lookup
// key, while NONE turns lookup off with 0.
TEST(HotKeys, ParsesTheNotation) {
  struct Case {
    const char* text;
    int result;
    std::uint16_t popUp;
    const char* popUpText;
    std::uint16_t lookup;
    const char* lookupText;
  } cases[] = {
      {"CF10,NONE", 0, 0x0444, "<Ctrl>+<F10>", 0, "(not used)"},
      {"A#3B", 0, 0x083B, "<Alt>+<#3B>", kDefaultLookupKey, "<Alt>+<L>"},
      {"F13", 0, 0x003B, "<F13>", kDefaultLookupKey, "<Alt>+<L>"},
      {"af", 0, 0x0821, "<Alt>+<F>", kDefaultLookupKey, "<Alt>+<L>"},
      {" cx , ak", 0, 0x042D, "<Ctrl>+<X>", 0x0825, "<Alt>+<K>"},
      {"fx", 0, 0x0021, "<FX>", kDefaultLookupKey, "<Alt>+<L>"},
      {"f12", 0, 0x0058, "<F12>", kDefaultLookupKey, "<Alt>+<L>"},
  };
  for (const Case& test : cases) {
    // Made anew for each case, so a lookup key parsed earlier cannot pass for the default in a
    // later one.
    HotKeys keys;
    EXPECT_EQ(parseHotKeys(test.text, keys), test.result) << test.text;
    EXPECT_EQ(keys.popUp, test.popUp) << test.text;
    EXPECT_STREQ(keys.popUpText, test.popUpText) << test.text;
    EXPECT_EQ(keys.lookup, test.lookup) << test.text;
    EXPECT_STREQ(keys.lookupText, test.lookupText) << test.text;
  }
}

// A letter needs a shift before it, and a shift needs a key after it, so both "H" and "C" are
// refused.
TEST(HotKeys, RefusesWhatIsNotAKey) {
  for (const char* text : {"H", "C", "ABCDE", "A1", "F0", "C#", "CAB", ""}) {
    HotKeys keys;
    EXPECT_EQ(parseHotKeys(text, keys), 1) << '"' << text << '"';
  }
}

// With both shift bits set only Alt is named: 0x0C3B reads as Alt with F1.
TEST(HotKeys, DescribesKeyWords) {
  struct Case {
    std::uint16_t key;
    const char* text;
  } cases[] = {
      {0, "(not used)"},      {0x0823, "<Alt>+<H>"}, {0x0444, "<Ctrl>+<F10>"},
      {0x0C3B, "<Alt>+<F1>"}, {0x0058, "<F12>"},     {0x0401, "<Ctrl>+<"},
  };
  for (const Case& test : cases) {
    char text[kHotKeyDescriptionSize];
    describeHotKey(test.key, text);
    EXPECT_STREQ(text, test.text) << std::hex << test.key;
  }
}

}  // namespace
}  // namespace mirvo::startup
