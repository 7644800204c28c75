#include "platform/host/shell_screen.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>

#include "platform/machine/cp437.h"

namespace mirvo::platform {

namespace {

ShellColour colourFrom(const VTermColor& colour) {
  ShellColour out;
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return out;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    out.kind = ShellColour::Kind::indexed;
    out.index = colour.indexed.idx;
    return out;
  }
  out.kind = ShellColour::Kind::rgb;
  out.red = colour.rgb.red;
  out.green = colour.rgb.green;
  out.blue = colour.rgb.blue;
  return out;
}

void appendNumber(std::string& out, int value) {
  out += std::to_string(value);
}

void appendColour(std::string& out, const ShellColour& colour, bool background) {
  switch (colour.kind) {
    case ShellColour::Kind::standard:
      return;
    case ShellColour::Kind::indexed:
      if (colour.index < 8) {
        out += ';';
        appendNumber(out, (background ? 40 : 30) + colour.index);
      } else if (colour.index < 16) {
        out += ';';
        appendNumber(out, (background ? 100 : 90) + colour.index - 8);
      } else {
        out += background ? ";48;5;" : ";38;5;";
        appendNumber(out, colour.index);
      }
      return;
    case ShellColour::Kind::rgb:
      out += background ? ";48;2;" : ";38;2;";
      appendNumber(out, colour.red);
      out += ';';
      appendNumber(out, colour.green);
      out += ';';
      appendNumber(out, colour.blue);
      return;
  }
}

// ANSI colour numbers to the PC's (BGR order).
constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The DEC private modes a program sets for itself that the host gives back
// after a pop-up: cursor keys, mouse reporting and its encodings, focus
// events, bracketed paste.
constexpr int kTrackedModes[] = {1, 9, 1000, 1002, 1003, 1004, 1005, 1006, 1015, 1016, 2004};
constexpr int kTrackedCount = sizeof kTrackedModes / sizeof kTrackedModes[0];

// The separators of a control sequence libvterm takes safely.
constexpr int kMostSeparators = 15;

int trackedSlot(long mode) {
  for (int i = 0; i < kTrackedCount; ++i) {
    if (kTrackedModes[i] == mode) return i;
  }
  return -1;
}

}  // namespace

std::string shellSgr(const ShellPen& pen) {
  std::string out = "\x1b[0";
  if (pen.bold) out += ";1";
  if (pen.italic) out += ";3";
  if (pen.underline == 1) out += ";4";
  if (pen.underline == 2) out += ";21";
  if (pen.underline == 3) out += ";4:3";
  if (pen.blink) out += ";5";
  if (pen.reverse) out += ";7";
  if (pen.strike) out += ";9";
  if (pen.font != 0) {
    out += ';';
    appendNumber(out, 10 + pen.font);
  }
  appendColour(out, pen.foreground, false);
  appendColour(out, pen.background, true);
  out += 'm';
  return out;
}

// One buffer of cells (the main or the alternate screen); row r is
// cells_[order_[r] * columns ...].
struct ShellGrid {
  int rows = 0;
  int columns = 0;
  std::vector<ShellCell> cells;
  std::vector<int> order;

  void reset(int newRows, int newColumns) {
    rows = newRows;
    columns = newColumns;
    cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), ShellCell{});
    order.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) order[static_cast<std::size_t>(r)] = r;
  }
  ShellCell* row(int r) {
    return &cells[static_cast<std::size_t>(order[static_cast<std::size_t>(r)]) *
                  static_cast<std::size_t>(columns)];
  }
  const ShellCell* row(int r) const {
    return &cells[static_cast<std::size_t>(order[static_cast<std::size_t>(r)]) *
                  static_cast<std::size_t>(columns)];
  }
  void resize(int newRows, int newColumns) {
    ShellGrid next;
    next.reset(newRows, newColumns);
    for (int r = 0; r < std::min(rows, newRows); ++r) {
      std::copy_n(row(r), std::min(columns, newColumns), next.row(r));
      // A wide character cut at the new edge loses its second half.
      if (newColumns < columns && next.row(r)[newColumns - 1].width == 2) {
        next.row(r)[newColumns - 1] = ShellCell{};
      }
    }
    *this = std::move(next);
  }
};

struct ShellScreen::State {
  VTerm* vt = nullptr;
  VTermState* vtState = nullptr;
  ShellGrid grids[2];
  int shown = 0;  // 1: the alternate screen
  ShellPen pen;
  ShellCursor cursor;
  int cursorShape = 0;  // VTERM_PROP_CURSORSHAPE_*; 0 never set
  bool cursorBlink = true;
  bool cursorStyleSet = false;
  int mouse = 0;  // VTERM_PROP_MOUSE_*
  std::uint64_t generation = 0;

