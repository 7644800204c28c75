/*
 * Offers two ways to show the same four bit planes: coloured character cells, or one sixel string.
 * The cell path hashes the planes, the reduced colours and the grid size, converts through chafa
 * when that hash differs from the cached one, and lays the BIOS text over a copy of the cached
 * picture, so a change of text alone costs no conversion. The sixel path keeps no state between
 * calls and works from the full palette instead of the reduced colours. Both depend on libraries
 * that may be absent, and handle that case themselves.
 */
#include "platform/host/terminal_graphics.h"

#include <algorithm>
#include <array>

#include "platform/host/terminal_picture_libraries.h"
#include "platform/host/terminal_render.h"
#include "platform/machine/cp437.h"

namespace mirvo::platform {

namespace {

// A plane holds one bit per pixel, so 80 bytes make 640 pixels; the two constants must change
// together.
constexpr int kPixelsWide = 640;
constexpr int kRowBytes = 80;

// The EGA colour numbers of the 16 standard colours.
constexpr std::array<std::uint8_t, 16> kStandard = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The squared difference summed over the blue, green and red bytes. The bytes become signed before
// the subtraction, since unsigned values would wrap; the largest sum, 3 × 255² = 195075, fits an
// int.
int distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// The comparison is strict, so on a tie the lower colour number wins.
std::uint8_t nearestOfRgb(std::uint32_t rgb) {
  std::uint8_t best = 0;
  for (std::uint8_t c = 1; c < 16; ++c) {
    if (distance(egaRgb(kStandard[c]), rgb) < distance(egaRgb(kStandard[best]), rgb)) best = c;
  }
  return best;
}

// FNV-1a, continued over `bytes`.
std::uint64_t hashBytes(std::uint64_t hash, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// Owns the chafa objects of one conversion.
struct ChafaCanvasGuard {
  explicit ChafaCanvasGuard(const ChafaLibrary& library) : chafa(library) {}
  ~ChafaCanvasGuard() {
    // The canvas is still null if the scope ends before it was made; the other two exist from
    // construction.
    if (canvas != nullptr) chafa.chafa_canvas_unref(canvas);
    chafa.chafa_canvas_config_unref(config);
    chafa.chafa_symbol_map_unref(symbols);
  }
  // A copy would release the same chafa objects a second time.
  ChafaCanvasGuard(const ChafaCanvasGuard&) = delete;
  ChafaCanvasGuard& operator=(const ChafaCanvasGuard&) = delete;
  // Must stay declared before the members below: their initialisers call through it, and members
  // are initialised in order of declaration.
  const ChafaLibrary& chafa;
  ChafaSymbolMap* symbols = chafa.chafa_symbol_map_new();
  ChafaCanvasConfig* config = chafa.chafa_canvas_config_new();
  ChafaCanvas* canvas = nullptr;
};

// The picture part when libchafa cannot be opened: blank, with the reason
// on its first row.
void writeMissingLibrary(std::vector<std::uint32_t>& picture, int columns,
                         const std::string& problem) {
  const std::string text = "pictures are not shown: " + problem;
  // The message is cut at the grid's width, so `picture` must hold at least `columns` cells.
  for (int column = 0; column < columns && column < static_cast<int>(text.size()); ++column) {
    const auto c = static_cast<unsigned char>(text[column]);
    picture[column] = (c >= 0x20 && c < 0x7F ? c : '?') | 0x07u << 8;
  }
}

}  // namespace

std::uint8_t nearestStandardColour(std::uint8_t egaColour) {
  return nearestOfRgb(egaRgb(egaColour & 0x3F));
}

// Maps in whole numbers and never spreads a small screen over a larger grid: with enough grid
// places the index is returned as it is.
int TerminalGraphics::gridIndex(int index, int screenCount, int gridCount) {
  if (gridCount >= screenCount) return index;
  if (screenCount <= 1 || gridCount <= 1) return 0;
  // Too few places to reserve both ends: of 25 rows on a grid of 2, rows 0 to 23 land on 0 and row
  // 24 on 1.
  if (gridCount < 3 || screenCount < 3) return index * (gridCount - 1) / (screenCount - 1);
  // The first and the last keep grid places of their own (a title bar and
  // a key line); the others share the places between.
  if (index <= 0) return 0;
  if (index >= screenCount - 1) return gridCount - 1;
  // With 30 rows on a grid of 25, row 15 goes to 1 + 14 × 23 / 28 = 12 and row 28 to 23, which
  // leaves 24 to row 29 alone.
  return 1 + (index - 1) * (gridCount - 2) / (screenCount - 2);
}

void TerminalGraphics::compose(const VideoScreen& screen, int rows, int columns,
                               std::vector<std::uint32_t>& cells) {
  cells.assign(static_cast<std::size_t>(rows) * columns, ' ' | 0x07u << 8);
  if (rows <= 0 || columns <= 0 || screen.planes[0] == nullptr) return;
  const int pixelRows = screen.pixelRows;
  std::array<std::uint8_t, 16> colour{};
  // Indexed by pixel value, and further down by the halves of a text attribute, so pixels and text
  // share one colour mapping.
  for (int v = 0; v < 16; ++v) colour[v] = nearestStandardColour(screen.palette[v]);

  std::uint64_t key = 1469598103934665603ull;
  const std::size_t planeBytes = static_cast<std::size_t>(kRowBytes) * pixelRows;
  for (int p = 0; p < 4; ++p) key = hashBytes(key, screen.planes[p], planeBytes);
  // The reduced colours are hashed, not the palette: a palette change that maps to the same
  // standard colours keeps the cached picture.
  key = hashBytes(key, colour.data(), colour.size());
  const std::uint32_t geometry[3] = {static_cast<std::uint32_t>(rows),
                                     static_cast<std::uint32_t>(columns),
                                     static_cast<std::uint32_t>(pixelRows)};
  key = hashBytes(key, reinterpret_cast<const std::uint8_t*>(geometry), sizeof geometry);

  std::string problem;
  const ChafaLibrary* library = chafaLibrary(&problem);
  // The message is laid out once for a grid size and then reused. Setting key_ to 0 makes a later
  // call that does get the library see a different key and convert.
  if (library == nullptr && (!cached_ || picture_.size() != cells.size())) {
    picture_.assign(cells.size(), ' ' | 0x07u << 8);
    writeMissingLibrary(picture_, columns, problem);
    key_ = 0;
    cached_ = true;
  }
  if (library != nullptr && (!cached_ || key != key_ || picture_.size() != cells.size())) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kPixelsWide) * pixelRows * 3);
    for (int y = 0; y < pixelRows; ++y) {
      for (int x = 0; x < kPixelsWide; ++x) {
        // The leftmost pixel is the high bit of its byte: x = 10 is bit 5 of byte 1.
        const std::size_t at = static_cast<std::size_t>(y) * kRowBytes + x / 8;
        const int bit = 7 - x % 8;
        int value = 0;
        // Plane p supplies bit p of the value, so a pixel set in planes 0 and 2 has value 5.
        for (int p = 0; p < 4; ++p) value |= ((screen.planes[p][at] >> bit) & 1) << p;
        const std::uint32_t shade = egaRgb(kStandard[colour[value]]);
        std::uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * kPixelsWide + x) * 3];
        pixel[0] = static_cast<std::uint8_t>(shade >> 16);
        pixel[1] = static_cast<std::uint8_t>(shade >> 8);
        pixel[2] = static_cast<std::uint8_t>(shade);
      }
    }
    ChafaCanvasGuard chafa(*library);
    // Only the symbols code page 437 has.
    for (const char32_t c : {U' ', U'\u2580', U'\u2584', U'\u2588', U'\u258C', U'\u2590'}) {
      library->chafa_symbol_map_add_by_range(chafa.symbols, c, c);
    }
    library->chafa_symbol_map_add_by_range(chafa.symbols, 0x2591, 0x2593);
    // On a grid with fewer rows than the screen has text rows, the first and
    // last rows are the text's own; the pixels between them fill the rows
    // between.
    const bool squeezed = rows < screen.rows && rows >= 3 && screen.rows >= 3;
    // For 30 text rows of 16 pixels (480 in all) on a grid of 24, the band is 22 rows high, starts
    // at pixel row 16 and takes 448 pixel rows.
    const int bandRows = squeezed ? rows - 2 : rows;
    const int textHeight = screen.rows > 0 ? pixelRows / screen.rows : 0;
    const int firstPixelRow = squeezed ? textHeight : 0;
    const int pixelBand = squeezed ? pixelRows - 2 * textHeight : pixelRows;
    library->chafa_canvas_config_set_geometry(chafa.config, columns, bandRows);
    library->chafa_canvas_config_set_canvas_mode(chafa.config, CHAFA_CANVAS_MODE_TRUECOLOR);
    library->chafa_canvas_config_set_dither_mode(chafa.config, CHAFA_DITHER_MODE_NONE);
    library->chafa_canvas_config_set_preprocessing_enabled(chafa.config, FALSE);
    library->chafa_canvas_config_set_symbol_map(chafa.config, chafa.symbols);
    chafa.canvas = library->chafa_canvas_new(chafa.config);
    library->chafa_canvas_draw_all_pixels(
        chafa.canvas, CHAFA_PIXEL_RGB8,
        rgb.data() + static_cast<std::size_t>(firstPixelRow) * kPixelsWide * 3, kPixelsWide,
        pixelBand, kPixelsWide * 3);
    // When squeezed, the loop below skips the first and last grid rows; they stay spaces with
    // attribute 0 until the text is laid over them.
    picture_.assign(cells.size(), ' ');
    const int firstRow = squeezed ? 1 : 0;
    for (int band = 0; band < bandRows; ++band) {
      const int row = band + firstRow;
      for (int column = 0; column < columns; ++column) {
        const gunichar symbol = library->chafa_canvas_get_char_at(chafa.canvas, column, band);
        gint fg = 0;
        gint bg = 0;
        library->chafa_canvas_get_colors_at(chafa.canvas, column, band, &fg, &bg);
        // A symbol without a code page 437 character becomes the full block, which shows the ink
        // colour alone.
        const std::uint8_t character = cp437FromUnicode(symbol).value_or(0xDB);
        std::uint8_t ink = nearestOfRgb(static_cast<std::uint32_t>(fg) & 0xFFFFFF);
        std::uint8_t paper = nearestOfRgb(static_cast<std::uint32_t>(bg) & 0xFFFFFF);
        // A negative colour has been masked to white above, so these two lines must come after it,
        // and paper before ink, because ink may take paper's value.
        if (bg < 0) paper = 0;  // chafa's transparent background
        if (fg < 0) ink = paper;
        // Half block DCh with ink 14 on paper 1 gives 1EDCh.
        picture_[static_cast<std::size_t>(row) * columns + column] =
            character | static_cast<std::uint32_t>(paper << 4 | ink) << 8;
      }
    }
    key_ = key;
    cached_ = true;
  }
  // A copy, so that the text written below never gets into the cached picture.
  cells = picture_;

  // The text written through the BIOS, over the pixels.
  if (screen.cells == nullptr) return;
  for (int row = 0; row < screen.rows; ++row) {
    // On a smaller grid several text rows can share one grid row; the later one overwrites the
    // earlier where it has text.
    const int gridRow = gridIndex(row, screen.rows, rows);
    if (gridRow >= rows) continue;
    for (int column = 0; column < screen.columns; ++column) {
      const std::uint8_t* cell = screen.cells + (row * screen.columns + column) * 2;
      // Character 0 means no text here and lets the pixels show; a space does cover them.
      if (cell[0] == 0) continue;
      const int gridColumn = gridIndex(column, screen.columns, columns);
      if (gridColumn >= columns) continue;
      const std::uint8_t ink = colour[cell[1] & 0x0F];
      // All four high bits count as colour, so attribute 1Fh takes paper from entry 1 and ink from
      // entry 15.
      const std::uint8_t paper = colour[cell[1] >> 4];
      cells[static_cast<std::size_t>(gridRow) * columns + gridColumn] =
          cell[0] | static_cast<std::uint32_t>(paper << 4 | ink) << 8;
    }
  }
}

