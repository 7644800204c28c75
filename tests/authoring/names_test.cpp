/*
 * Checks that key names and symbolic targets turn into their stored numbers and back. Each row is
 * read, then its number is written as a name and read again, so the written spelling may differ
 * while the number may not. Bad spellings must give no value.
 */
#include "authoring/names.h"

#include <gtest/gtest.h>

namespace mirvo::authoring {
namespace {

TEST(Names, KeysReadAndWriteBothWays) {
  struct Case {
    const char* name;
    std::int16_t code;
  };
  // "+" is a key of its own as well as the joiner in "Ctrl+F1", so it must be read whole before
  // any splitting.
  const Case cases[] = {
      {"F1", -59},         {"F10", -68},      {"Shift+F4", -87}, {"Ctrl+F1", -94},
      {"Ctrl+F9", -102},   {"Alt+F10", -113}, {"Alt+X", -45},    {"Alt+1", -120},
      {"Alt+9", -128},     {"Alt+0", -129},   {"Esc", 27},       {"Enter", 13},
      {"+", 43},           {"-", 45},         {"Space", 32},     {"PgDn", -81},
      {"Ctrl+Home", -119}, {"F12", -134},     {"#-200", -200},   {"none", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyCode(c.name), c.code) << c.name;
    EXPECT_EQ(keyCode(keyName(c.code)), c.code) << c.name << " written " << keyName(c.code);
  }
  EXPECT_EQ(keyCode("alt+x"), -45);
  // Failure needs an empty optional, because 0 is a real result: "none" reads as 0.
  for (const char* bad : {"F0", "F11x", "Alt+", "Meta+A", "", "#x"})
    EXPECT_FALSE(keyCode(bad).has_value()) << bad;
}

TEST(Names, TargetsReadAndWriteBothWays) {
  struct Case {
    const char* text;
    std::int16_t number;
  };
  const Case cases[] = {
      {"@index", -7}, {"@home", -8},       {"@title-mono", -9},   {"@title-color", -10},
      {"@help", -11}, {"@not-found", -13}, {"@cannot-show", -14}, {"!exit", -2},
      {"!back", -4},  {"!previous", -5},   {"!next", -6},         {"!lookup", -16},
      {"!copy", -29}, {"#12", 12},         {"#-12", -12},         {"#-25", -25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(symbolicTarget(c.text), c.number) << c.text;
    EXPECT_EQ(symbolicTarget(symbolicName(c.number)), c.number) << c.text;
  }
  EXPECT_EQ(symbolicTarget("@title-colour"), -10);
  // "#40000" is past 32767, the largest std::int16_t, and must be refused rather than wrapped.
  for (const char* bad : {"@nothing", "!nothing", "#", "#1x", "#40000", "home"})
    EXPECT_FALSE(symbolicTarget(bad).has_value()) << bad;
}

}  // namespace
}  // namespace mirvo::authoring