  // The mode scanner: a small parser of its own beside libvterm's, for the
  // modes libvterm does not report and for what decides whether plain text
  // may go past libvterm (`plainText`).
  enum class Scan : std::uint8_t { ground, escape, csi, charset, string };
  Scan scan = Scan::ground;
  char escIntermediate = 0;  // the first intermediate of an escape sequence
  bool afterString = false;  // that Esc came inside a string (OSC, DCS, ...)
  bool csiPrivate = false;
  bool csiOther = false;  // a leader or intermediate other than '?'
  char csiIntermediate = 0;
  long csiParameter = 0;
  std::vector<long> csiParameters;
  int csiSeparators = 0;
  // The last character put on the screen, for a repeat (REP, CSI n b).
  std::array<char32_t, ShellCell::kMaxChars> lastChars{};
  int lastWidth = 0;
  char charsetSlot = 0;  // '(' ')' '*' '+': G0-G3 of 94; '-' '.' '/': G1-G3 of 96
  bool modes[kTrackedCount] = {};
  bool keypadApplication = false;
  char charsets[4] = {'B', 'B', 'B', 'B'};
  bool charsets96[4] = {};
  int shownSet = 0;  // the set printable ASCII shows in: SI 0, SO 1, LS2 2, LS3 3
  // What else changes how printable ASCII lands on the screen.
  bool insertMode = false;        // IRM, CSI 4 h
  bool leftRightMargins = false;  // DECLRMM, CSI ? 69 h
  bool doubleWidthLines = false;  // ESC # 3, 4 or 6 since the last reset
  bool singleShift = false;       // SS2 or SS3 waiting for its character
  std::uint64_t rowScrolls = 0;   // scrolls of whole rows up by one line

  ShellGrid& grid() { return grids[shown]; }
  const ShellGrid& grid() const { return grids[shown]; }

  void blank(ShellCell& cell) const {
    cell = ShellCell{};
    cell.pen.background = pen.background;
  }
  void eraseCells(ShellCell* from, int count) const {
    ShellCell empty;
    blank(empty);
    std::fill_n(from, count, empty);
  }
  // A half of a wide character whose other half went (moved, erased, cut
  // at an edge) goes blank too.
  void mendRow(ShellCell* row, int columns) const {
    for (int c = 0; c < columns; ++c) {
      if (row[c].width == 0 && (c == 0 || row[c - 1].width != 2)) blank(row[c]);
      if (row[c].width == 2 && (c + 1 >= columns || row[c + 1].width != 0)) blank(row[c]);
    }
  }

  // What libvterm gets other than the bytes as they came: a byte left out,
  // or a repeat (whose final byte it gets as a final it ignores, with the
  // repeated characters carried out here).
  // Or plain lines, which go past it.
  struct Edit {
    enum class Kind : std::uint8_t { drop, repeat, lines };
    std::size_t at;
    Kind kind;
    std::size_t value;  // repeat: the count; lines: where they end
  };
  // libvterm (0.1.4) reads a little past the bytes it is given on some
  // malformed sequences (a sanitizer sees it): it always gets them from a
  // buffer of our own, with zero bytes after them, which end what it reads.
  std::vector<char> fed;
  void feed(const char* bytes, std::size_t size) {
    constexpr std::size_t kSlack = 64;
    fed.assign(size + kSlack, '\0');
    std::copy_n(bytes, size, fed.begin());
    vterm_input_write(vt, fed.data(), size);
  }
  // Follows the modes in the bytes and notes the edits.
  void scanModes(const char* bytes, std::size_t size, std::vector<Edit>& edits);
  void applyModes(bool set);
  // Printable ASCII shows as itself, one cell each, written over what is
  // there: the set shown is ASCII and nothing inserts, wraps at a margin or
  // doubles the width.
  bool plainText() const {
    return charsets[shownSet] == 'B' && !charsets96[shownSet] && !insertMode && !leftRightMargins &&
           !doubleWidthLines && !singleShift;
  }
  // From `from`, just after a line feed: the end of the complete lines of
  // printable ASCII that fit the width, each ended by CR LF, before the last
  // one that writes anything (which, with what follows, libvterm gets, so
  // that its idea of the last character stays right).
  std::size_t plainLinesEnd(const char* bytes, std::size_t from, std::size_t size) const;
  // Carries plain lines out on the grid: each line's cells directly, its
  // CR LF through libvterm (which scrolls within the region it knows).
  void putPlainLines(const char* bytes, std::size_t from, std::size_t to);
  void startCsi() {
    scan = Scan::csi;
    csiPrivate = false;
    csiOther = false;
    csiIntermediate = 0;
    csiParameter = 0;
    csiParameters.clear();
    csiSeparators = 0;
  }
  void resetModes() {
    std::fill(std::begin(modes), std::end(modes), false);
    keypadApplication = false;
    std::fill(std::begin(charsets), std::end(charsets), 'B');
    std::fill(std::begin(charsets96), std::end(charsets96), false);
    shownSet = 0;
    insertMode = false;
    leftRightMargins = false;
    doubleWidthLines = false;
    singleShift = false;
  }
};

