// Picture pages: the graphics mode, the text lines, the pictures, the title
// and key lines, the keys, browsing in graphics, and the way back to the
// text mode.
#include "viewer/picture_pages.h"

#include <algorithm>
#include <cstring>

#include "dos/dos.h"
#include "kernel/near_heap.h"
#include "navigation/backtrack.h"
#include "navigation/history.h"
#include "platform/machine/pc.h"
#include "ui/button_bar.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "viewer/page_layout.h"
#include "viewer/viewer_internal.h"
#include "vocabulary/commands.h"

namespace mirvo::viewer {

namespace {

using kernel::KdbResult;
using platform::pc;

constexpr int kScreenPixels = 640;
constexpr int kRowBytes = 80;  // bytes of one pixel row in the A000h window
constexpr std::uint16_t kGraphicsSegment = 0xA000;
constexpr std::uint8_t kTextColour = 15;
constexpr std::uint8_t kBarCharacter = 0xDB;
constexpr std::uint8_t kBarTextAttribute = 0x8F;  // exclusive-or: dark on the bar
constexpr int kBarCells = 80;
constexpr std::size_t kRowBufferSlack = 20;
constexpr std::uint64_t kTitleMs = 1500;
constexpr const char* kPressAnyKey = " Press any key to continue... ";

constexpr std::uint8_t kModeEga = 0x10;
constexpr std::uint8_t kModeVgaTwoColours = 0x11;
constexpr std::uint8_t kModeVgaColours = 0x12;

// The vertical letter goes in the low byte and the horizontal one in the high byte, so 'T','L'
// (0x54, 0x4C) gives 0x4C54, which a little-endian word holds in memory as the text "TL".
constexpr std::uint16_t placementCode(char vertical, char horizontal) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(vertical) |
                                    static_cast<std::uint8_t>(horizontal) << 8);
}

// The text mode to go back to, as the screen layer saw it just before the
// switch, so a line count changed since the viewer started (/H, the Window
// Size menu, a resize) comes back too.
struct TextMode {
  std::uint8_t mode = 3;
  std::uint16_t rows = 25;
  std::uint8_t blinkOn = 1;
};

// The sequencer and the graphics controller each share one port pair: the register number goes to
// the port itself, then the value to the port above it, so the order of the two writes matters.
void outIndexed(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
  pc().out8(port, index);
  pc().out8(static_cast<std::uint16_t>(port + 1), value);
}

constexpr std::uint16_t kSequencer = 0x3C4;
constexpr std::uint16_t kGraphicsController = 0x3CE;
constexpr std::uint8_t kMapMask = 0x02;
constexpr std::uint8_t kGcMode = 0x05;

// Writes `text` at (row, column) with int 10h function 13h, the string
// passed through `scratch` in the PC's memory.
void biosWriteString(platform::RealAddress scratch, const char* text, int row, int column,
                     std::uint8_t attribute) {
  // The text is copied without its terminator because CX carries the length. Scratch must have
  // room for the whole string.
  const std::size_t length = std::strlen(text);
  if (length == 0) return;
  platform::LinearAddress at = scratch.linear();
  for (std::size_t i = 0; i < length; ++i, at = at.plus(1)) {
    pc().memory().write8(at, static_cast<std::uint8_t>(text[i]));
  }
  platform::Registers r;
  // AL = 0 makes BL the attribute of the whole string and leaves the cursor where it was.
  r.ax = 0x1300;
  r.bx = attribute;  // page 0
  r.cx = static_cast<std::uint16_t>(length);
  r.setDh(static_cast<std::uint8_t>(row));
  r.setDl(static_cast<std::uint8_t>(column));
  r.es = scratch.segment;
  r.bp = scratch.offset;
  platform::pcInt(0x10, r);
}

