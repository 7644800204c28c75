// The colour scheme's built-in tables, the conversion for screens that must
// not use attribute bit 7, and the eleven colour roles the colour dialog
// edits: taken from a scheme, and a scheme rebuilt from them. The scheme
// type and its entry numbers are the toolkit's (ui/color_scheme.h), which
// draws with it.
#pragma once

#include <cstdint>

#include "ui/color_scheme.h"

namespace mirvo::config {

using ui::ColorScheme;

extern const ColorScheme defaultColors;  // colour
extern const ColorScheme monoColors;     // black and white

// The roles, colour numbers 0 to 15, in the dialog's order.
enum ColorRole : int {
  kRoleBackground,
  kRoleText,
  kRoleHyperlinks,
  kRoleCursorForeground,
  kRoleCursorBackground,
  kRoleMenuBackground,
  kRoleMenuCharacters,
  kRoleMenuHotKeys,
  kRoleHighlight1,
  kRoleHighlight2,
  kRoleHighlight3,
  kRoleCount
};

struct ColorRoleInfo {
  const char* label;  // as the dialog shows it
  char key;           // the key that selects it
};
extern const ColorRoleInfo colorRoleInfo[kRoleCount];

struct ColorRoles {
  std::uint8_t role[kRoleCount] = {};
};

// The roles the colour dialog works on (the module's one record).
ColorRoles& colorRoles();

void schemeToRoles(const ColorScheme& scheme);
// Rebuilds the role-derived entries; entries 6, 7, 8, 21 to 24 stay. On a
// monochrome adapter disabled items take the menu colour (the menus then
// draw them in parentheses).
void rolesToScheme(ColorScheme& scheme);
void noBlinkConvert(ColorScheme& scheme);

// The quieter colour in which the text search marks the matches beside the
// one it found: the page text in reverse video (its colour behind, the
// window background in front), the way a pager shows every match. Where
// that would look like the page, the link cursor or the found text itself
// (a black-and-white scheme), highlight colour #1 is taken instead. Built
// from the Background, Text & Frame and Highlight Color #1 roles, so the
// colour dialog changes it with them; it never needs attribute bit 7.
std::uint8_t otherMatchColour(const ColorScheme& scheme);

}  // namespace mirvo::config