namespace {

using State = ShellScreen::State;

int onPutGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
  auto& s = *static_cast<State*>(user);
  ShellGrid& grid = s.grid();
  if (pos.row < 0 || pos.row >= grid.rows || pos.col < 0 || pos.col >= grid.columns) return 1;
  ShellCell* row = grid.row(pos.row);
  // Writing over half of a wide character leaves its other half blank.
  if (row[pos.col].width == 0 && pos.col > 0) s.blank(row[pos.col - 1]);
  const int width = info->width >= 2 && pos.col + 1 < grid.columns ? 2 : 1;
  const int after = pos.col + width;
  if (after < grid.columns && row[after].width == 0) s.blank(row[after]);
  ShellCell& cell = row[pos.col];
  cell.chars = {};
  for (int i = 0; i < ShellCell::kMaxChars && info->chars[i] != 0; ++i) {
    cell.chars[static_cast<std::size_t>(i)] = info->chars[i];
  }
  cell.width = static_cast<std::uint8_t>(width);
  cell.pen = s.pen;
  s.lastChars = cell.chars;
  s.lastWidth = info->width;
  if (width == 2) {
    ShellCell& second = row[pos.col + 1];
    second = ShellCell{};
    second.width = 0;
    second.pen = s.pen;
  }
  return 1;
}

int onMoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
  auto& s = *static_cast<State*>(user);
  s.cursor.row = pos.row;
  s.cursor.column = pos.col;
  s.cursor.visible = visible != 0;
  return 1;
}

int onScrollRect(VTermRect rect, int downward, int rightward, void* user) {
  auto& s = *static_cast<State*>(user);
  ShellGrid& grid = s.grid();
  rect.start_row = std::max(rect.start_row, 0);
  rect.end_row = std::min(rect.end_row, grid.rows);
  rect.start_col = std::max(rect.start_col, 0);
  rect.end_col = std::min(rect.end_col, grid.columns);
  const int height = rect.end_row - rect.start_row;
  const int width = rect.end_col - rect.start_col;
  if (height <= 0 || width <= 0) return 1;
  if (downward == 1 && rightward == 0 && width == grid.columns) {
    ++s.rowScrolls;
  }
  if (rightward == 0 && width == grid.columns) {
    // Whole rows: turn the ring, then blank the rows that came free.
    const int by = std::min(std::abs(downward), height);
    auto first = grid.order.begin() + rect.start_row;
    auto last = grid.order.begin() + rect.end_row;
    if (downward > 0) {
      std::rotate(first, first + by, last);
      for (int r = rect.end_row - by; r < rect.end_row; ++r) s.eraseCells(grid.row(r), width);
    } else {
      std::rotate(first, last - by, last);
      for (int r = rect.start_row; r < rect.start_row + by; ++r) s.eraseCells(grid.row(r), width);
    }
    return 1;
  }
  // Anything else (characters inserted or deleted, a scroll in columns):
  // cell by cell through a copy of the rectangle.
  std::vector<ShellCell> copy(static_cast<std::size_t>(height) * static_cast<std::size_t>(width));
  for (int r = 0; r < height; ++r) {
    std::copy_n(grid.row(rect.start_row + r) + rect.start_col, width,
                copy.begin() + static_cast<std::ptrdiff_t>(r) * width);
  }
  for (int r = 0; r < height; ++r) {
    ShellCell* row = grid.row(rect.start_row + r);
    for (int c = 0; c < width; ++c) {
      const int fromRow = r + downward;
      const int fromColumn = c + rightward;
      ShellCell& to = row[rect.start_col + c];
      if (fromRow >= 0 && fromRow < height && fromColumn >= 0 && fromColumn < width) {
        to = copy[static_cast<std::size_t>(fromRow * width + fromColumn)];
      } else {
        s.blank(to);
      }
    }
    s.mendRow(row, grid.columns);
  }
  return 1;
}

