// Picture pages: a page that carries pictures is shown on the whole screen
// in a 640-pixel-wide planar graphics mode (EGA 10h; VGA 11h when every
// picture has one plane, else 12h): its text lines in colour 15, its
// pictures in table order, an optional title bar on the top row and the
// "Press any key" line on the bottom one. + and - browse on through picture
// pages without leaving graphics; any other key or a click goes back. The
// text mode the display came from is set again on every way out.
//
// Pictures are written plane by plane into the A000h window through the
// sequencer's map mask, one pixel row at a time; text goes through the
// video BIOS. Row buffers come from the near heap and are freed before the
// display returns. Needs the kernel (pages, pictures), the screen layer and
// input, and navigation (browsing, backtracking, visited pages).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/kdb.h"

namespace mirvo::viewer {

// The graphics screen a picture is placed on.
struct PictureScreen {
  int pixelRows = 480;  // H: text rows × character height
  int charHeight = 16;  // ch
};

// Where a picture starts on the screen, in pixels.
struct PicturePlace {
  int x = 0;
  int y = 0;
};

// The placement rules: the code's letters, the title and key lines that
// take a text row each, and the screen.
PicturePlace picturePlace(const kernel::PictureInfo& picture, const PictureScreen& screen,
                          bool titleShown, bool keyLineShown);

// Decodes one pixel row (planes × bytes-per-row bytes, run-length coded)
// from `source` into `row`; a run stops at the row's end. Returns the bytes
// of `source` it used, or 0 when the source ends before the row is full.
std::size_t pictureDecodeRow(const std::uint8_t* source, std::size_t sourceLength,
                             std::uint8_t* row, std::size_t rowLength);

// Draws a picture through the adapter's planes; `rowBuffer` holds at least
// planes × bytes-per-row bytes. A picture wider than 640 pixels, of other
// than 1 to 4 planes or whose rows are shorter than its width draws
// nothing; pixels right of the screen's edge are dropped.
void drawPicture(const kernel::PictureInfo& picture, std::uint8_t* rowBuffer, bool titleShown,
                 bool keyLineShown);

// Shows the current page (already loaded, copied into currentPage) as a
// picture page. Answers pgCannotShow on an adapter other than EGA or VGA,
// cmdBacktrack to go back, or the page reached by browsing to a text page
// (or a browse result that would not load). `titleMode`: the title-page
// display, which waits 1500 ms (or until a key) instead of for a key.
std::int16_t showPicturePage(std::int16_t page, bool titleMode);

}  // namespace mirvo::viewer
