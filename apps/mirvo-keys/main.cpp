// mirvo-keys: the key test program. Full screen on the terminal face, it
// shows for every key a line with `code=N`, N being what the viewer's
// kbdRead gets (int 16h AH=00h: the character, or the negated scan code
// when AL is 00h or E0h), the BIOS key word and the shift flags at
// 0040:0017; and a line `mouse=COL,ROW,BUTTONS` whenever the mouse driver's
// state changes. Esc twice in a row ends it. Like the system, it writes
// only through int 10h and reads only through int 16h and int 33h.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/devices/video.h"
#include "platform/host/terminal_run.h"
#include "platform/machine/bios_data.h"
#include "platform/machine/pc.h"

namespace {

using mirvo::platform::pc;
using mirvo::platform::pcInt;
using mirvo::platform::Registers;
namespace bios = mirvo::platform::bios;

constexpr std::uint8_t kHeaderAttribute = 0x70;
constexpr std::uint8_t kTextAttribute = 0x07;
constexpr std::uint8_t kKeyAttribute = 0x0F;
constexpr std::uint8_t kMouseAttribute = 0x0B;
// Rows 0 to 2 hold the heading, the legend and the rule, so the log starts below them.
constexpr int kFirstLogRow = 3;

struct ScreenSize {
  int rows;
  int columns;
};

// Reads the size from the BIOS data area at each call, so a caller sees the new size after a
// resize. The BIOS keeps the rows minus one: a stored 24 gives 25.
ScreenSize screenSize() {
  const auto& memory = pc().memory();
  return {memory.read8(bios::at(bios::kVideoRowsMinusOne)) + 1,
          memory.read16(bios::at(bios::kVideoColumns))};
}

// Int 10h AH=06h scrolls a window whose top and bottom rows are both included. With `lines` 0 it
// blanks the whole window; with 1 the rows move up by one and the bottom row comes in blank in
// `attribute`.
void clearRows(int top, int bottom, std::uint8_t attribute, int lines = 0) {
  const ScreenSize size = screenSize();
  Registers r;
  r.setAh(0x06);
  r.setAl(static_cast<std::uint8_t>(lines));
  r.setBh(attribute);
  r.setCh(static_cast<std::uint8_t>(top));
  r.setCl(0);
  r.setDh(static_cast<std::uint8_t>(bottom));
  r.setDl(static_cast<std::uint8_t>(size.columns - 1));
  pcInt(0x10, r);
}

// Writes `text` (code page 437 bytes) at a row, filling the rest of it.
void putRow(int row, const std::string& text, std::uint8_t attribute) {
  const ScreenSize size = screenSize();
  // AH=09h writes at the cursor without moving it, so each column first sets the position with
  // AH=02h. Text wider than the screen is cut at the last column.
  for (int column = 0; column < size.columns; ++column) {
    Registers r;
    r.setAh(0x02);
    r.setBh(0);
    r.setDh(static_cast<std::uint8_t>(row));
    r.setDl(static_cast<std::uint8_t>(column));
    pcInt(0x10, r);
    r.ax = 0;
    r.setAh(0x09);
    r.setAl(column < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[column]) : ' ');
    r.setBh(0);
    r.setBl(attribute);
    r.cx = 1;
    pcInt(0x10, r);
  }
}

void hideCursor() {
  Registers r;
  r.setAh(0x01);
  // Bit 5 of CH (20h) turns the cursor off.
  r.cx = 0x2000;
  pcInt(0x10, r);
}

class KeyLog {
 public:
  // Blanks the whole screen, so earlier log lines are gone and logging starts again at the first
  // log row.
  void drawFrame() {
    const ScreenSize size = screenSize();
    clearRows(0, size.rows - 1, kTextAttribute);
    putRow(0, " mirvo-keys: the code of each key and each mouse event. Press Esc twice to leave.",
           kHeaderAttribute);
    char line[96];
    std::snprintf(line, sizeof line, " screen %dx%d   code=kbdRead  word=BIOS key  shift=0040:0017",
                  size.columns, size.rows);
    putRow(1, line, kTextAttribute);
    putRow(2, std::string(static_cast<std::size_t>(size.columns), '\xC4'), kTextAttribute);
    next_ = kFirstLogRow;
  }