int onErase(VTermRect rect, int, void* user) {
  auto& s = *static_cast<State*>(user);
  ShellGrid& grid = s.grid();
  for (int r = std::max(rect.start_row, 0); r < std::min(rect.end_row, grid.rows); ++r) {
    const int from = std::max(rect.start_col, 0);
    const int to = std::min(rect.end_col, grid.columns);
    if (to <= from) continue;
    ShellCell* row = grid.row(r);
    s.eraseCells(row + from, to - from);
    s.mendRow(row, grid.columns);
  }
  return 1;
}

int onInitPen(void* user) {
  static_cast<State*>(user)->pen = ShellPen{};
  return 1;
}

int onSetPenAttr(VTermAttr attribute, VTermValue* value, void* user) {
  ShellPen& pen = static_cast<State*>(user)->pen;
  switch (attribute) {
    case VTERM_ATTR_BOLD:
      pen.bold = value->boolean != 0;
      break;
    case VTERM_ATTR_UNDERLINE:
      pen.underline = static_cast<std::uint8_t>(std::clamp(value->number, 0, 3));
      break;
    case VTERM_ATTR_ITALIC:
      pen.italic = value->boolean != 0;
      break;
    case VTERM_ATTR_BLINK:
      pen.blink = value->boolean != 0;
      break;
    case VTERM_ATTR_REVERSE:
      pen.reverse = value->boolean != 0;
      break;
    case VTERM_ATTR_STRIKE:
      pen.strike = value->boolean != 0;
      break;
    case VTERM_ATTR_FONT:
      pen.font = static_cast<std::uint8_t>(std::clamp(value->number, 0, 9));
      break;
    case VTERM_ATTR_FOREGROUND:
      pen.foreground = colourFrom(value->color);
      break;
    case VTERM_ATTR_BACKGROUND:
      pen.background = colourFrom(value->color);
      break;
    default:
      break;
  }
  return 1;
}

int onSetTermProp(VTermProp property, VTermValue* value, void* user) {
  auto& s = *static_cast<State*>(user);
  switch (property) {
    case VTERM_PROP_CURSORVISIBLE:
      s.cursor.visible = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORBLINK:
      s.cursorBlink = value->boolean != 0;
      s.cursorStyleSet = true;
      break;
    case VTERM_PROP_CURSORSHAPE:
      s.cursorShape = value->number;
      s.cursorStyleSet = true;
      break;
    case VTERM_PROP_ALTSCREEN: {
      const int want = value->boolean ? 1 : 0;
      if (want != s.shown) {
        s.shown = want;
        if (want == 1) {
          ShellGrid& alternate = s.grids[1];
          for (auto& cell : alternate.cells) s.blank(cell);
        }
      }
      break;
    }
    case VTERM_PROP_MOUSE:
      s.mouse = value->number;
      break;
    default:
      break;
  }
  return 1;
}

int onResize(int rows, int columns, VTermPos*, void* user) {
  auto& s = *static_cast<State*>(user);
  for (auto& grid : s.grids) grid.resize(rows, columns);
  return 1;
}

// The shell's queries are answered by the real terminal, which sees its
// output as it stands; the emulator's answers go nowhere.
void dropAnswer(const char*, std::size_t, void*) {}

constexpr VTermStateCallbacks kCallbacks = {
    onPutGlyph,   onMoveCursor,  onScrollRect, nullptr,  onErase, onInitPen,
    onSetPenAttr, onSetTermProp, nullptr,      onResize, nullptr,
};

}  // namespace

void State::applyModes(bool set) {
  if (csiOther) return;
  for (const long mode : csiParameters) {
    if (!csiPrivate) {
      if (mode == 4) insertMode = set;
      continue;
    }
    if (mode == 69) leftRightMargins = set;
    const int slot = trackedSlot(mode);
    if (slot >= 0) modes[slot] = set;
  }
}

std::size_t State::plainLinesEnd(const char* bytes, std::size_t from, std::size_t size) const {
  const auto width = static_cast<std::size_t>(grid().columns);
  std::size_t lastWriting = from;  // where the last line with characters starts
  for (std::size_t at = from;;) {
    std::size_t text = at;
    while (text < size && bytes[text] >= 0x20 && bytes[text] <= 0x7E) ++text;
    if (text - at > width || text + 1 >= size || bytes[text] != '\r' || bytes[text + 1] != '\n') {
      return lastWriting;
    }
    if (text > at) lastWriting = at;
    at = text + 2;
  }
}

