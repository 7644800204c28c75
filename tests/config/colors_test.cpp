// The colour scheme: roles taken from and rebuilt into a scheme, the
// monochrome rule, and the conversion for screens without attribute bit 7.
#include "config/colors.h"

#include <gtest/gtest.h>

#include "platform/host/headless_pc.h"
#include "ui/screen.h"

namespace mirvo::config {
namespace {

using platform::AdapterClass;
using platform::HeadlessPc;

TEST(ColorRoles, TakenFromTheColourTable) {
  schemeToRoles(defaultColors);
  const std::uint8_t expected[kRoleCount] = {1, 15, 14, 15, 7, 7, 0, 1, 13, 12, 0};
  for (int r = 0; r < kRoleCount; ++r) {
    EXPECT_EQ(colorRoles().role[r], expected[r]) << colorRoleInfo[r].label;
  }
}

TEST(ColorRoles, RebuildTheSchemeAndLeaveTheOtherEntries) {
  HeadlessPc machine({.adapter = AdapterClass::vga});
  ui::vidReset();
  schemeToRoles(defaultColors);
  ColorScheme rebuilt = defaultColors;
  rebuilt[6] = 0x42;
  rebuilt[21] = 0x09;
  rebuilt[23] = 0x33;
  rolesToScheme(rebuilt);
  ColorScheme expected = defaultColors;
  expected[6] = 0x42;
  expected[21] = 0x09;
  expected[23] = 0x33;
  // Derived entries differ from the built-in table only where the table is
  // not itself role-derived: the separators take the window background.
  expected[15] = expected[18] = 0x71;
  EXPECT_EQ(rebuilt, expected);
}

TEST(ColorRoles, MenuBarBackgroundDecidesDisabledAndSelectedColours) {
  struct Case {
    std::uint8_t menuBackground;
    std::uint8_t disabled;
    std::uint8_t selected;
  };
  const Case cases[] = {
      {8, 0x87, 0x70}, {0, 0x08, 0x70}, {1, 0x18, 0x0F}, {7, 0x78, 0x0F}, {15, 0xF8, 0x0F}};
  HeadlessPc machine({.adapter = AdapterClass::vga});
  ui::vidReset();
  for (const Case& c : cases) {
    schemeToRoles(defaultColors);
    colorRoles().role[kRoleMenuBackground] = c.menuBackground;
    ColorScheme scheme = defaultColors;
    rolesToScheme(scheme);
    EXPECT_EQ(scheme[19], c.disabled) << int{c.menuBackground};
    EXPECT_EQ(scheme[20], c.selected) << int{c.menuBackground};
    EXPECT_EQ(scheme[16] >> 4, c.menuBackground);
    EXPECT_EQ(scheme[13], scheme[16]);
    EXPECT_EQ(scheme[15] & 0x0F, 1);  // the window background as foreground
  }
}

TEST(ColorRoles, OnAMonochromeAdapterDisabledItemsTakeTheMenuColour) {
  HeadlessPc machine({.adapter = AdapterClass::mda});
  ui::vidReset();
  for (std::uint8_t background : {0, 1, 7, 8}) {
    schemeToRoles(defaultColors);
    colorRoles().role[kRoleMenuBackground] = background;
    ColorScheme scheme = defaultColors;
    rolesToScheme(scheme);
    EXPECT_EQ(scheme[19], scheme[16]) << int{background};
  }
}

TEST(NoBlinkConvert, ClearsBit7AndKeepsTextVisible) {
  struct Case {
    std::uint8_t in;
    std::uint8_t out;
  };
  const Case cases[] = {{0xF8, 0x78}, {0x77, 0x78}, {0x9F, 0x1F}, {0x00, 0x00},
                        {0x11, 0x1E}, {0x80, 0x0F}, {0x1F, 0x1F}, {0xFF, 0x7F}};
  for (const Case& c : cases) {
    ColorScheme scheme{};
    scheme[0] = 0x1F;
    scheme[2] = 0x7F;
    scheme[5] = c.in;
    noBlinkConvert(scheme);
    EXPECT_EQ(scheme[5], c.out) << std::hex << int{c.in};
  }
}

TEST(NoBlinkConvert, ACursorLikeThePageGetsThePageColoursSwapped) {
  ColorScheme scheme{};
  scheme[0] = 0x1F;
  scheme[2] = 0x1E;
  noBlinkConvert(scheme);
  EXPECT_EQ(scheme[2], 0x71);
  // The built-in tables need no swap.
  ColorScheme colour = defaultColors;
  noBlinkConvert(colour);
  EXPECT_EQ(colour[2], 0x7F);
  ColorScheme mono = monoColors;
  noBlinkConvert(mono);
  EXPECT_EQ(mono[7], 0x78);
  EXPECT_EQ(mono[2], 0x70);
}

// The other matches of a search stand apart from the page, the link cursor
// and the found text in every scheme, and follow the roles they come from.
TEST(OtherMatchColour, ReversesThePageTextUnlessThatLooksLikeSomethingElse) {
  const struct {
    const char* name;
    std::uint8_t page;
    std::uint8_t cursor;
    std::uint8_t highlight1;
    std::uint8_t colour;
  } cases[] = {
      {"white on blue", 0x1F, 0x7F, 0x1D, 0x71},
      {"yellow on bright blue", 0x9E, 0x7F, 0x9D, 0x69},
      {"grey on black, cursor reversed", 0x07, 0x70, 0x01, 0x01},
      {"grey on grey", 0x77, 0x0F, 0x7D, 0x7D},
  };
  for (const auto& c : cases) {
    ColorScheme scheme = defaultColors;
    scheme[ui::kColorPageText] = c.page;
    scheme[ui::kColorDialog] = c.cursor;
    scheme[ui::kColorHighlight1] = c.highlight1;
    const std::uint8_t colour = otherMatchColour(scheme);
    EXPECT_EQ(colour, c.colour) << c.name;
    EXPECT_NE(colour, scheme[ui::kColorPageText]) << c.name;
    EXPECT_NE(colour, scheme[ui::kColorDialog]) << c.name;
    EXPECT_NE(colour, scheme[ui::kColorSelected]) << c.name;
  }
  EXPECT_EQ(otherMatchColour(monoColors), monoColors[ui::kColorHighlight1]);
}

}  // namespace
}  // namespace mirvo::config
