/*
 * Checks transliteration() from two sides: a list of common characters with the exact forms
 * expected, and a sweep of code points that holds the whole table against cp437FromUnicode.
 */
#include "authoring/transliterate.h"

#include <gtest/gtest.h>

#include "authoring/code_page.h"

namespace mirvo::authoring {
namespace {

TEST(Transliterate, TheCommonTypographicCharactersHaveForms) {
  struct Case {
    char32_t from;
    std::u32string_view to;
  };
  // The zero-width space has a form that is present but empty, meaning the character is dropped.
  // That differs from having no form, which the second loop expects.
  const Case cases[] = {
      {U'\u2013', U"-"},  {U'\u2014', U"-"},      {U'\u2018', U"'"},      {U'\u2019', U"'"},
      {U'\u201C', U"\""}, {U'\u201D', U"\""},     {U'\u2026', U"..."},    {U'\u202F', U"\u00A0"},
      {U'\u2009', U" "},  {U'\u2023', U"\u2022"}, {U'\u25CF', U"\u2022"}, {U'\u200B', U""},
      {U'\u2122', U"TM"}, {U'\u00A9', U"(c)"},
  };
  for (const Case& c : cases) {
    auto form = transliteration(c.from);
    ASSERT_TRUE(form.has_value()) << describeCharacter(c.from);
    EXPECT_EQ(*form, c.to) << describeCharacter(c.from);
  }
  // Characters of code page 437 and characters without a near form have none.
  for (char32_t c : {U'a', U'\u00A0', U'\u2022', U'\u2603', U'\u4E2D'})
    EXPECT_FALSE(transliteration(c).has_value()) << describeCharacter(c);
}

// Every replaced character lacks a form, and every replacement has one.
TEST(Transliterate, FormsAreAllInCodePage437) {
  int found = 0;
  // ASCII is skipped, and the sweep ends at U+FFFF.
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    auto form = transliteration(c);
    if (!form) continue;
    ++found;
    EXPECT_FALSE(cp437FromUnicode(c).has_value()) << describeCharacter(c);
    for (char32_t x : *form) EXPECT_TRUE(cp437FromUnicode(x).has_value()) << describeCharacter(c);
  }
  // Without this count, a table that returned nothing would pass the loop unchecked.
  EXPECT_GT(found, 40);
}

}  // namespace
}  // namespace mirvo::authoring