void State::putPlainLines(const char* bytes, std::size_t from, std::size_t to) {
  ShellGrid& lines = grid();
  // Only from the first column (a CR that a left margin would stop short
  // of, or a one-column screen whose wrap is still to come, go the long way).
  if (cursor.column != 0 || lines.columns < 2) {
    feed(bytes + from, to - from);
    return;
  }
  // The lines still to come.
  auto left = static_cast<std::size_t>(std::count(bytes + from, bytes + to, '\n'));
  const auto keeps = static_cast<std::size_t>(lines.rows - 1);
  for (std::size_t at = from; at < to;) {
    std::size_t text = at;
    while (bytes[text] != '\r') ++text;
    const int count = static_cast<int>(text - at);
    if (count > 0) {
      ShellCell* row = lines.row(cursor.row);
      for (int c = 0; c < count; ++c) {
        ShellCell& cell = row[c];
        cell = ShellCell{};
        cell.chars[0] = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(c)]);
        cell.pen = pen;
      }
      // Over half of a wide character, as onPutGlyph does.
      if (count < lines.columns && row[count].width == 0) blank(row[count]);
    }
    const std::uint64_t before = rowScrolls;
    feed("\r\n", 2);
    at = text + 2;
    --left;
    // That line feed scrolled whole rows (the cursor is at the foot of the
    // screen or of its scroll region), as each one after it will: of the
    // lines to come only the last rows - 1 can stay, and drawing them turns
    // the rows often enough that what was there before goes all the same.
    if (rowScrolls != before && left > keeps) {
      for (std::size_t skip = left - keeps; skip > 0; --skip) {
        at = static_cast<std::size_t>(std::find(bytes + at, bytes + to, '\n') - bytes) + 1;
      }
      left = keeps;
    }
  }
}