// A row of full blocks in colour 15 with `text` centred on it.
void drawBar(platform::RealAddress scratch, const char* text, int row, int columns) {
  // Function 09h writes at the cursor and takes no position, so the cursor is set to the start of
  // the row first.
  platform::Registers r;
  r.setAh(0x02);
  r.setDh(static_cast<std::uint8_t>(row));
  r.setDl(0);
  platform::pcInt(0x10, r);
  // Fresh registers, so nothing the first call returned reaches the second.
  r = platform::Registers{};
  r.setAh(0x09);
  r.setAl(kBarCharacter);
  r.bx = kTextColour;
  r.cx = static_cast<std::uint16_t>(std::min(kBarCells, columns));
  platform::pcInt(0x10, r);
  const int length = static_cast<int>(std::strlen(text));
  // The 30 characters of the key prompt on 80 columns start at (80 - 30) / 2 = 25. A text wider
  // than the row starts at column 0.
  biosWriteString(scratch, text, row, std::max(0, (columns - length) / 2), kBarTextAttribute);
}

// Clears the graphics screen (pixels and text) to colour 0.
void clearGraphics(int rows, int columns) {
  platform::Registers r;
  // Scrolling by zero lines (AL = 0) makes the BIOS blank the whole window given by CX and DX,
  // with the colour in BH.
  r.ax = 0x0600;
  r.bx = 0;
  r.cx = 0;
  r.setDh(static_cast<std::uint8_t>(rows - 1));
  r.setDl(static_cast<std::uint8_t>(columns - 1));
  platform::pcInt(0x10, r);
}

// Setting the mode resets the line count and the blink setting, so both are put back after it. The
// closing detection lets the screen layer see the final state.
void restoreTextMode(const TextMode& saved) {
  ui::vidSetMode(saved.mode);
  ui::vidDetect();
  // The line count and its font; on monochrome and CGA this does nothing.
  ui::vidSetLines(saved.rows);
  ui::vidSetBlink(saved.blinkOn != 0 ? 0 : 1);
  ui::vidDetect();
}

// EGA has one mode for every page. On VGA the picture with the most planes decides: pages with
// only one-plane pictures get the two-colour mode, while one plane beside four gives the 16-colour
// mode. A picture that cannot be read is passed over here, and if none can be read planes stays 0,
// which also gives 16 colours.
std::uint8_t graphicsModeFor(std::uint16_t adapter) {
  if (adapter == ui::kAdapterEga) return kModeEga;
  int planes = 0;
  const std::uint16_t count = context::session().currentPage.pictureCount;
  for (std::uint16_t i = 0; i < count; ++i) {
    kernel::PictureInfo info;
    if (kernel::kdbGetPicture(i, &info) == KdbResult::ok) {
      planes = std::max<int>(planes, info.planes);
    }
  }
  return planes == 1 ? kModeVgaTwoColours : kModeVgaColours;
}

// Anything but whole ends the showing of the page. Only noMemory is also reported to the user.
enum class Drawn : std::uint8_t { whole, noPicture, noMemory };

// One page: text, pictures, title and key lines. Stops when a picture
// cannot be had or no row buffer is left for it.
Drawn drawPictureScreen(platform::RealAddress scratch) {
  const int rows = ui::vidRows();
  const int columns = ui::vidColumns();
  const std::uint32_t flags = context::session().currentPage.pageFlags;
  const bool titleShown = (flags & kPageNoNoteTitle) == 0;
  const bool keyLineShown = (flags & kPagePictureOption) == 0;

  const int firstRow = titleShown ? 1 : 0;
  // With 30 rows and both bars, the text gets 28 rows, from row 1 to row 28.
  const int textRows = rows - firstRow - (keyLineShown ? 1 : 0);
  char text[kLineCells];
  // Bounded by the array, so kdbGetLine is never told of more room than text has.
  const std::uint16_t width = static_cast<std::uint16_t>(std::min(columns + 1, kLineCells));
  for (int i = 0; i < textRows && i < context::session().currentPage.lineCount; ++i) {
    if (kernel::kdbGetLine(static_cast<std::uint16_t>(i), width, text) != KdbResult::ok) break;
    biosWriteString(scratch, text, firstRow + i, 0, kTextColour);
  }

  for (std::uint16_t i = 0; i < context::session().currentPage.pictureCount; ++i) {
    kernel::PictureInfo info;
    if (kernel::kdbGetPicture(i, &info) != KdbResult::ok) return Drawn::noPicture;
    // Room for one decoded row with all its planes one after another: 4 planes of 80 bytes need
    // 320, plus the slack. The buffer is freed after each picture, so only one is held at a time.
    const std::size_t bytes = std::size_t{info.planes} * info.rowBytes + kRowBufferSlack;
    // The heap's report of a failed allocation would not show in graphics:
    // it is made once the text mode is back.
    if (kernel::nearHeapLargestFree(kernel::nearHeap()) < bytes) return Drawn::noMemory;
    auto* buffer = static_cast<std::uint8_t*>(kernel::nearHeapAllocate(kernel::nearHeap(), bytes));
    if (buffer == nullptr) return Drawn::noMemory;
    // A picture that drawPicture rejects is left out silently, and the page still counts as whole.
    drawPicture(info, buffer, titleShown, keyLineShown);
    kernel::nearHeapFree(kernel::nearHeap(), buffer);
  }

  // The bars come last, so they lie over any text or picture pixels in their rows.
  if (titleShown) drawBar(scratch, context::session().pageName, 0, columns);
  if (keyLineShown) drawBar(scratch, kPressAnyKey, rows - 1, columns);
  return Drawn::whole;
}

