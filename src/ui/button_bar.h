// The button bar: one line of labelled keys (F1:Help, F2:Home, ...) on the
// bottom row of the button bar area, pressed by their key, by the Alt code
// of their hot letter, or by a click (which the page handles as the key).
// A database may supply its own bar through its settings "_bA".."_bT";
// without one, or without memory for it, the built-in bar is used.
//
// The option bit "hide the button bar" switches its drawing off.
#pragma once

#include <cstdint>

#include "ui/screen.h"

namespace mirvo::ui {

struct Button {
  std::uint8_t start;      // column within the bar text where the label begins
  std::uint8_t length;     // label length in columns
  std::uint8_t hotLetter;  // Alt + this presses the button, 0 for none
  std::uint8_t hotColumn;  // column drawn in the hot-key colour
  std::int16_t key;        // key code that presses the button
  std::int16_t command;    // command code the button produces
};

void buttonDrawBar();
int buttonFindKey(int key, int* command);
void buttonRect(int index, Rect* rect);
int buttonKey(int index);
int buttonCountGet();
const char* buttonBarText();
void buttonStatus(const char* text, int alignment);
void buttonLoadDatabaseBar();
// Back to the built-in bar, freeing a database's bar.
void buttonUseBuiltInBar();

}  // namespace mirvo::ui