void State::scanModes(const char* bytes, std::size_t size, std::vector<Edit>& edits) {
  for (std::size_t i = 0; i < size; ++i) {
    if (scan == Scan::ground) {
      // Text goes by fast: only Esc, SO, SI and the line feed matter here.
      if (i<size&& static_cast<unsigned char>(bytes[i])> 0x1B) singleShift = false;
      while (i<size&& static_cast<unsigned char>(bytes[i])> 0x1B) ++i;
      if (i == size) break;
    }
    const auto byte = static_cast<unsigned char>(bytes[i]);
    switch (scan) {
      case Scan::ground:
        if (byte == 0x1B) {
          scan = Scan::escape;
          escIntermediate = 0;
          afterString = false;
        } else if (byte == 0x0E) {
          shownSet = 1;
        } else if (byte == 0x0F) {
          shownSet = 0;
        } else if (byte == '\n' && plainText()) {
          const std::size_t end = plainLinesEnd(bytes, i + 1, size);
          if (end > i + 1) {
            edits.push_back({i + 1, Edit::Kind::lines, end});
            i = end - 1;
          }
        }
        break;
      case Scan::escape:
        // A control inside a sequence is carried out and the sequence goes
        // on, as libvterm does; CAN and SUB end it. Bytes of no sequence
        // keep it too: taking too much for a sequence only drops parameters.
        if ((byte < 0x20 && byte != 0x1B) || byte >= 0x7F) {
          if (byte == 0x18 || byte == 0x1A) {
            scan = Scan::ground;
            afterString = false;
          } else if (afterString && byte < 0x20) {
            // As inside the string: libvterm (0.1.4) reads past the bytes it
            // was given on a control between a string's Esc and its "\".
            edits.push_back({i, Edit::Kind::drop, 0});
          }
          break;
        }
        scan = Scan::ground;
        afterString = false;
        {
          // What follows an intermediate is taken as without one, as
          // libvterm may: a sequence it starts is followed all the same.
          const char intermediate = escIntermediate;
          escIntermediate = 0;
          if (byte == '[') {
            startCsi();
          } else if (intermediate == 0 && std::strchr("()*+-./", byte) != nullptr) {
            charsetSlot = static_cast<char>(byte);
            scan = Scan::charset;
          } else if (byte >= 0x20 && byte <= 0x2F) {
            escIntermediate = intermediate != 0 ? intermediate : static_cast<char>(byte);
            scan = Scan::escape;  // an intermediate: the sequence goes on
          } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
            scan = Scan::string;
          } else if (intermediate == '#') {
            // DECDHL and DECDWL: a line of double width from here on.
            if (byte == '3' || byte == '4' || byte == '6') doubleWidthLines = true;
          } else if (byte == '=') {
            keypadApplication = true;
          } else if (byte == '>') {
            keypadApplication = false;
          } else if (byte == 'c') {
            resetModes();
          } else if (intermediate == 0 && (byte == 'N' || byte == 'O')) {
            singleShift = true;
          } else if (intermediate == 0 && (byte == 'n' || byte == 'o')) {
            shownSet = byte == 'n' ? 2 : 3;
          } else if (byte == 0x1B) {
            scan = Scan::escape;
          }
        }
        break;
      case Scan::charset:
        if (byte < 0x20 || byte >= 0x7F) {
          if (byte == 0x18 || byte == 0x1A) scan = Scan::ground;
          if (byte == 0x1B) scan = Scan::escape;
          break;
        }
        if (byte <= 0x2F) {
          // A second intermediate: no designation (libvterm ignores it),
          // and a "[" after it starts a control sequence there.
          escIntermediate = charsetSlot;
          scan = Scan::escape;
          break;
        }
        {
          const char* slots = "()*+-./";
          const auto at = static_cast<int>(std::strchr(slots, charsetSlot) - slots);
          const int set = at < 4 ? at : at - 3;
          charsets[set] = static_cast<char>(byte);
          charsets96[set] = at >= 4;
        }
        scan = Scan::ground;
        if (byte == '[') startCsi();  // if libvterm took it for one
        break;
      case Scan::csi:
        // libvterm (0.1.4) writes past its argument array from the 17th
        // argument on: the parameters after the 16th never reach it.
        if (csiSeparators >= kMostSeparators && byte >= '0' && byte <= ';') {
          edits.push_back({i, Edit::Kind::drop, 0});
          break;
        }
        if (byte >= '0' && byte <= '9') {
          if (csiParameter < 100000) csiParameter = csiParameter * 10 + (byte - '0');
        } else if (byte == ';' || byte == ':') {
          if (csiParameters.size() < kMostSeparators) csiParameters.push_back(csiParameter);
          csiParameter = 0;
          ++csiSeparators;
        } else if (byte == '?' && csiParameters.empty() && csiParameter == 0) {
          csiPrivate = true;
        } else if (byte >= 0x20 && byte <= 0x3F) {
          csiOther = true;
          if (byte <= 0x2F && csiIntermediate == 0) csiIntermediate = static_cast<char>(byte);
        } else if (byte >= 0x40 && byte <= 0x7E) {
          csiParameters.push_back(csiParameter);
          if (byte == 'h' || byte == 'l') applyModes(byte == 'h');
          // libvterm (0.1.4) loops for ever on a repeat with no character
          // before it: repeats are carried out here.
          if (byte == 'b' && !csiPrivate && !csiOther) {
            edits.push_back({i, Edit::Kind::repeat,
                             static_cast<std::size_t>(std::max(csiParameters.front(), 1L))});
          }
          scan = Scan::ground;
        } else if (byte == 0x1B) {
          scan = Scan::escape;
        } else if (byte == 0x18 || byte == 0x1A) {
          scan = Scan::ground;
        }
        break;
      case Scan::string:
        // BEL ends it; Esc ends it too (with "\" as the string terminator,
        // else starting a sequence), as in libvterm and xterm; CAN and SUB
        // cut it off.
        if (byte == 0x07 || byte == 0x18 || byte == 0x1A) {
          scan = Scan::ground;
        } else if (byte == 0x1B) {
          scan = Scan::escape;
          escIntermediate = 0;
          afterString = true;
        } else if (byte < 0x20) {
          // Other controls mean nothing in a string, and libvterm (0.1.4)
          // reads past the bytes it was given after one.
          edits.push_back({i, Edit::Kind::drop, 0});
        }
        break;
    }
  }
}

ShellScreen::ShellScreen(int rows, int columns) : state_(std::make_unique<State>()) {
  State& s = *state_;
  for (auto& grid : s.grids) grid.reset(rows, columns);
  s.vt = vterm_new(rows, columns);
  vterm_set_utf8(s.vt, 1);
  vterm_output_set_callback(s.vt, dropAnswer, nullptr);
  s.vtState = vterm_obtain_state(s.vt);
  vterm_state_set_callbacks(s.vtState, &kCallbacks, &s);
  vterm_state_reset(s.vtState, 1);
}

ShellScreen::~ShellScreen() {
  vterm_free(state_->vt);
}