// + and - browse; a click and every other key go back.
std::int16_t readPictureKey() {
  const int key = ui::kbdWaitKeyOrClick();
  if (key == 0) return cmdBacktrack;
  int command = 0;
  // The browse keys are looked up in the button table, so they work only while it maps them to the
  // browse commands. Keys of other buttons are deliberately not passed on.
  if (ui::buttonFindKey(key, &command) != 0 &&
      (command == cmdBrowseNext || command == cmdBrowsePrev)) {
    return static_cast<std::int16_t>(command);
  }
  return cmdBacktrack;
}

}  // namespace

// Turns the two-letter placement code into the pixel of the picture's top left corner. Rows are
// reckoned with the height of the bars that are shown, and columns on the 640-pixel width.
PicturePlace picturePlace(const kernel::PictureInfo& picture, const PictureScreen& screen,
                          bool titleShown, bool keyLineShown) {
  enum class Row : std::uint8_t { numeric, top, centre, bottom };
  enum class Column : std::uint8_t { numeric, left, centre, right };
  struct Code {
    std::uint16_t code;
    Row row;
    Column column;
  };
  // The top-right code is "TT"; any code not listed starts at the corner.
  static constexpr Code kCodes[] = {
      {placementCode('N', 'N'), Row::numeric, Column::numeric},
      {placementCode('T', 'L'), Row::top, Column::left},
      {placementCode('T', 'C'), Row::top, Column::centre},
      {placementCode('T', 'T'), Row::top, Column::right},
      {placementCode('C', 'L'), Row::centre, Column::left},
      {placementCode('C', 'C'), Row::centre, Column::centre},
      {placementCode('C', 'R'), Row::centre, Column::right},
      {placementCode('B', 'L'), Row::bottom, Column::left},
      {placementCode('B', 'C'), Row::bottom, Column::centre},
      {placementCode('B', 'R'), Row::bottom, Column::right},
  };
  PicturePlace place;
  const Code* code = nullptr;
  for (const Code& c : kCodes) {
    if (c.code == picture.placement) code = &c;
  }
  // An unlisted code also skips the shift below the title line.
  if (code == nullptr) return place;
  const int ch = screen.charHeight;
  const int title = titleShown ? ch : 0;
  const int key = keyLineShown ? ch : 0;
  switch (code->row) {
    case Row::numeric:
      // Row and column count character cells: row 3 with 16-pixel characters under a title gives y
      // = 3 * 16 + 16 = 64.
      place.y = picture.row * ch + title;
      break;
    case Row::top:
      place.y = title;
      break;
    case Row::centre:
      place.y = (screen.pixelRows - title - key - picture.height) / 2 + title - key;
      break;
    case Row::bottom:
      // A picture 200 high on 480 pixel rows with a 16-pixel key line starts at 480 - 200 - 16 =
      // 264.
      place.y = screen.pixelRows - picture.height - key;
      break;
  }
  switch (code->column) {
    case Column::numeric:
      place.x = picture.column * 8;
      break;
    case Column::left:
      break;
    case Column::centre:
      place.x = kScreenPixels / 2 - picture.width / 2;
      break;
    case Column::right:
      place.x = kScreenPixels - picture.width;
      break;
  }
  // drawPicture rounds x up to a whole byte, which would cost a nearly full-width picture its
  // right edge. A 636-pixel picture set to the right has x = 4 and would start at byte 1 with room
  // for 79 of its 80 bytes; from 0 it fits. Negative values end at 0 too.
  if (place.x < 8) place.x = 0;
  return place;
}

