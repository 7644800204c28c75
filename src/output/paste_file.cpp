// Copy to the paste file: marking the block with the keys or the mouse,
// the confirmation, appending the lines; and opening the paste file.
#include "output/paste_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "config/config_file.h"
#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "navigation/file_list.h"
#include "platform/machine/host_clipboard.h"
#include "platform/machine/pc.h"
#include "ui/button_bar.h"
#include "ui/dialogs.h"
#include "ui/host_text.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "vocabulary/commands.h"

namespace mirvo::output {

namespace {

constexpr int kLineSize = 132;  // a page line: at most 131 characters
constexpr int kPathSize = 256;
constexpr std::uint8_t kEndOfFileMark = 0x1A;
constexpr std::uint8_t kMarkLeft = 0x10;   // ►
constexpr std::uint8_t kMarkRight = 0x11;  // ◄
constexpr int kEntryNameSize = 41;         // "NAME (text)", at most 40 characters
constexpr char kTitle[] = "Copy to Paste File";
constexpr char kFirstPrompt[] =
    "Mark Block: Move to FIRST line to copy and press Enter (Esc to Cancel)";
constexpr char kLastPrompt[] = "Move to LAST line to copy and press Enter (Esc to Cancel)";
constexpr char kConfirm[] = "Copy %1 lines of text to paste file:";
constexpr char kError[] = "Error: Unable to save to paste file.";

enum class Pick { taken, cancelled, dragged };

// The marking in progress: the first line (kNone while it is being picked)
// and the cursor line.
constexpr int kNone = -1;
struct Marking {
  int first = kNone;
  int cursor = 0;
  int lastKey = 0;
};

int lineCount() {
  return context::session().currentPage.lineCount;
}

bool marked(const Marking& m, int line) {
  if (m.first == kNone) return line == m.cursor;
  return line >= std::min(m.first, m.cursor) && line <= std::max(m.first, m.cursor);
}

// Draws one visible row: the page line in the (plain) span colours, blanks
// past its end, and the selection colour with its arrows when marked.
void drawRow(const Marking& m, int row) {
  const context::PageWindow& l = context::pageWindow();
  const int line = l.scrollTop + row;
  const int width = std::min<int>(l.textWidth, context::kLineCells - 1);
  const std::uint8_t text = context::session().settings.colors[ui::kColorPageText];
  std::array<kernel::KdbCell, context::kLineCells> cells{};
  std::uint16_t count = static_cast<std::uint16_t>(width);
  if (kernel::kdbGetLineCells(static_cast<std::uint16_t>(line), &count, cells.data(),
                              l.spanAttributes.data(),
                              context::kSpanAttributeCount) != kernel::KdbResult::ok) {
    count = 0;
  }
  for (int c = count; c < width; ++c) cells[static_cast<std::size_t>(c)] = ui::makeCell(' ', text);
  const int screenRow = l.textTop + row;
  ui::vidPutCells(cells.data(), screenRow, l.textLeft, width);
  if (line < lineCount() && marked(m, line)) {
    const std::uint8_t selected = context::session().settings.colors[ui::kColorSelected];
    ui::vidSetAttrs(screenRow, l.textLeft, l.textWidth, selected);
    ui::vidPutChar(kMarkLeft, screenRow, l.textLeft, selected);
    ui::vidPutChar(kMarkRight, screenRow, l.textLeft + l.textWidth - 1, selected);
  }
}

void drawMarking(const Marking& m) {
  ui::mouHide();
  for (int row = 0; row < context::pageWindow().textHeight; ++row) drawRow(m, row);
  context::drawScrollBar();
  ui::mouShow();
}

int lastVisibleLine() {
  const context::PageWindow& l = context::pageWindow();
  return std::min(l.scrollTop + l.textHeight, lineCount()) - 1;
}

void scrollTo(int top) {
  context::PageWindow& l = context::pageWindow();
  l.scrollTop = static_cast<std::int16_t>(std::clamp<int>(top, 0, l.maxScrollTop));
}

void moveUp(Marking& m) {
  if (m.cursor <= 0) return;
  if (m.cursor <= context::pageWindow().scrollTop) scrollTo(context::pageWindow().scrollTop - 1);
  m.cursor = std::max(m.cursor - 1, static_cast<int>(context::pageWindow().scrollTop));
}

void moveDown(Marking& m) {
  if (m.cursor >= lineCount() - 1) return;
  if (m.cursor >= lastVisibleLine()) scrollTo(context::pageWindow().scrollTop + 1);
  m.cursor = std::min(m.cursor + 1, lastVisibleLine());
}

// A marking key: true when it moved (or tried to move) the cursor.
bool moveKey(Marking& m, int key) {
  switch (key) {
    case kKeyUp:
    case '8':
      moveUp(m);
      return true;
    case kKeyDown:
    case '2':
      moveDown(m);
      return true;
    case kKeyCtrlHome:
    case '7':
      m.cursor = context::pageWindow().scrollTop;
      return true;
    case kKeyCtrlEnd:
    case '1':
      m.cursor = std::max(lastVisibleLine(), 0);
      return true;
    default:
      return false;
  }
}

bool cancelKey(int key) {
  return key == kKeyEsc || key == kKeyBackspace || key == kKeyCtrl2;
}

// What ended a wait: a key, a button, or the pointer moving to another row.
struct Event {
  int key = 0;
  bool button = false;
  bool moved = false;
};

Event waitEvent() {
  const ui::MouseState& mouse = ui::mouState();
  const bool useMouse = mouse.mouseOn != 0;
  if (useMouse) ui::mouGetState();
  const int startRow = mouse.mouseRow;
  for (;;) {
    if (ui::kbdPeek() != 0) return Event{ui::kbdRead(), false, false};
    if (!useMouse) continue;
    ui::mouGetState();
    if (mouse.mouseButtons != 0) return Event{0, true, false};
    if (mouse.mouseRow != startRow) return Event{0, false, true};
  }
}

int pointerLine() {
  const context::PageWindow& l = context::pageWindow();
  const int line = ui::mouState().mouseRow - l.textTop + l.scrollTop;
  return std::clamp(line, 0, std::max(lineCount() - 1, 0));
}

// The pointer moved: inside the text area the cursor follows it; below or
// above the text rows it acts as Down or Up; beside them it repeats the
// last key.
void followPointer(Marking& m) {
  const context::PageWindow& l = context::pageWindow();
  const ui::MouseState& mouse = ui::mouState();
  const int row = mouse.mouseRow;
  const int column = mouse.mouseColumn;
  if (row >= l.textTop + l.textHeight) {
    moveDown(m);
  } else if (row < l.textTop) {
    moveUp(m);
  } else if (column >= l.textLeft && column < l.textLeft + l.textWidth) {
    m.cursor = std::min(pointerLine(), std::max(lastVisibleLine(), 0));
  } else if (m.lastKey != 0) {
    (void)moveKey(m, m.lastKey);
  }
}

// Picks a line with the keys (or the pointer); `dragged` when a button went
// down, which picks the pointer's line at once.
Pick pickLine(Marking& m) {
  for (;;) {
    drawMarking(m);
    const Event event = waitEvent();
    if (event.button) {
      m.cursor = pointerLine();
      return Pick::dragged;
    }
    if (event.moved) {
      followPointer(m);
      continue;
    }
    if (cancelKey(event.key)) return Pick::cancelled;
    if (event.key == kKeyEnter) return Pick::taken;
    if (moveKey(m, event.key)) {
      m.lastKey = event.key;
    } else {
      ui::beepIfAllowed();
      ui::beepIfAllowed();
    }
  }
}

// The last line by dragging: the cursor follows the pointer one line at a
// time while the buttons stay down; the bottom and top rows keep scrolling.
void dragLastLine(Marking& m) {
  const context::PageWindow& l = context::pageWindow();
  const ui::MouseState& mouse = ui::mouState();
  const int top = l.textTop;
  const int bottom = l.textTop + l.textHeight - 1;
  ui::mouSetLimits(l.textLeft, l.textLeft + l.textWidth - 1, top, bottom);
  const std::uint16_t buttons = mouse.mouseButtons;
  drawMarking(m);
  for (;;) {
    platform::pc().idle();
    ui::mouGetState();
    if (mouse.mouseButtons != buttons) break;
    const int cursorRow = l.textTop + m.cursor - l.scrollTop;
    const int before = m.cursor;
    const int beforeTop = l.scrollTop;
    if (mouse.mouseRow > cursorRow || mouse.mouseRow == bottom) {
      moveDown(m);
    } else if (mouse.mouseRow < cursorRow || mouse.mouseRow == top) {
      moveUp(m);
    }
    if (m.cursor != before || l.scrollTop != beforeTop) drawMarking(m);
  }
  ui::mouSetLimits(0, ui::vidColumns() - 1, 0, ui::vidRows() - 1);
}

// Asks before copying; any answer but Esc (or a right click) confirms.
bool confirmCopy(int lines) {
  char count[6];
  ui::numToDec(count, static_cast<std::uint16_t>(lines));
  char text[64];
  ui::strFormat(text, kConfirm, count, nullptr, nullptr, sizeof text);
  ui::msgOpen(kTitle, 40, 6, ui::kMsgOkCancel);
  ui::msgLine(text, 2, 1);
  char name[kPathSize];
  ui::strCopyMax(name, pasteFileName(), 36);
  ui::strEllipsis(name, 36);
  ui::msgLine(name, 3, 1);
  const int event = ui::dlgWaitEvent();
  ui::msgClose();
  return event != kKeyEsc;
}

void showWriteError() {
  ui::beep();
  ui::msgOpen(kTitle, 40, 5, ui::kMsgOk);
  ui::msgLine(kError, 2, 1);
  (void)ui::dlgWaitEvent();
  ui::msgClose();
}

// A page line as the host's text: each character in UTF-8 (`unicode`) or
// as its code page 437 byte, and the line end, CR LF for the paste file
// (`dosFile`, where the end-of-file mark 1Ah becomes ">") or LF. Returns
// its length in `out`, -1 when the line cannot be had.
constexpr int kHostLineSize = kLineSize * 3 + 2;  // UTF-8 takes at most 3 bytes a character
int hostLine(int line, bool unicode, bool dosFile, char* out) {
  char text[kLineSize];
  if (line < 0 || kernel::kdbGetLine(static_cast<std::uint16_t>(line), kLineSize, text) !=
                      kernel::KdbResult::ok) {
    return -1;
  }
  int length = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    auto byte = static_cast<std::uint8_t>(*c);
    if (dosFile && byte == kEndOfFileMark) byte = '>';
    if (unicode) {
      length += ui::hostUtf8FromCp437(byte, out + length);
    } else {
      out[length++] = static_cast<char>(byte);
    }
  }
  if (dosFile) out[length++] = '\r';
  out[length++] = '\n';
  return length;
}

}  // namespace