void ShellScreen::write(const char* bytes, std::size_t size) {
  State& s = *state_;
  std::vector<State::Edit> edits;
  s.scanModes(bytes, size, edits);
  std::size_t from = 0;
  for (const State::Edit& edit : edits) {
    s.feed(bytes + from, edit.at - from);
    if (edit.kind == State::Edit::Kind::lines) {
      s.putPlainLines(bytes, edit.at, edit.value);
      from = edit.value;
      continue;
    }
    from = edit.at + 1;
    if (edit.kind == State::Edit::Kind::drop) continue;
    // The repeat: a final libvterm ignores ends the sequence, then the last
    // character again, as far as the end of the line.
    s.feed("y", 1);
    if (s.lastWidth < 1 || s.lastChars[0] == 0) continue;
    const long room = (s.grid().columns - s.cursor.column) / s.lastWidth;
    std::string text;
    for (const char32_t code : s.lastChars) {
      if (code == 0) break;
      appendUtf8(text, code);
    }
    std::string repeated;
    for (long n = std::min(static_cast<long>(edit.value), room); n > 0; --n) repeated += text;
    s.feed(repeated.data(), repeated.size());
  }
  s.feed(bytes + from, size - from);
  ++s.generation;
}

void ShellScreen::resize(int rows, int columns) {
  State& s = *state_;
  if (rows < 1 || columns < 1 || (rows == s.grid().rows && columns == s.grid().columns)) return;
  // A terminal drops its scroll region when it is resized; libvterm (0.1.4)
  // keeps it and then scrolls past its rows. The region goes first, and the
  // cursor comes back where it was.
  const ShellCursor was = cursor();
  s.feed("\x1b[r", 3);
  vterm_set_size(s.vt, rows, columns);
  const std::string back = "\x1b[" + std::to_string(std::min(was.row, rows - 1) + 1) + ";" +
                           std::to_string(std::min(was.column, columns - 1) + 1) + "H";
  s.feed(back.data(), back.size());
  // libvterm leaves the grid to us when its resize callback takes it.
  for (auto& grid : s.grids) {
    if (grid.rows != rows || grid.columns != columns) grid.resize(rows, columns);
  }
  VTermPos position{};
  vterm_state_get_cursorpos(s.vtState, &position);
  s.cursor.row = position.row;
  s.cursor.column = position.col;
  ++s.generation;
}

int ShellScreen::rows() const {
  return state_->grid().rows;
}

int ShellScreen::columns() const {
  return state_->grid().columns;
}

const ShellCell& ShellScreen::cell(int row, int column) const {
  return state_->grid().row(row)[column];
}

ShellCursor ShellScreen::cursor() const {
  // libvterm may leave the cursor just past the last column (a wrap to come).
  ShellCursor cursor = state_->cursor;
  cursor.row = std::clamp(cursor.row, 0, rows() - 1);
  cursor.column = std::clamp(cursor.column, 0, columns() - 1);
  return cursor;
}

std::uint64_t ShellScreen::generation() const {
  return state_->generation;
}

bool ShellScreen::wantsMouse() const {
  const State& s = *state_;
  return s.mouse != VTERM_PROP_MOUSE_NONE || s.modes[trackedSlot(9)];
}

bool ShellScreen::wantsBracketedPaste() const {
  return state_->modes[trackedSlot(2004)];
}

void ShellScreen::textView(std::vector<std::uint16_t>& words) const {
  const State& s = *state_;
  const ShellGrid& grid = s.grid();
  words.resize(static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.columns));
  auto pcColour = [&s](const ShellColour& colour, std::uint8_t fallback) -> std::uint8_t {
    if (colour.kind == ShellColour::Kind::standard) return fallback;
    if (colour.kind == ShellColour::Kind::indexed && colour.index < 16) {
      return static_cast<std::uint8_t>(kAnsiToPc[colour.index & 7] | (colour.index >= 8 ? 8 : 0));
    }
    VTermColor rgb{};
    if (colour.kind == ShellColour::Kind::indexed) {
      vterm_color_indexed(&rgb, colour.index);
      vterm_state_convert_color_to_rgb(s.vtState, &rgb);
    } else {
      vterm_color_rgb(&rgb, colour.red, colour.green, colour.blue);
    }
    const int r = rgb.rgb.red, g = rgb.rgb.green, b = rgb.rgb.blue;
    const int bright = (r > 170 || g > 170 || b > 170) ? 8 : 0;
    return static_cast<std::uint8_t>((r > 85 ? 4 : 0) | (g > 85 ? 2 : 0) | (b > 85 ? 1 : 0) |
                                     bright);
  };
  std::size_t at = 0;
  for (int r = 0; r < grid.rows; ++r) {
    const ShellCell* row = grid.row(r);
    for (int c = 0; c < grid.columns; ++c) {
      const ShellCell& cell = row[c];
      std::uint8_t character = ' ';
      if (cell.width != 0 && cell.chars[0] != 0) {
        const auto mapped = cp437FromUnicode(cell.chars[0]);
        character = mapped.has_value() ? *mapped : '?';
      }
      std::uint8_t fg = pcColour(cell.pen.foreground, 7);
      std::uint8_t bg = pcColour(cell.pen.background, 0);
      if (cell.pen.bold) fg |= 8;
      if (cell.pen.reverse) std::swap(fg, bg);
      const auto attribute = static_cast<std::uint8_t>((bg & 7) << 4 | (fg & 0x0F));
      words[at++] = static_cast<std::uint16_t>(character | attribute << 8);
    }
  }
}

