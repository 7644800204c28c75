// The button bar: the built-in bar, a database's own bar, drawing, keys and
// the status line written over the bar.
#include "ui/button_bar.h"

#include <algorithm>
#include <cstring>

#include "ui/color_scheme.h"
#include "ui/menus.h"
#include "ui/menus_internal.h"
#include "ui/strings.h"
#include "ui/ui_heap.h"
#include "ui/ui_settings.h"
#include "vocabulary/commands.h"

namespace mirvo::ui {

ButtonState buttonState;

namespace {

constexpr char kBuiltInText[] =
    " F1:Help\xB3"
    "F2:Home\xB3"
    "F3:Index\xB3"
    "F4:Search\xB3"
    "F9:Files\xB3"
    "F10:Exit\xB3"
    " <<- \xB3"
    " +>> \xB3"
    " Esc:GoBack   ";
static_assert(sizeof kBuiltInText - 1 == 80);

// A button gives a command or a special page under its own key.
constexpr Button button(int start, int length, char hot, int hotColumn, std::int16_t code) {
  return Button{static_cast<std::uint8_t>(start),       static_cast<std::uint8_t>(length),
                static_cast<std::uint8_t>(hot),         static_cast<std::uint8_t>(hotColumn),
                static_cast<std::int16_t>(keyOf(code)), code};
}

constexpr Button kBuiltInButtons[] = {
    button(0, 8, 0, 0, pgHelp),
    button(9, 7, 'O', 13, pgHome),
    button(17, 8, 'I', 20, pgIndex),
    button(26, 9, 'S', 29, cmdFindText),
    button(36, 8, 'L', 41, cmdFileList),
    button(45, 8, 'X', 50, cmdExit),
    button(54, 5, '-', 57, cmdBrowsePrev),
    button(60, 5, '+', 61, cmdBrowseNext),
    button(66, 15, 0, 0, cmdBacktrack),
};

constexpr int kMaxButtons = 20;
constexpr std::size_t kWorkSize = 134;
constexpr std::uint8_t kSeparator = 0xB3;
constexpr int kCellsMax = 256;

void freeDatabaseBar() {
  uiFree(buttonState.databaseButtons);
  uiFree(buttonState.databaseText);
  buttonState.databaseButtons = nullptr;
  buttonState.databaseText = nullptr;
}

const char* barText() {
  return buttonState.buttonText != nullptr ? buttonState.buttonText : kBuiltInText;
}
const Button* barButtons() {
  return buttonState.buttons != nullptr ? buttonState.buttons : kBuiltInButtons;
}
int barCount() {
  return buttonState.buttons != nullptr ? buttonState.buttonCount
                                        : static_cast<int>(std::size(kBuiltInButtons));
}
int barWidth() {
  const Rect bar = uiButtonBar();
  return bar.right - bar.left + 1;
}

std::uint16_t fieldAt(const char* value, std::size_t position) {
  if (std::strlen(value) <= position) return 0;
  std::uint16_t number = 0;
  parseHex(value + position, &number);
  return number;
}

}  // namespace

void buttonUseBuiltInBar() {
  freeDatabaseBar();
  buttonState.buttons = kBuiltInButtons;
  buttonState.buttonText = kBuiltInText;
  buttonState.buttonCount = static_cast<std::uint16_t>(std::size(kBuiltInButtons));
}

const char* buttonBarText() {
  return barText();
}

void buttonDrawBar() {
  if (uiOption(kOptHideButtonBar)) return;
  const Rect bar = uiButtonBar();
  const int width = std::min(barWidth(), kCellsMax);
  Cell cells[kCellsMax];
  for (int i = 0; i < width; ++i) cells[i] = makeCell(' ', uiColor(kColorButtonText));
  const char* text = barText();
  for (int i = 0; i < width && text[i] != '\0'; ++i) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    cells[i] = makeCell(c, uiColor(c == kSeparator ? kColorButtonSeparator : kColorButtonText));
  }
  const Button* buttons = barButtons();
  for (int b = 0; b < barCount(); ++b) {
    const int column = buttons[b].hotColumn;
    if (column < width) {
      cells[column] = makeCell(static_cast<std::uint8_t>(cells[column]), uiColor(kColorButtonHot));
    }
  }
  vidPutCells(cells, bar.bottom, bar.left, width);
}

int buttonFindKey(int key, int* command) {
  const Button* buttons = barButtons();
  for (int b = 0; b < barCount(); ++b) {
    const bool hot = buttons[b].hotLetter != 0 && menuAltKey(buttons[b].hotLetter) == key;
    if (buttons[b].key == key || hot) {
      *command = buttons[b].command;
      return 1;
    }
  }
  return 0;
}