const char* pasteFileName() {
  const char* name = config::configState().pasteFile;
  return name[0] != '\0' ? name : config::kDefaultPasteFile;
}

int writePasteFile(int first, int last) {
  if (first > last) std::swap(first, last);
  const char* name = pasteFileName();
  int handle = dos::dosOpen(name, dos::kOpenReadWrite);
  // Created only when there is none: creating truncates, and a file that
  // exists but would not open must keep what it holds.
  if (handle < 0 && !dos::dosFileExists(name)) handle = dos::dosCreate(name);
  if (handle < 0) {
    ui::beepIfAllowed();
    return 0;
  }
  if (dos::dosSeekEnd(handle, 0) != 0) {
    dos::dosClose(handle);
    return 0;
  }
  bool ok = true;
  const bool unicode = !config::configState().keepCp437;
  char out[kHostLineSize];
  for (int line = first; line <= last && ok; ++line) {
    const int length = hostLine(line, unicode, true, out);
    ok = length >= 0 && dos::dosWrite(handle, out, static_cast<std::uint16_t>(length)) == 0;
  }
  if (dos::dosClose(handle) != 0) ok = false;
  return ok ? 1 : 0;
}

bool copyToClipboard(int first, int last) {
  platform::Pc& pc = platform::pc();
  if (config::configState().clipboardOff || !platform::pcHasClipboard(pc)) return false;
  if (first > last) std::swap(first, last);
  platform::pcClipboardBegin(pc);
  char out[kHostLineSize];
  for (int line = first; line <= last; ++line) {
    const int length = hostLine(line, true, false, out);
    if (length < 0) return false;
    platform::pcClipboardAppend(pc, out, static_cast<std::size_t>(length));
  }
  return platform::pcClipboardSend(pc);
}