void ShellScreen::repaint(std::string& out) const {
  const State& s = *state_;
  const ShellGrid& grid = s.grid();
  // From a known state: plain pen, the ASCII set shown, everything cleared.
  out += "\x1b[0m\x1b(B\x0f\x1b[H\x1b[2J";
  const ShellPen plain;
  for (int r = 0; r < grid.rows; ++r) {
    const ShellCell* row = grid.row(r);
    // Cells past the last one that shows anything are left as cleared.
    int end = grid.columns;
    while (end > 0 && row[end - 1].chars[0] == 0 && row[end - 1].width == 1 &&
           row[end - 1].pen == plain) {
      --end;
    }
    if (end == 0) continue;
    out += "\x1b[";
    appendNumber(out, r + 1);
    out += "H";
    ShellPen current = plain;
    bool first = true;
    for (int c = 0; c < end; ++c) {
      const ShellCell& cell = row[c];
      if (cell.width == 0) {
        if (c > 0 && row[c - 1].width == 2) continue;  // covered by the wide one
      }
      if (first || !(cell.pen == current)) {
        out += shellSgr(cell.pen);
        current = cell.pen;
        first = false;
      }
      if (cell.width == 0 || cell.chars[0] == 0) {
        // Blank cells stay blank (erased with their background), not spaces.
        int run = 1;
        while (c + run < end && row[c + run].chars[0] == 0 && row[c + run].pen == cell.pen &&
               (row[c + run].width == 1 || row[c + run - 1].width != 2)) {
          ++run;
        }
        out += "\x1b[";
        appendNumber(out, run);
        out += "X\x1b[";
        appendNumber(out, run);
        out += 'C';
        c += run - 1;
        continue;
      }
      for (const char32_t code : cell.chars) {
        if (code == 0) break;
        appendUtf8(out, code);
      }
    }
    out += "\x1b[0m";
  }
  const ShellCursor at = cursor();
  out += "\x1b[";
  appendNumber(out, at.row + 1);
  out += ';';
  appendNumber(out, at.column + 1);
  out += 'H';
  out += shellSgr(s.pen);
}

void ShellScreen::modes(std::string& out) const {
  const State& s = *state_;
  for (int i = 0; i < kTrackedCount; ++i) {
    out += "\x1b[?";
    appendNumber(out, kTrackedModes[i]);
    out += s.modes[i] ? 'h' : 'l';
  }
  out += s.keypadApplication ? "\x1b=" : "\x1b>";
  for (int set = 0; set < 4; ++set) {
    if (set == 0 && s.charsets96[0]) continue;  // G0 holds no set of 96
    out += '\x1b';
    out += (s.charsets96[set] ? " -./" : "()*+")[set];
    out += s.charsets[set];
  }
  out += s.shownSet == 1 ? '\x0e' : '\x0f';
  if (s.shownSet >= 2) out += s.shownSet == 2 ? "\x1bn" : "\x1bo";
  if (s.cursorStyleSet) {
    // DECSCUSR: 1/2 block, 3/4 underline, 5/6 bar; odd numbers blink.
    const int shape = s.cursorShape == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? 3
                      : s.cursorShape == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? 5
                                                                         : 1;
    out += "\x1b[";
    appendNumber(out, shape + (s.cursorBlink ? 0 : 1));
    out += " q";
  }
  out += s.cursor.visible ? "\x1b[?25h" : "\x1b[?25l";
}

}  // namespace mirvo::platform
