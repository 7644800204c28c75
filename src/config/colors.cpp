// The colour scheme: built-in tables, roles and the no-blink conversion.
#include "config/colors.h"

#include "ui/screen.h"

namespace mirvo::config {

using namespace ui;

// Each entry is one attribute byte, background in the high four bits and foreground in the low
// four: 0x1F is colour 15 on background 1.
const ColorScheme defaultColors = {0x1F, 0x1E, 0x7F, 0x1D, 0x1C, 0x10, 0x3E, 0x30, 0x3F,
                                   0x1F, 0x1F, 0x1F, 0x1F, 0x70, 0x71, 0x71, 0x70, 0x71,
                                   0x71, 0x78, 0x0F, 0x08, 0x00, 0x00, 0x00};
const ColorScheme monoColors = {0x07, 0x0F, 0x70, 0x01, 0x0F, 0x07, 0x70, 0xF8, 0x70,
                                0x07, 0x07, 0x07, 0x07, 0x70, 0x70, 0x70, 0x70, 0x70,
                                0x70, 0x70, 0x0F, 0x08, 0x00, 0x00, 0x00};

const ColorRoleInfo colorRoleInfo[kRoleCount] = {
    {"Background", 'B'},         {"Text & Frame", 'T'},       {"Hyperlinks", 'H'},
    {"Cursor Foreground", 'C'},  {"Cursor Background", 'U'},  {"Menubar Background", 'M'},
    {"Menubar Characters", 'E'}, {"Menubar Hot Keys", 'K'},   {"Highlight Color #1", '1'},
    {"Highlight Color #2", '2'}, {"Highlight Color #3", '3'},
};

namespace {

// schemeToRoles fills this record and rolesToScheme reads it. colorRoles hands out a reference, so
// a caller's edits between the two reach the rebuilt scheme.
ColorRoles roles;

std::uint8_t fore(std::uint8_t a) {
  return a & 0x0F;
}
std::uint8_t back(std::uint8_t a) {
  return static_cast<std::uint8_t>(a >> 4);
}
// Both numbers are masked to four bits before they are joined, so attr(1, 15) gives 0x1F. A
// background of 8 or more sets attribute bit 7.
std::uint8_t attr(int background, int foreground) {
  return static_cast<std::uint8_t>(((background & 0x0F) << 4) | (foreground & 0x0F));
}

}  // namespace

ColorRoles& colorRoles() {
  return roles;
}

// The page text supplies the one background for all page entries, so a scheme whose link or
// highlight entries have another background loses it when rolesToScheme rebuilds them.
void schemeToRoles(const ColorScheme& s) {
  std::uint8_t* r = roles.role;
  r[kRoleBackground] = back(s[kColorPageText]);
  r[kRoleText] = fore(s[kColorPageText]);
  r[kRoleHyperlinks] = fore(s[kColorLink]);
  r[kRoleCursorForeground] = fore(s[kColorDialog]);
  r[kRoleCursorBackground] = back(s[kColorDialog]);
  r[kRoleMenuBackground] = back(s[kColorMenu]);
  r[kRoleMenuCharacters] = fore(s[kColorMenu]);
  r[kRoleMenuHotKeys] = fore(s[kColorMenuHot]);
  r[kRoleHighlight1] = fore(s[kColorHighlight1]);
  r[kRoleHighlight2] = fore(s[kColorHighlight2]);
  r[kRoleHighlight3] = fore(s[kColorHighlight3]);
}

void rolesToScheme(ColorScheme& s) {
  const std::uint8_t* r = roles.role;
  const int b = r[kRoleBackground];
  const int mb = r[kRoleMenuBackground];
  for (int entry :
       {kColorPageText, kColorPageName, kColorFrame, kColorScrollTrack, kColorScrollThumb}) {
    s[static_cast<std::size_t>(entry)] = attr(b, r[kRoleText]);
  }
  s[kColorLink] = attr(b, r[kRoleHyperlinks]);
  s[kColorHighlight1] = attr(b, r[kRoleHighlight1]);
  s[kColorHighlight2] = attr(b, r[kRoleHighlight2]);
  s[kColorHighlight3] = attr(b, r[kRoleHighlight3]);
  s[kColorDialog] = attr(r[kRoleCursorBackground], r[kRoleCursorForeground]);
  s[kColorButtonText] = s[kColorMenu] = attr(mb, r[kRoleMenuCharacters]);
  s[kColorButtonHot] = s[kColorMenuHot] = attr(mb, r[kRoleMenuHotKeys]);
  // The separator is drawn in the page background's colour on the menu background.
  s[kColorButtonSeparator] = s[kColorMenuSeparator] = attr(mb, b);
  // Foreground 8 on background 8 would be invisible, so that menu background takes foreground 7
  // instead.
  s[kColorMenuDisabled] = mb == 8 ? 0x87 : attr(mb, 8);
  s[kColorSelected] = mb != 0 && mb != 8 ? 0x0F : 0x70;
  // This must follow the assignment of kColorMenu above, whose new value it copies.
  if (vidAdapter() == kAdapterMono) s[kColorMenuDisabled] = s[kColorMenu];
}

void noBlinkConvert(ColorScheme& s) {
  for (std::uint8_t& entry : s) {
    // A 0 entry stays 0; without this test its equal halves would turn it into 0x0F.
    if (entry == 0) continue;
    entry &= 0x7F;
    const int background = entry >> 4;
    // Clearing bit 7 can make text and background the same colour. 0x91 becomes 0x11, which would
    // not be readable, and so becomes 0x1E (1 and 15 - 1 = 14).
    if (background == (entry & 0x0F)) entry = attr(background, 15 - background);
  }
  // Two backgrounds that differed only in bit 7 are now equal, which would hide the link cursor on
  // the page. It then takes the page colours swapped: page 0x1F gives 0x71, the foreground cut to
  // three bits so that bit 7 stays clear.
  if ((s[kColorDialog] & 0xF0) == (s[kColorPageText] & 0xF0)) {
    const std::uint8_t e0 = s[kColorPageText];
    s[kColorDialog] = static_cast<std::uint8_t>(((e0 & 0x70) >> 4) + ((e0 & 0x07) << 4));
  }
}

std::uint8_t otherMatchColour(const ColorScheme& s) {
  const std::uint8_t page = s[kColorPageText];
  // Page 0x1F gives 0x71. The foreground loses its intensity bit on the way to the background,
  // which keeps bit 7 clear.
  const auto reverse = static_cast<std::uint8_t>(((page & 0x07) << 4) | (page >> 4 & 0x0F));
  if (reverse == page || reverse == s[kColorDialog] || reverse == s[kColorSelected]) {
    return s[kColorHighlight1];
  }
  return reverse;
}

}  // namespace mirvo::config
