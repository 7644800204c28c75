// What the toolkit reads from the viewer's settings and layout: the option
// word, the current colour scheme, the rows of the menu bar and the button
// bar, and the hooks through which the menus call back into the viewer and
// the setup module. The viewer binds these once when its session starts; the
// toolkit never keeps a copy, so a setting toggled later is seen at once.
//
// Until bound, the option word is 0 and the scheme is light grey on black
// in every entry.
#pragma once

#include <cstdint>

#include "ui/color_scheme.h"
#include "ui/screen.h"

namespace mirvo::ui {

// Bits of the option word the toolkit looks at.
inline constexpr std::uint16_t kOptSnowControl = 0x0001;
inline constexpr std::uint16_t kOptNoBeep = 0x0020;
inline constexpr std::uint16_t kOptMouseIgnore = 0x0040;
inline constexpr std::uint16_t kOptNoPointerChars = 0x0100;
inline constexpr std::uint16_t kOptHideButtonBar = 0x2000;
inline constexpr std::uint16_t kOptHideMenuBar = 0x4000;

void uiBindOptions(const std::uint16_t* optionFlags);
void uiBindScheme(const ColorScheme* scheme);
std::uint16_t uiOptions();
bool uiOption(std::uint16_t bit);
std::uint8_t uiColor(int entry);

// Where the window layout puts the two bars (their rows and columns).
void uiSetBars(const Rect& menuBar, const Rect& buttonBar);
Rect uiMenuBar();
Rect uiButtonBar();

// Hooks of the later layers; null means nothing to do.
using UiHook = void (*)();
// Redraws the database short name on the menu bar after the bar was drawn.
void uiSetShortNameHook(UiHook hook);
// Refreshes the check marks and states of the setup items before a menu opens.
void uiSetMenuRefreshHook(UiHook hook);
void uiRunShortNameHook();
void uiRunMenuRefreshHook();

// A setting (name=value) of the open database, as the kernel answers: 0
// with the value copied, 6 no database, 7 absent, 8 too long for `size`.
// The lookup is the kernel's unless another is set (null: the kernel's).
using SettingLookup = int (*)(char* value, const char* name, std::uint16_t size);
void uiSetSettingLookup(SettingLookup lookup);
int uiDatabaseSetting(char* value, const char* name, std::uint16_t size);

// The toolkit's reset: forgets the screen, the mouse, the saved windows, the
// menus' and the button bar's changes, and every binding and hook above
// (a new PC in tests). Each layer above has one reset that ends in this.
void uiReset();

}  // namespace mirvo::ui