std::int16_t copyText() {
  config::ViewerSettings& settings = context::session().settings;
  if ((settings.optionFlags & config::kOptNoCopy) != 0) {
    ui::beep();
    return cmdBacktrack;
  }
  context::computeLayout();
  context::PageWindow& l = context::pageWindow();
  // Links and highlights look like the text around them while marking.
  l.spanAttributes.fill(settings.colors[ui::kColorPageText]);
  Marking m;
  m.cursor = std::min<int>(l.scrollTop, std::max(lineCount() - 1, 0));
  ui::buttonStatus(kFirstPrompt, 1);
  Pick pick = pickLine(m);
  bool copy = false;
  if (pick != Pick::cancelled) {
    m.first = m.cursor;
    if (pick == Pick::dragged) {
      dragLastLine(m);
    } else {
      ui::buttonStatus(kLastPrompt, 1);
      pick = pickLine(m);
      // A button pressed now picks the pointer's line as the last one.
      if (pick == Pick::dragged) dragLastLine(m);
    }
    ui::buttonDrawBar();
    copy = pick != Pick::cancelled;
  }
  if (copy && lineCount() > 0) {
    drawMarking(m);
    const int lines = std::abs(m.cursor - m.first) + 1;
    if (confirmCopy(lines)) {
      // The terminal's clipboard gets the lines even when the file fails.
      (void)copyToClipboard(m.first, m.cursor);
      if (writePasteFile(m.first, m.cursor) == 0) showWriteError();
    }
  }
  context::setColours(settings.colors, true);
  return cmdBacktrack;
}

