// The key codes. Every key folds into one signed 16-bit code: a character key
// gives its character (1 to 255), any other key the negated BIOS scan code.
// These are the codes that cross files: the toolkit's editing keys, the page
// keys, the menus' shortcuts, the button bar and the command table all name
// a key from here, so each code is written once.
#pragma once

namespace mirvo {

// Character keys.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;

// Ctrl+2 gives character 0, so its code is the negated scan code of "2".
inline constexpr int kKeyCtrl2 = -3;
inline constexpr int kKeyShiftTab = -15;

// Function keys: F1 to F10 are scan codes 3Bh to 44h, Shift+F1 to F10 54h to
// 5Dh, Ctrl+F1 to F10 5Eh to 67h.
constexpr int keyF(int n) {
  return -(58 + n);
}
constexpr int keyShiftF(int n) {
  return -(83 + n);
}
constexpr int keyCtrlF(int n) {
  return -(93 + n);
}
inline constexpr int kKeyF1 = keyF(1);
inline constexpr int kKeyF2 = keyF(2);
inline constexpr int kKeyF3 = keyF(3);
inline constexpr int kKeyF4 = keyF(4);
inline constexpr int kKeyF5 = keyF(5);
inline constexpr int kKeyF6 = keyF(6);
inline constexpr int kKeyF7 = keyF(7);
inline constexpr int kKeyF8 = keyF(8);
inline constexpr int kKeyF9 = keyF(9);
inline constexpr int kKeyF10 = keyF(10);
inline constexpr int kKeyShiftF4 = keyShiftF(4);
inline constexpr int kKeyShiftF5 = keyShiftF(5);

// The cursor keys.
inline constexpr int kKeyHome = -71;
inline constexpr int kKeyUp = -72;
inline constexpr int kKeyPgUp = -73;
inline constexpr int kKeyLeft = -75;
inline constexpr int kKeyRight = -77;
inline constexpr int kKeyEnd = -79;
inline constexpr int kKeyDown = -80;
inline constexpr int kKeyPgDn = -81;
inline constexpr int kKeyDel = -83;
inline constexpr int kKeyCtrlEnd = -117;
inline constexpr int kKeyCtrlHome = -119;

// Alt with the top row: Alt+1 to Alt+9 are scan codes 78h to 80h, then
// Alt+0, Alt+- and Alt+=.
constexpr int keyAltDigit(int n) {
  return n == 0 ? -129 : -(119 + n);
}
inline constexpr int kKeyAltMinus = -130;
inline constexpr int kKeyAltEquals = -131;

}  // namespace mirvo