// Unpacks one run-length coded row and returns the source bytes it used, or 0 when the source ends
// before the row is full. Example: C5 07 12 with a row of 6 gives five bytes 07 and one 12, and
// returns 3.
std::size_t pictureDecodeRow(const std::uint8_t* source, std::size_t sourceLength,
                             std::uint8_t* row, std::size_t rowLength) {
  std::size_t in = 0;
  std::size_t out = 0;
  while (out < rowLength) {
    if (in >= sourceLength) return 0;
    const std::uint8_t byte = source[in++];
    // Bytes below C0h stand for themselves. A larger value has to be stored as a run, as in C1 F0
    // for a single F0.
    if (byte < 0xC0) {
      row[out++] = byte;
      continue;
    }
    if (in >= sourceLength) return 0;
    const std::uint8_t value = source[in++];
    // The low six bits are the run length. A run past the end of the row is cut there, which
    // protects the buffer, and its remainder is not carried into the next row.
    const std::size_t count = std::min<std::size_t>(byte & 0x3F, rowLength - out);
    std::memset(row + out, value, count);
    out += count;
  }
  return in;
}

// Decodes the picture row by row into rowBuffer and copies each plane to video memory. The buffer
// must hold planes * rowBytes bytes. Pictures with unusable sizes draw nothing.
void drawPicture(const kernel::PictureInfo& picture, std::uint8_t* rowBuffer, bool titleShown,
                 bool keyLineShown) {
  if (picture.width > kScreenPixels || picture.width == 0) return;
  if (picture.planes < 1 || picture.planes > 4) return;
  const int n = (picture.width + 7) / 8;
  // With rowBytes at least n, the masked byte plane[n - 1] below stays inside its own plane.
  if (picture.rowBytes < n || picture.rows == nullptr) return;

  const PictureScreen screen{ui::vidRows() * ui::vidInfo().charHeight, ui::vidInfo().charHeight};
  const PicturePlace place = picturePlace(picture, screen, titleShown, keyLineShown);
  // Pictures start on byte boundaries, so no pixels need shifting: x = 220 gives byte 28, which is
  // pixel 224.
  const int firstByte = (place.x + 7) / 8;
  const int bytes = std::min(n, kRowBytes - firstByte);  // the rest is off the screen
  if (bytes <= 0) return;
  const int lastRow = keyLineShown ? screen.pixelRows - screen.charHeight : screen.pixelRows;
  // Keeps only the picture's own pixels in the last byte of a row: width 13 uses 5 bits of the
  // second byte, so the mask is F8h and the padding bits become 0.
  const std::uint8_t lastMask =
      picture.width % 8 == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - picture.width % 8));
  const std::size_t rowLength = std::size_t{picture.planes} * picture.rowBytes;

  // In write mode 0 a byte written by the processor goes to the selected planes as pixel bits,
  // which the copy below relies on.
  outIndexed(kGraphicsController, kGcMode, 0x00);  // write mode 0
  platform::PcMemory& memory = pc().memory();
  const std::uint8_t* source = picture.rows;
  std::size_t left = picture.rowsLength;
  for (int i = 0; i < picture.height && i <= lastRow; ++i) {
    // The planes of a row are decoded as one stretch, so a run may cross from one plane into the
    // next.
    const std::size_t used = pictureDecodeRow(source, left, rowBuffer, rowLength);
    if (used == 0) break;  // the stored rows end early: the rest stays blank
    source += used;
    left -= used;
    const int y = place.y + i;
    // Skipped only after decoding, since the position of the next row is known only once this one
    // has been read.
    if (y < 0 || y >= screen.pixelRows) continue;
    for (int p = 0; p < picture.planes; ++p) {
      std::uint8_t* plane = rowBuffer + p * picture.rowBytes;
      plane[n - 1] &= lastMask;
      // The planes share the same addresses; the mask lets the following bytes reach plane p
      // alone.
      outIndexed(kSequencer, kMapMask, static_cast<std::uint8_t>(1 << p));
      const platform::RealAddress start{kGraphicsSegment,
                                        static_cast<std::uint16_t>(firstByte + y * kRowBytes)};
      platform::LinearAddress at = start.linear();
      for (int b = 0; b < bytes; ++b, at = at.plus(1)) memory.write8(at, plane[b]);
    }
  }
  // All four planes are selected again; otherwise later writes could reach only the last plane
  // drawn.
  outIndexed(kSequencer, kMapMask, 0x0F);
}

