// The string routines: the formatter's room rules, the field layouts, the
// number conversions and the ASCII-only case folding.
#include "ui/strings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/host/headless_pc.h"
#include "platform/machine/bios_data.h"

namespace mirvo::ui {
namespace {

// The size is the whole room including the terminating NUL, so at most size - 1 characters come
// out.
struct FormatCase {
  const char* format;
  const char* first;
  const char* second;
  const char* third;
  std::uint16_t size;
  const char* expected;
};

// Literal text is cut where the room ends, but an argument goes in whole or not at all. A percent
// sign has no escape: it is dropped together with a following character other than 1 to 3, so
// "100%%" gives "100" and "%4x" gives "x".
TEST(StrFormat, FillsArgumentsWithinTheRoomAndNeverCutsOne) {
  const FormatCase cases[] = {
      {"Printing to '%1' %2", "PRN", "(no page breaks)", nullptr, 80,
       "Printing to 'PRN' (no page breaks)"},
      {"%3-%2-%1", "a", "b", "c", 80, "c-b-a"},
      {"100%%", nullptr, nullptr, nullptr, 80, "100"},
      {"%4x", "a", "b", "c", 80, "x"},
      {"ab%", "a", nullptr, nullptr, 80, "ab"},
      {"%1", "%2", "no", nullptr, 80, "%2"},      // an argument is not expanded again
      {"[%2]", "a", nullptr, nullptr, 80, "[]"},  // a null argument is empty
      {"abc", nullptr, nullptr, nullptr, 1, ""},
      {"abcdef", nullptr, nullptr, nullptr, 4, "abc"},
      {"abc", nullptr, nullptr, nullptr, 4, "abc"},
      // Room 4 after "ab": "wxyz" is as long as the room and is dropped with
      // everything after it; "xyz" fits exactly.
      {"ab%1cd", "wxyz", nullptr, nullptr, 6, "ab"},
      {"ab%1cd", "xyz", nullptr, nullptr, 6, "abxyz"},
      {"%1", "abc", nullptr, nullptr, 3, ""},
      {"%1", "ab", nullptr, nullptr, 3, "ab"},
      {"", "x", nullptr, nullptr, 8, ""},
  };
  for (const FormatCase& c : cases) {
    // The array must stay larger than the biggest size in the table, 80, because the byte at index
    // size is inspected below.
    std::array<char, 96> out;
    out.fill('#');
    char* end = strFormat(out.data(), c.format, c.first, c.second, c.third, c.size);
    EXPECT_STREQ(out.data(), c.expected) << c.format << " size " << c.size;
    // The returned pointer is at the NUL, so a caller can continue writing from there.
    EXPECT_EQ(end, out.data() + std::strlen(c.expected)) << c.format;
    // Nothing is written past the room the caller gave.
    EXPECT_EQ(out[c.size], '#') << c.format << " size " << c.size;
  }
}

TEST(StrFormat, SizeZeroWritesNothing) {
  char out[2] = {'#', '#'};
  // A size of 0 leaves no room even for the NUL, so the output is not terminated and must not be
  // read as a string.
  EXPECT_EQ(strFormat(out, "abc", nullptr, nullptr, nullptr, 0), out);
  EXPECT_EQ(out[0], '#');
}

// Names the routine a table row is meant for, so that four routines with different results can
// share one table.
enum class Field { ellipsis, center, padRight, padLeft };

struct FieldCase {
  Field field;
  const char* input;
  std::uint16_t width;
  const char* expected;
  int result;  // strEllipsis's flag or strPadRight's blank count; -1 when none
};

TEST(FieldLayout, FitsTextToExactlyTheWidthOrShortensIt) {
  // These strings must outlive the table, which stores only their c_str() pointers.
  const std::string forty(40, 'x');
  const std::string shortened = std::string(29, 'x') + "...";
  // Text that is too long keeps width - 3 characters and gets three dots: 40 characters in a width
  // of 32 become 29 plus the dots. When centring leaves an odd number of blanks, the extra one
  // goes right, so "ab" in 7 has two before and three after.
  const FieldCase cases[] = {
      {Field::ellipsis, forty.c_str(), 32, shortened.c_str(), 1},
      {Field::ellipsis, "abc", 3, "abc", 0},
      {Field::ellipsis, "abcd", 3, "...", 1},
      {Field::ellipsis, "", 3, "", 0},
      {Field::center, "ab", 7, "  ab   ", -1},
      {Field::center, "ab", 6, "  ab  ", -1},
      {Field::center, "abc", 3, "abc", -1},
      {Field::center, "", 4, "    ", -1},
      {Field::center, "abcdefgh", 6, "abc...", -1},
      {Field::padRight, "ab", 5, "ab   ", 3},
      {Field::padRight, "abcde", 5, "abcde", 0},
      {Field::padRight, "abcdef", 5, "ab...", 0},
      {Field::padLeft, "ab", 5, "   ab", -1},
      {Field::padLeft, "abcdef", 5, "ab...", -1},
      {Field::padLeft, "ab", 2, "ab", -1},
  };
  for (const FieldCase& c : cases) {
    // The routines work in place, so the buffer needs width + 1 bytes even when the text is
    // shorter, and it must also hold the longest input, 40 characters and its NUL.
    std::array<char, 160> buffer;
    buffer.fill('#');
    std::strcpy(buffer.data(), c.input);
    // Stays at -1 for strCenter() and strPadLeft(), whose rows expect -1.
    int result = -1;
    switch (c.field) {
      case Field::ellipsis:
        result = strEllipsis(buffer.data(), c.width);
        break;
      case Field::center:
        strCenter(buffer.data(), c.width);
        break;
      case Field::padRight:
        result = strPadRight(buffer.data(), c.width);
        break;
      case Field::padLeft:
        strPadLeft(buffer.data(), c.width);
        break;
    }
    EXPECT_STREQ(buffer.data(), c.expected) << c.input << " width " << c.width;
    EXPECT_EQ(result, c.result) << c.input << " width " << c.width;
  }
}

TEST(FieldLayout, WorksAtTheWidestField) {
  // A width of 137 plus the NUL fills this buffer exactly.
  char buffer[138];
  std::strcpy(buffer, "title");
  strCenter(buffer, 137);
  EXPECT_EQ(std::strlen(buffer), 137u);
  // The five letters leave 132 blanks, half of them on the left, so the title starts at index 66.
  EXPECT_EQ(std::string(buffer).find("title"), 66u);
}

// Hex text has two digits up to 255 and four above, with leading zeros and lower-case letters: 10
// gives "0a" and 256 gives "0100". Decimal text has no leading zeros. Both routines return the
// length without the NUL.
TEST(NumberText, ConvertsAtTheEdgesOfSixteenBits) {
  struct Case {
    std::uint16_t value;
    const char* decimal;
    const char* hex;
  };
  const Case cases[] = {
      {0, "0", "00"},       {9, "9", "09"},         {10, "10", "0a"},         {255, "255", "ff"},
      {256, "256", "0100"}, {4096, "4096", "1000"}, {65535, "65535", "ffff"},
  };
  for (const Case& c : cases) {
    char out[8];
    EXPECT_EQ(numToDec(out, c.value), std::strlen(c.decimal));
    EXPECT_STREQ(out, c.decimal);
    EXPECT_EQ(numToHex(out, c.value), std::strlen(c.hex));
    EXPECT_STREQ(out, c.hex);
  }
  EXPECT_EQ(hexDigit(0), '0');
  EXPECT_EQ(hexDigit(15), 'f');
}

// The result is the number of characters used, with leading blanks and prefix included: "  42abc"
// uses 4. A prefix without a digit after it uses nothing, so "0xg" is not read as a plain 0.
// Overflow is not reported: 70000 comes out as 70000 - 65536 = 4464.
TEST(NumberParse, CountsBlanksAndPrefixAndWraps) {
  struct Case {
    bool hexOnly;
    const char* text;
    std::uint16_t value;
    std::uint16_t used;
  };
  const Case cases[] = {
      {false, "  42abc", 42, 4},  {false, "0x1F", 31, 4}, {false, "0X1f", 31, 4},
      {false, " 0xff ", 255, 5},  {false, "0xg", 0, 0},   {false, "0x", 0, 0},
      {false, "abc", 0, 0},       {false, "   ", 0, 0},   {false, "", 0, 0},
      {false, "-5", 0, 0},        {false, "0", 0, 1},     {false, "007", 7, 3},
      {false, "65535", 65535, 5}, {false, "65536", 0, 5},  // 16-bit arithmetic wraps
      {false, "70000", 4464, 5},  {true, "  fF", 255, 4}, {true, "10000", 0, 5},
      {true, "xyz", 0, 0},        {true, "  ", 0, 0},
  };
  for (const Case& c : cases) {
    // The odd start value shows that the routines store 0 even when they find no number. A caller
    // must therefore look at the used count to tell "0" from no number.
    std::uint16_t value = 0xBEEF;
    const std::uint16_t used = c.hexOnly ? parseHex(c.text, &value) : parseNumber(c.text, &value);
    EXPECT_EQ(used, c.used) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(HexValue, KnowsOnlyTheSixteenDigitsInBothCases) {
  for (int c = 0; c < 256; ++c) {
    std::uint8_t expected = 255;
    if (c >= '0' && c <= '9') expected = static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') expected = static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') expected = static_cast<std::uint8_t>(c - 'A' + 10);
    // 255 means "no digit". Where char is signed, the cast makes values from 128 up negative, so
    // the loop also covers an index or comparison that goes wrong below zero.
    EXPECT_EQ(hexValue(static_cast<char>(c)), expected) << c;
  }
}

// The characters '@', '[', '`' and '{' sit directly beside the two letter ranges in ASCII, so a
// range test that is off by one would change one of them.
TEST(CaseFolding, TouchesOnlyTheAsciiLetters) {
  // 0x82 and 0x90 are e-acute and E-acute in code page 437.
  char text[] = "Ab\x82\x90z@[`{";
  strUpper(text);
  EXPECT_STREQ(text, "AB\x82\x90Z@[`{");
  strLower(text);
  EXPECT_STREQ(text, "ab\x82\x90z@[`{");
}

// The two routines have opposite signs, so one cannot replace the other in a sort without turning
// the order round. The case-blind one folds to lower case before subtracting: '[' against 'a'
// gives 91 - 97 = -6, where folding to upper case would have given a positive number.
TEST(Compare, SignsAndEndsFollowEachRoutine) {
  struct Case {
    const char* a;
    const char* b;
    int exact;
    int noCase;
  };
  const Case cases[] = {
      {"abc", "abc", 0, 0},
      {"abc", "abd", 1, -1},  // exact: b - a; no case: a - b
      {"ABC", "abc", 'a' - 'A', 0},
      {"ab", "abc", 'c', -'c'},  // a ends first
      {"abc", "ab", -'c', 'c'},  // b ends first
      {"", "", 0, 0},
      {"", "B", 'B', -'B'},                   // no case: b's byte as it is
      {"\x82", "a", 'a' - 0x82, 0x82 - 'a'},  // bytes taken unsigned
      {"[", "a", 'a' - '[', '[' - 'a'},       // punctuation is not folded
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strCompare(c.a, c.b), c.exact) << c.a << " / " << c.b;
    EXPECT_EQ(strCompareNoCase(c.a, c.b), c.noCase) << c.a << " / " << c.b;
  }
}

// The count leaves out the NUL, so the target needs n + 1 bytes: "hello" with 3 writes "hel" and
// the NUL. A negative count acts like 0 and gives an empty string.
TEST(Copying, CopyMaxAlwaysEndsWithANul) {
  struct Case {
    const char* source;
    int n;
    const char* expected;
  };
  const Case cases[] = {
      {"hello", 3, "hel"}, {"hi", 5, "hi"}, {"hello", 0, ""}, {"hello", -4, ""}, {"", 3, ""},
  };
  for (const Case& c : cases) {
    char out[8];
    // Filling with '#' keeps a forgotten NUL from being hidden by a zero that was already there.
    std::memset(out, '#', sizeof out);
    strCopyMax(out, c.source, c.n);
    EXPECT_STREQ(out, c.expected) << c.source << " " << c.n;
  }
  char text[16] = "ab";
  strAppend(text, "cd");
  strAppend(text, "");
  EXPECT_STREQ(text, "abcd");
  EXPECT_EQ(strLength(text), 4);
  strCopy(text, "x");
  EXPECT_STREQ(text, "x");
}

TEST(StrHasChar, FindsMembersButNeverTheNul) {
  EXPECT_EQ(strHasChar('b', "abc"), 1);
  EXPECT_EQ(strHasChar('d', "abc"), 0);
  EXPECT_EQ(strHasChar('\xB3', " \xB3"), 1);
  // The standard strchr() would find the terminator here; this routine does not count it as a
  // member, so a NUL can be passed without a check beforehand.
  EXPECT_EQ(strHasChar('\0', "abc"), 0);
  EXPECT_EQ(strHasChar('a', ""), 0);
}

TEST(BiosTicks, ReadsTheCountTheTimerKeepsInLowMemory) {
  platform::HeadlessPc machine({.keyboard = false, .timer = false, .mouse = false, .dos = false});
  // Both 16-bit halves are non-zero, so losing either one would show. The machine has no timer,
  // which could otherwise advance the count between this write and the read.
  machine.memory().write32(platform::bios::at(platform::bios::kTickCount), 0x0017FFFE);
  std::uint32_t ticks = 0;
  biosTicks(&ticks);
  EXPECT_EQ(ticks, 0x0017FFFEu);
}

}  // namespace
}  // namespace mirvo::ui