  void add(const std::string& text, std::uint8_t attribute) {
    const ScreenSize size = screenSize();
    // A screen of three rows or fewer has no room for the log; the entry is dropped.
    if (size.rows <= kFirstLogRow) return;
    // On 25 rows, `next_` is 25 once row 24 is written. Rows 3 to 24 then scroll up by one, the
    // new line goes to row 24, and `next_` is 25 again, so the next entry scrolls too.
    if (next_ >= size.rows) {
      clearRows(kFirstLogRow, size.rows - 1, kTextAttribute, 1);
      next_ = size.rows - 1;
    }
    putRow(next_++, text, attribute);
  }

 private:
  int next_ = kFirstLogRow;
};

// The names stand in bit order from bit 0: flags 05h give "RShift Ctrl", and 0 gives an empty
// string.
std::string shiftNames(std::uint8_t flags) {
  static const char* const names[8] = {"RShift", "LShift", "Ctrl", "Alt",
                                       "Scroll", "Num",    "Caps", "Ins"};
  std::string out;
  for (int bit = 0; bit < 8; ++bit) {
    if ((flags & (1 << bit)) == 0) continue;
    if (!out.empty()) out += ' ';
    out += names[bit];
  }
  return out;
}

int keysMain() {
  KeyLog log;
  hideCursor();
  log.drawFrame();
  std::uint32_t resizes = mirvo::platform::videoResizeCount(pc());

  Registers r;
  // Function 0 resets the mouse driver and answers FFFFh in AX when there is one; function 1 below
  // then shows the pointer.
  r.ax = 0x0000;
  pcInt(0x33, r);
  const bool mouse = r.ax == 0xFFFF;
  if (mouse) {
    r.ax = 0x0001;
    pcInt(0x33, r);
  } else {
    log.add("no mouse driver", kTextAttribute);
  }
  std::uint16_t lastButtons = 0, lastX = 0xFFFF, lastY = 0xFFFF;
  bool escapeBefore = false;

  for (;;) {
    // The new size needs a new frame, and `next_` must go back within the screen before anything
    // more is logged.
    if (mirvo::platform::videoResizeCount(pc()) != resizes) {
      resizes = mirvo::platform::videoResizeCount(pc());
      hideCursor();
      log.drawFrame();
    }
    r = Registers();
    // AH=01h only looks: the zero flag means no key is waiting, and a key found stays in the
    // buffer until AH=00h takes it below. Calling AH=00h straight away would block and stop the
    // mouse and resize checks.
    r.setAh(0x01);
    pcInt(0x16, r);
    if (r.zero()) {
      if (!mouse) continue;
      r = Registers();
      r.ax = 0x0003;
      pcInt(0x33, r);
      if (r.bx != lastButtons || r.cx != lastX || r.dx != lastY) {
        lastButtons = r.bx;
        lastX = r.cx;
        lastY = r.dx;
        char line[64];
        // The driver counts 8 units to a character cell: CX=80, DX=16 is column 10, row 2.
        std::snprintf(line, sizeof line, " mouse=%u,%u,%u", r.cx / 8u, r.dx / 8u, r.bx);
        log.add(line, kMouseAttribute);
      }
      continue;
    }
    r = Registers();
    r.setAh(0x00);
    pcInt(0x16, r);
    const std::uint16_t word = r.ax;
    // F1 gives the word 3B00h, so AL is 0 and the code is -59; Enter gives 1C0Dh and the code 13.
    const int code = r.al() == 0x00 || r.al() == 0xE0 ? -static_cast<int>(r.ah()) : r.al();
    const std::uint8_t flags = pc().memory().read8(bios::at(bios::kShiftFlags));
    char line[128];
    std::snprintf(line, sizeof line, " code=%d  word=%04Xh  shift=%02Xh %s", code, word, flags,
                  shiftNames(flags).c_str());
    log.add(line, kKeyAttribute);
    // Tested before `escapeBefore` is updated, so one Esc cannot end the loop. Another key in
    // between clears the flag; mouse events never get here and leave it alone.
    if (code == 27 && escapeBefore) break;
    escapeBefore = code == 27;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: mirvo-keys\n"
        "Shows, full screen, what the PC receives from this terminal: for each key\n"
        "the code the viewer reads (code=N), the BIOS key word and the shift flags,\n"
        "and mouse=COLUMN,ROW,BUTTONS for mouse events. Esc twice ends it.\n");
    return 0;
  }
  return mirvo::platform::runOnTerminal(argc, argv, keysMain);
}