void buttonRect(int index, Rect* rect) {
  const Rect bar = uiButtonBar();
  *rect = Rect{};
  if (index < 0 || index >= barCount()) return;
  const Button& b = barButtons()[index];
  const int left = bar.left + b.start;
  *rect = Rect{static_cast<std::uint8_t>(left), bar.bottom,
               static_cast<std::uint8_t>(std::min(left + b.length, 255)), bar.bottom};
}

int buttonKey(int index) {
  if (index < 0 || index >= barCount()) return 0;
  return barButtons()[index].key;
}

int buttonCountGet() {
  return barCount();
}

void buttonStatus(const char* text, int alignment) {
  const Rect bar = uiButtonBar();
  const int width = std::min(barWidth(), kCellsMax - 1);
  char line[kCellsMax];
  std::strncpy(line, text, static_cast<std::size_t>(width));
  line[width] = '\0';
  if (alignment == 1) {
    strCenter(line, static_cast<std::uint16_t>(width));
  } else if (alignment == 2) {
    strPadLeft(line, static_cast<std::uint16_t>(width));
  } else {
    strPadRight(line, static_cast<std::uint16_t>(width));
  }
  vidPutString(line, bar.bottom, bar.left, uiColor(kColorButtonHot));
}

void buttonLoadDatabaseBar() {
  char name[4] = "_bA";
  char value[kWorkSize];
  if (uiDatabaseSetting(value, name, sizeof value) != 0) {
    buttonUseBuiltInBar();
    return;
  }
  freeDatabaseBar();
  auto* buttons = static_cast<Button*>(uiAlloc(sizeof(Button) * kMaxButtons));
  if (buttons == nullptr) {
    buttonUseBuiltInBar();
    return;
  }
  const int width = barWidth();
  char text[kWorkSize] = "";
  std::size_t length = 0;
  int count = 0;
  for (int n = 0; n < kMaxButtons; ++n) {
    name[2] = static_cast<char>('A' + n);
    if (uiDatabaseSetting(value, name, sizeof value) != 0) break;
    const char* label = std::strlen(value) > 16 ? value + 16 : "";
    const std::size_t start = length;
    const bool shown = static_cast<int>(length) < width;
    if (shown) {
      for (const char* p = label; *p != '\0' && length < kWorkSize - 1; ++p) text[length++] = *p;
    }
    Button& b = buttons[count++];
    b.start = static_cast<std::uint8_t>(std::min<std::size_t>(start, 255));
    b.length = static_cast<std::uint8_t>(std::min<std::size_t>(length - start, 255));
    b.hotLetter = static_cast<std::uint8_t>(fieldAt(value, 10));
    b.hotColumn = static_cast<std::uint8_t>(std::min<std::size_t>(start + fieldAt(value, 13), 255));
    b.key = static_cast<std::int16_t>(fieldAt(value, 5));
    b.command = static_cast<std::int16_t>(fieldAt(value, 0));
    if (shown && length < kWorkSize - 1) text[length++] = static_cast<char>(kSeparator);
    text[length] = '\0';
  }
  if (length > 0 && static_cast<std::uint8_t>(text[length - 1]) == kSeparator)
    text[--length] = '\0';
  if (static_cast<int>(length) > width) {
    length = static_cast<std::size_t>(width);
    text[length] = '\0';
  }
  // A label cut at the bar's end is clickable only as far as it shows.
  for (int b = 0; b < count; ++b) {
    const std::size_t end = std::min<std::size_t>(length, 255);
    if (buttons[b].start >= end) {
      buttons[b].length = 0;
    } else if (buttons[b].start + buttons[b].length > end) {
      buttons[b].length = static_cast<std::uint8_t>(end - buttons[b].start);
    }
  }
  if (count > 0) {
    auto* shrunk =
        static_cast<Button*>(uiResize(buttons, sizeof(Button) * static_cast<std::size_t>(count)));
    if (shrunk != nullptr) buttons = shrunk;
  }
  auto* copy = static_cast<char*>(uiAlloc(length + 1));
  if (copy == nullptr) {
    uiFree(buttons);
    buttonUseBuiltInBar();
    return;
  }
  std::memcpy(copy, text, length + 1);
  buttonState.databaseButtons = buttons;
  buttonState.databaseText = copy;
  buttonState.buttons = buttons;
  buttonState.buttonText = copy;
  buttonState.buttonCount = static_cast<std::uint16_t>(count);
}

}  // namespace mirvo::ui
