// The dialog engine, message boxes and the one-line editor.
#include "ui/dialogs.h"

#include <algorithm>
#include <cstring>

#include "ui/color_scheme.h"
#include "ui/dialogs_internal.h"
#include "ui/input.h"
#include "ui/strings.h"
#include "ui/ui_heap.h"
#include "ui/ui_settings.h"
#include "ui/windows.h"

namespace mirvo::ui {

DialogState dialogState;

namespace {

constexpr std::size_t kWorkSize = 134;
constexpr std::size_t kLineSize = 138;  // the field layout's work area
constexpr std::uint8_t kTitleLeft = 0xB4;
constexpr std::uint8_t kTitleRight = 0xC3;
constexpr std::uint8_t kEditAttribute = 0x07;
constexpr std::uint8_t kLine = 0xC4;

const char* const kOk = " [OK] ";
const char* const kCancel = " [Cancel] ";
const char* const kEnterOk = " [Enter=OK] ";
const char* const kEscCancel = " [Esc=Cancel] ";

std::uint8_t byte(int v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

int labelLength(int item) {
  const char* text = dialogState.dlgTexts != nullptr ? dialogState.dlgTexts[item] : nullptr;
  return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

void initMessageTemplate() {
  HotArea* t = dialogState.messageTemplate;
  t[1] = HotArea{1, {}, kHotRelease, 0, kKeyEnter, 27};
  t[2] = HotArea{2, {}, kHotRelease, 0, kKeyEsc, 27};
}

}  // namespace

bool dlgIsOpen() {
  return dialogState.dlgSave != nullptr;
}
Rect dlgBox() {
  return dialogState.dlgRect;
}

void dlgOpen(HotArea* dialogTemplate, const char* const* texts, int centred) {
  dialogState.dlgTemplate = dialogTemplate;
  dialogState.dlgTexts = texts;
  const int columns = vidColumns();
  const int rows = vidRows();
  Rect box;
  int titleWidth = 0;
  if (centred != 0) {
    const int w = dialogTemplate[0].rect.left;
    const int h = dialogTemplate[0].rect.top;
    // A box larger than the screen starts at its edge.
    const int x = columns - w >= 2 ? (columns - w) / 2 : 0;
    const int y = rows - h >= 1 ? (rows - h - 1) / 2 : 0;
    box = Rect{byte(x), byte(y), byte(x + w), byte(y + h)};
    titleWidth = w;
  } else {
    box = dialogTemplate[0].rect;
    titleWidth = box.right - box.left + 1;
  }
  dialogState.dlgRect = box;
  const Rect saved{box.left, box.top, byte(std::min(box.right + 2, columns - 1)),
                   byte(std::min(box.bottom + 1, rows - 1))};
  dialogState.dlgSave = vidSaveArea(saved);
  if (dialogState.dlgSave == nullptr) {
    beepIfAllowed();
    return;
  }
  vidFrameShadow(box, uiColor(kColorDialog), uiColor(kColorShadow));
  const char* title = texts != nullptr ? texts[0] : nullptr;
  if (title != nullptr && title[0] != '\0') {
    // A title longer than the box is shortened so that it stays on the frame.
    char shortened[kLineSize];
    const int room = std::clamp(box.right - box.left - 3, 3, static_cast<int>(kLineSize) - 3);
    std::strncpy(shortened, title, static_cast<std::size_t>(room) + 1);
    shortened[room + 1] = '\0';
    strEllipsis(shortened, static_cast<std::uint16_t>(room));
    char line[kLineSize];
    const std::size_t length = std::strlen(shortened);
    line[0] = static_cast<char>(kTitleLeft);
    std::memcpy(line + 1, shortened, length);
    line[length + 1] = static_cast<char>(kTitleRight);
    line[length + 2] = '\0';
    const int column = box.left + std::max(0, (titleWidth - static_cast<int>(length)) / 2);
    vidPutString(line, box.top, column, uiColor(kColorDialog));
  }
  const int count = dialogTemplate[0].code;
  for (int i = 1; i <= count; ++i) {
    HotArea& item = dialogTemplate[i];
    if ((item.dialogFlags & kDialogNoLabel) != 0) continue;
    item.rect.left = byte(item.rect.left + box.left);
    item.rect.top = byte(item.rect.top + box.top);
    item.rect.bottom = item.rect.top;
    const int length = labelLength(i);
    item.rect.right = length > 0 ? byte(item.rect.left + length - 1) : item.rect.left;
  }
  dialogState.screenArea[0] = HotArea{0, {}, 0, 0, 1, 0};
  dialogState.screenArea[1] =
      HotArea{0, Rect{0, 0, byte(columns - 1), byte(rows - 1)}, kHotRelease, 0, 0, 0};
  for (int i = 1; i <= count; ++i) {
    const HotArea& item = dialogTemplate[i];
    if ((item.dialogFlags & kDialogNoLabel) != 0 || labelLength(i) == 0) continue;
    vidPutString(texts[i], item.rect.top, item.rect.left, uiColor(kColorButtonText));
  }
}

void dlgClose() {
  if (dialogState.dlgSave == nullptr) return;
  vidRestore(dialogState.dlgSave);
  uiFree(dialogState.dlgSave);
  dialogState.dlgSave = nullptr;
  const Rect box = dialogState.dlgRect;
  HotArea* t = dialogState.dlgTemplate;
  for (int i = 1; t != nullptr && i <= t[0].code; ++i) {
    if ((t[i].dialogFlags & kDialogNoLabel) != 0) continue;
    t[i].rect.left = static_cast<std::uint8_t>(t[i].rect.left - box.left);
    t[i].rect.top = static_cast<std::uint8_t>(t[i].rect.top - box.top);
    t[i].rect.right = 0;
    t[i].rect.bottom = 0;
  }
}

void dlgText(const char* text, int row, int column) {
  const Rect box = dialogState.dlgRect;
  vidPutString(text, box.top + row, box.left + column, uiColor(kColorDialog));
}

int dlgInput(char* buffer, int width, const char* label, int row, int column,
             const EditWatch* watch) {
  dlgText(label, row, column);
  const Rect box = dialogState.dlgRect;
  HotArea& field = dialogState.dlgTemplate[kInputFieldItem];
  const int left = box.left + column + static_cast<int>(std::strlen(label));
  field.rect = Rect{byte(left), byte(box.top + row), byte(left + width), byte(box.top + row)};
  return editLine(buffer, field, watch);
}

int dlgWaitEvent() {
  if (mouState().mouseOn == 0) return kbdRead();
  for (;;) {
    mouGetState();
    if (kbdPeek() != 0) return kbdRead();
    const MouseState& mouse = mouState();
    if (mouse.mouseButtons == 0) continue;
    const int buttons = mouse.mouseButtons;
    if (buttons == kButtonRight) {
      waitRelease(dialogState.screenArea[1], buttons);
      mouWaitRelease();
      return kKeyEsc;
    }
    if (dialogState.dlgTemplate == nullptr) {
      mouWaitRelease();
      return 0;
    }
    return hitHotArea(dialogState.dlgTemplate, buttons, mouse.mouseColumn, mouse.mouseRow);
  }
}

int editLine(char* buffer, const HotArea& field, const EditWatch* watch) {
  const int w = std::min(field.rect.right - field.rect.left, kEditLineMaxWidth);
  char work[kWorkSize];
  std::size_t length = std::min(std::strlen(buffer), kWorkSize - 1);
  std::memcpy(work, buffer, length);
  while (length <= static_cast<std::size_t>(w)) work[length++] = ' ';
  work[length] = '\0';
  const auto deleteAt = [&](int position) {
    std::memmove(work + position, work + position + 1,
                 length - static_cast<std::size_t>(position) - 1);
    work[length - 1] = ' ';
  };
  vidSetEditCursor();
  int p = 0;
  bool firstKey = true;
  const int row = field.rect.top;
  const int left = field.rect.left;
  // What the watcher was told last, to tell it only of changes.
  char told[kWorkSize] = {};
  bool toldOnce = false;
  const auto tell = [&] {
    if (watch == nullptr || watch->changed == nullptr) return;
    char text[kWorkSize];
    std::memcpy(text, work, length + 1);
    std::size_t end = std::strlen(text);
    while (end > 0 && text[end - 1] == ' ') --end;
    text[end] = '\0';
    if (toldOnce && std::strcmp(text, told) == 0) return;
    toldOnce = true;
    std::memcpy(told, text, end + 1);
    watch->changed(text, watch->data);
  };
  tell();
  for (bool done = false; !done;) {
    vidSetCursor(row, left + p);
    char shown[kWorkSize];
    std::memcpy(shown, work, static_cast<std::size_t>(w) + 1);
    shown[w + 1] = '\0';
    vidPutString(shown, row, left, kEditAttribute);
    int key = dlgWaitEvent();
    if (watch != nullptr && watch->key != nullptr) {
      const int answer = watch->key(key, watch->data);
      if (answer == kEditTaken) continue;  // a key the watcher took is not the first key
      if (answer == kEditEnter) key = kKeyEnter;
    }
    switch (key) {
      case kInputFieldCode:
        p = std::clamp(mouState().mouseColumn - left, 0, w);
        break;
      case kKeyDel:
        deleteAt(p);
        break;
      case kKeyEnd:
        p = 0;
        for (int i = w; i >= 0; --i) {
          if (work[i] != ' ') {
            p = i;
            break;
          }
        }
        break;
      case kKeyRight:
        if (p != w) ++p;
        break;
      case kKeyLeft:
        if (p != 0) --p;
        break;
      case kKeyHome:
        p = 0;
        break;
      case kKeyBackspace:
        if (p == 0) p = 1;
        deleteAt(p - 1);
        --p;
        break;
      case kKeyEnter:
        done = true;
        break;
      case kKeyEsc:
        work[0] = '\0';
        length = 0;
        done = true;
        break;
      default:
        if (key >= 32 && key <= 255 && p != w) {
          if (firstKey) std::memset(work, ' ', length);
          work[p++] = static_cast<char>(key);
        }
        break;
    }
    firstKey = false;
    if (!done) tell();
  }
  vidHideCursor();
  std::size_t end = std::strlen(work);
  if (end > 0) {
    while (end > 0 && work[end - 1] == ' ') --end;
    work[end] = '\0';
  }
  std::memcpy(buffer, work, end + 1);
  return end != 0 ? 1 : 0;
}

void msgOpen(const char* title, int width, int height, int buttons) {
  initMessageTemplate();
  HotArea* t = dialogState.messageTemplate;
  t[0] = HotArea{0, Rect{byte(width), byte(height), 0, 0}, 0, 0, 0, 0};
  const char** texts = dialogState.messageTexts;
  texts[0] = title;
  texts[1] = nullptr;
  texts[2] = nullptr;
  const auto centre = [&](HotArea& item, const char* label) {
    item.rect =
        Rect{byte((width - static_cast<int>(std::strlen(label))) / 2), byte(height - 1), 0, 0};
  };
  if (buttons == kMsgOk || buttons == kMsgCancel) {
    texts[1] = buttons == kMsgOk ? kOk : kCancel;
    centre(t[1], texts[1]);
    t[0].code = 1;
  } else if (buttons == kMsgOkCancel) {
    texts[1] = kEnterOk;
    texts[2] = kEscCancel;
    t[1].rect = Rect{2, byte(height - 1), 0, 0};
    t[2].rect =
        Rect{byte(width - static_cast<int>(std::strlen(kEscCancel)) - 2), byte(height - 1), 0, 0};
    t[0].code = 2;
  }
  dlgOpen(t, texts, 1);
}

void msgOpenAt(const char* title, int width, int height, int left, int top) {
  initMessageTemplate();
  HotArea* t = dialogState.messageTemplate;
  t[0] = HotArea{
      0, Rect{byte(left), byte(top), byte(left + width + 2), byte(top + height + 1)}, 0, 0, 0, 0};
  dialogState.messageTexts[0] = title;
  dlgOpen(t, dialogState.messageTexts, 0);
}

void msgClose() {
  dlgClose();
}

void msgLine(const char* text, int row, int alignment) {
  const Rect box = dialogState.dlgRect;
  const int width = std::clamp(box.right - box.left - 3, 3, static_cast<int>(kLineSize) - 2);
  char line[kLineSize];
  if (std::strcmp(text, "-") == 0) {
    std::memset(line, kLine, static_cast<std::size_t>(width));
    line[width] = '\0';
  } else {
    std::strncpy(line, text, static_cast<std::size_t>(width) + 1);
    line[width + 1] = '\0';
    if (alignment == 1) {
      strCenter(line, static_cast<std::uint16_t>(width));
    } else if (alignment == 2) {
      strPadLeft(line, static_cast<std::uint16_t>(width));
    } else {
      strPadRight(line, static_cast<std::uint16_t>(width));
    }
  }
  dlgText(line, row, 2);
}

}  // namespace mirvo::ui