std::uint64_t graphicsScreenKey(const VideoScreen& screen) {
  std::uint64_t key = 1469598103934665603ull;
  const std::size_t planeBytes = static_cast<std::size_t>(kRowBytes) * screen.pixelRows;
  for (int p = 0; p < 4; ++p) {
    if (screen.planes[p] != nullptr) key = hashBytes(key, screen.planes[p], planeBytes);
  }
  // The palette goes in unreduced, unlike in compose, so changes too small to alter a standard
  // colour still change this key.
  key = hashBytes(key, screen.palette, sizeof screen.palette);
  if (screen.cells != nullptr) {
    key = hashBytes(key, screen.cells, std::size_t{screen.rows} * screen.columns * 2);
  }
  return key;
}

std::string sixelImage(const VideoScreen& screen, int width, int height) {
  std::string out;
  if (width <= 0 || height <= 0 || screen.planes[0] == nullptr || screen.pixelRows == 0) {
    return out;
  }
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Rounds down and stays in range because y < height: 350 rows scaled to 700 read row 349 for y
    // = 699.
    const int sourceY = y * screen.pixelRows / height;
    for (int x = 0; x < width; ++x) {
      const int sourceX = x * kPixelsWide / width;
      const std::size_t at = static_cast<std::size_t>(sourceY) * kRowBytes + sourceX / 8;
      const int bit = 7 - sourceX % 8;
      int value = 0;
      for (int p = 0; p < 4; ++p) value |= ((screen.planes[p][at] >> bit) & 1) << p;
      pixels[static_cast<std::size_t>(y) * width + x] = static_cast<unsigned char>(value);
    }
  }
  unsigned char palette[16 * 3];
  for (int v = 0; v < 16; ++v) {
    const std::uint32_t rgb = egaRgb(screen.palette[v] & 0x3F);
    palette[v * 3] = static_cast<unsigned char>(rgb >> 16);
    palette[v * 3 + 1] = static_cast<unsigned char>(rgb >> 8);
    palette[v * 3 + 2] = static_cast<unsigned char>(rgb);
  }
  const SixelLibrary* sixel = sixelLibrary();
  if (sixel == nullptr) return out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  // Has no captures, so it converts to the C callback; the string travels through `priv` and grows
  // with every piece the encoder hands over.
  const auto append = [](char* data, int size, void* priv) -> int {
    static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
    return size;
  };
  // The dither is created only after the output succeeded; whichever was not created stays null
  // and is skipped at the release below.
  if (SIXEL_SUCCEEDED(sixel->sixel_output_new(&output, append, &out, nullptr)) &&
      SIXEL_SUCCEEDED(sixel->sixel_dither_new(&dither, 16, nullptr))) {
    sixel->sixel_dither_set_palette(dither, palette);
    sixel->sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    // Pieces may have been appended before the failure, and half an image must not be returned.
    if (SIXEL_FAILED(sixel->sixel_encode(pixels.data(), width, height, 8, dither, output)))
      out.clear();
  }
  if (dither != nullptr) sixel->sixel_dither_unref(dither);
  if (output != nullptr) sixel->sixel_output_unref(output);
  return out;
}

}  // namespace mirvo::platform