bool pasteFileViewable(std::uint16_t* memory) {
  const char* name = pasteFileName();
  std::uint16_t need = 0;
  if (!dos::dosFileExists(name) || !navigation::probeTextFile(name, &need)) return false;
  if (memory != nullptr) *memory = need;
  return true;
}

std::int16_t viewPasteFile() {
  const char* name = pasteFileName();
  std::uint16_t memory = 0;
  if (!pasteFileViewable(&memory)) return pgNotFound;
  char fileName[kPathSize];
  dos::pathFileName(name, fileName, sizeof fileName);
  char entry[kPathSize + 8];
  ui::strFormat(entry, "%1 (text)", fileName, nullptr, nullptr, sizeof entry);
  ui::strEllipsis(entry, kEntryNameSize - 1);
  int index = navigation::addFileEntry(entry, name, memory, navigation::kKindText);
  // A text file of the same name elsewhere on the search path holds that
  // entry already: the paste file gets one of its own.
  if (index >= 0 && ui::strCompareNoCase(navigation::fileEntryPath(index), name) != 0) {
    ui::strFormat(entry, "%1 (paste file)", fileName, nullptr, nullptr, sizeof entry);
    ui::strEllipsis(entry, kEntryNameSize - 1);
    index = navigation::addFileEntry(entry, name, memory, navigation::kKindText);
  }
  if (index < 0 || ui::strCompareNoCase(navigation::fileEntryPath(index), name) != 0) {
    return pgNotFound;
  }
  return navigation::switchToFileEntry(index) == 0 ? cmdTextFile : cmdBacktrack;
}

}  // namespace mirvo::output
