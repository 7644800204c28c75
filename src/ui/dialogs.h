// Dialog boxes, message boxes and the input line. A dialog is a template
// (a hot-area table: the header gives the box, or its width and height for a
// centred box, and the item count; each item a label position relative to
// the box) plus the label texts (entry 0 the title). The engine saves what
// the box covers, draws frame, shadow, title and labels, turns clicks on the
// labels into key codes, and restores the screen when the box closes.
// Only one dialog is open at a time; without memory the box is not shown
// (after a beep) and closing it does nothing.
#pragma once

#include <cstdint>

#include "ui/hot_area.h"
#include "ui/screen.h"

namespace mirvo::ui {

// The item code of an input field (item 3 of a template with an input line).
inline constexpr int kInputFieldCode = -255;
inline constexpr int kInputFieldItem = 3;
inline constexpr int kEditLineMaxWidth = 132;

void dlgOpen(HotArea* dialogTemplate, const char* const* texts, int centred);
void dlgClose();
bool dlgIsOpen();
Rect dlgBox();
void dlgText(const char* text, int row, int column);
// Someone who follows an input line as it is edited (a list that narrows
// as the user types): `key` sees every key or click code the editor reads
// before the editor acts on it, and answers what becomes of it; `changed`
// gets the field's text (trailing blanks cut) before the first key and
// after every key that changed it. Either may be null.
inline constexpr int kEditOwn = 0;    // the editor acts on the key as always
inline constexpr int kEditTaken = 1;  // the watcher used it: the editor ignores it
inline constexpr int kEditEnter = 2;  // the editing ends, as with Enter
struct EditWatch {
  int (*key)(int code, void* data) = nullptr;
  void (*changed)(const char* text, void* data) = nullptr;
  void* data = nullptr;
};

// `buffer` holds at least width + 2 bytes.
int dlgInput(char* buffer, int width, const char* label, int row, int column,
             const EditWatch* watch = nullptr);
int dlgWaitEvent();
// The fixed-width overtype editor on `field` (its row, from left to right);
// the buffer holds at least right - left + 2 bytes. 1 when the text is not
// empty afterwards.
int editLine(char* buffer, const HotArea& field, const EditWatch* watch = nullptr);

// Button sets of msgOpen.
inline constexpr int kMsgNoButtons = 0;
inline constexpr int kMsgOk = 1;
inline constexpr int kMsgCancel = 2;
inline constexpr int kMsgOkCancel = 3;

void msgOpen(const char* title, int width, int height, int buttons);
void msgOpenAt(const char* title, int width, int height, int left, int top);
void msgClose();
void msgLine(const char* text, int row, int alignment);

}  // namespace mirvo::ui