// Shows the page and stays in graphics while browsing leads to further picture pages. Returns
// pgCannotShow, cmdBacktrack, or what browsing gave when that is not a picture page it could load.
// Once the mouse is hidden, each way out passes through the clean-up after the loop.
std::int16_t showPicturePage(std::int16_t page, bool titleMode) {
  const std::uint16_t adapter = ui::vidAdapter();
  if (adapter != ui::kAdapterEga && adapter != ui::kAdapterVga) return pgCannotShow;
  ui::vidDetect();
  const ui::VideoInfo& info = ui::vidInfo();
  // Copied before the first mode switch, because info refers to the screen layer's live data.
  const TextMode saved{static_cast<std::uint8_t>(info.mode), info.rows, info.blinkOn};
  constexpr std::uint32_t kScratchBytes = 256;
  // The BIOS takes the string as segment and offset, so it must lie in the PC's own memory. This
  // one block serves every string drawn.
  const platform::RealAddress scratch = dos::dosAllocate(kScratchBytes);
  if (scratch.isNull()) return cmdBacktrack;

  ui::mouHide();
  std::uint8_t modeSet = 0;
  std::int16_t result = cmdBacktrack;
  Drawn drawn = Drawn::whole;
  for (;;) {
    const std::uint8_t mode = graphicsModeFor(adapter);
    // The mode is set only when it differs, for instance when a two-colour page is followed by a
    // 16-colour one.
    if (mode != modeSet) {
      ui::vidSetMode(mode);
      ui::vidDetect();
      modeSet = mode;
    }
    // Each round may bring another page or screen size, so the layout is computed anew.
    computeLayout();
    drawn = drawPictureScreen(scratch);
    if (drawn != Drawn::whole) break;
    // The wait ends early on a key, which delayMs leaves in the buffer for whoever reads next.
    if (titleMode) {
      (void)delayMs(static_cast<int>(kTitleMs));
      break;
    }
    const std::int16_t key = readPictureKey();
    if (key == cmdBacktrack) break;

    // Number and name are kept before browsing, so the history and the backtrack stack get the
    // page being left.
    const std::int16_t remembered = page;
    char rememberedName[context::kPageNameSize];
    std::memcpy(rememberedName, context::session().pageName, sizeof rememberedName);
    const std::int16_t next =
        key == cmdBrowseNext ? navigation::browseNext() : navigation::browsePrev();
    if (next == remembered) continue;  // at the end of the browse order: it beeped
    navigation::recordVisitedPage(remembered, rememberedName);
    // A picture page has no link cursor and no scroll position to bring back. The entry is pushed
    // before the load and popped if that fails, so the stack holds only pages that were really
    // left.
    navigation::backtrackPush(remembered, -1, 0, navigation::kTransitionPlain, nullptr);
    if (next < 0 || kernel::kdbLoadPage(static_cast<std::uint16_t>(next)) != KdbResult::ok) {
      navigation::backtrackPop();
      result = next;
      break;
    }
    context::copyCurrentPage();
    context::session().currentPage.pageNumber = next;
    // A text page is left to the caller, and its backtrack entry stays, so going back returns to
    // the picture.
    if ((context::session().currentPage.pageFlags & kPagePicture) == 0) {
      result = next;
      break;
    }
    page = next;
    // When the next page keeps the same mode, no mode switch wipes the screen, so the old page is
    // cleared here.
    clearGraphics(ui::vidRows(), ui::vidColumns());
  }
  (void)dos::dosFree(scratch);
  restoreTextMode(saved);
  if (drawn == Drawn::noMemory) kernel::reportInternalError(kernel::kInternalMemoryError);
  // Setting a text mode turns the hardware cursor on again.
  ui::vidHideCursor();
  ui::mouShow();
  return result;
}

}  // namespace mirvo::viewer
