// Picture pages: where pictures go, how their rows decode and reach the
// planes, the text and bars over them, the keys, browsing in graphics and
// the way back to the text mode.
#include "viewer/picture_pages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "authoring/picture.h"
#include "platform/devices/video.h"
#include "platform/machine/screen_snapshot.h"
#include "support/viewer_machine.h"

namespace mirvo::viewer::test {
namespace {

// The first letter goes in the low byte and the second in the high byte, so "TL" gives 0x4C54.
// Each letter passes through an unsigned byte first, which keeps a character of 0x80 or above from
// spreading its sign into the other half.
constexpr std::uint16_t code(const char letters[3]) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(letters[0]) |
                                    static_cast<std::uint8_t>(letters[1]) << 8);
}

// Fills in what picturePlace is given here: the code, the size and the text position. Planes and
// stored rows are left alone, so a picture from here can be placed but not drawn; stored() adds
// the rest.
kernel::PictureInfo sized(const char placement[3], int width, int height, int row = 0,
                          int column = 0) {
  kernel::PictureInfo p;
  p.placement = code(placement);
  p.width = static_cast<std::uint16_t>(width);
  p.height = static_cast<std::uint16_t>(height);
  p.row = static_cast<std::uint16_t>(row);
  p.column = static_cast<std::uint16_t>(column);
  return p;
}

TEST(PicturePlaceTest, EachCodePlacesThePictureAroundTheTitleAndKeyLines) {
  // Pixel rows on the screen and pixel rows in one text row: the title and the key line each take
  // one such text row, 16 pixels on the first screen and 14 on the second.
  const PictureScreen vga{480, 16};
  const PictureScreen ega{350, 14};
  struct Case {
    const char* placement;
    int width, height, row, column;
    PictureScreen screen;
    bool title, key;
    int x, y;
  };
  // Columns count 8 pixels, so NN at row 2, column 3 gives x 24 and y 32. For the centred rows the
  // bars first shorten the height, then the title adds a text row and the key line takes one off:
  // with the title alone (480 - 16 - 100) / 2 + 16 = 198, with both the two shifts cancel and
  // leave 174. The odd width 101 pins the rounding: 320 - 101 / 2 is 270, where (640 - 101) / 2
  // would be 269.
  const Case cases[] = {
      {"NN", 100, 50, 2, 3, vga, false, false, 24, 32},
      {"NN", 100, 50, 2, 3, vga, true, true, 24, 48},  // a title pushes the rows down
      {"NN", 100, 50, 1, 0, ega, true, false, 0, 28},
      {"TL", 100, 50, 0, 0, vga, true, true, 0, 16},
      {"TL", 100, 50, 0, 0, vga, false, true, 0, 0},
      {"TC", 100, 50, 0, 0, vga, false, false, 270, 0},
      {"TT", 100, 50, 0, 0, vga, true, false, 540, 16},
      {"TT", 636, 50, 0, 0, vga, false, false, 0, 0},  // x 4 is below 8: 0
      {"TT", 628, 50, 0, 0, vga, false, false, 12, 0},
      {"CL", 100, 100, 0, 0, vga, false, false, 0, 190},
      {"CC", 100, 100, 0, 0, vga, true, true, 270, 174},  // (480 - 2 × 16 - 100) / 2
      {"CC", 100, 100, 0, 0, vga, true, false, 270, 198},
      {"CR", 100, 100, 0, 0, ega, false, true, 540, 104},  // (336 - 100) / 2 - 14
      {"BL", 100, 100, 0, 0, vga, false, true, 0, 364},
      {"BC", 101, 100, 0, 0, vga, true, false, 270, 380},
      {"BR", 100, 100, 0, 0, ega, false, false, 540, 250},
      {"TR", 100, 100, 0, 0, vga, true, true, 0, 0},  // not a code: the corner
      {"XY", 100, 100, 4, 4, vga, true, true, 0, 0},
      {"nn", 100, 100, 4, 4, vga, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    const PicturePlace place = picturePlace(sized(c.placement, c.width, c.height, c.row, c.column),
                                            c.screen, c.title, c.key);
    EXPECT_EQ(place.x, c.x) << c.placement << " " << c.width << " title " << c.title;
    EXPECT_EQ(place.y, c.y) << c.placement << " " << c.width << " title " << c.title;
  }
}

TEST(PictureDecodeTest, RunsAndLiteralsFillOneRowAndStopAtItsEnd) {
  struct Case {
    std::vector<std::uint8_t> source;
    std::size_t rowLength;
    std::vector<std::uint8_t> row;  // empty: the source ends too soon
    // Source bytes consumed, which is where the next row starts; 0 reports that the source ended
    // before the row was full.
    std::size_t used;
  };
  // A byte of C0h or above holds a run length in its low six bits, and the byte after it is the
  // value: C3h 11h gives three bytes of 11h, and FFh gives the longest run, 63. A run cut off by
  // the row's end still consumes both of its bytes, and the excess is not carried into the next
  // row.
  const Case cases[] = {
      {{0x01, 0x02, 0x03}, 3, {0x01, 0x02, 0x03}, 3},
      {{0xC3, 0x11, 0xC1, 0x22}, 4, {0x11, 0x11, 0x11, 0x22}, 4},
      {{0xC1, 0xC5}, 1, {0xC5}, 2},                    // a byte of C0h or above goes in a run
      {{0xC5, 0xAA, 0x07}, 3, {0xAA, 0xAA, 0xAA}, 2},  // the run stops at the row's end
      {{0xC0, 0x55, 0x09, 0x0A}, 2, {0x09, 0x0A}, 4},  // an empty run adds nothing
      {{0xFF, 0x33}, 63, std::vector<std::uint8_t>(63, 0x33), 2},
      {{0x01}, 2, {}, 0},
      {{0xC4}, 2, {}, 0},  // a run without its value
  };
  for (const Case& c : cases) {
    // Four extra bytes filled with EEh follow the row, so a run that goes one byte too far changes
    // the first of them. That check also covers the cases where decoding fails.
    std::vector<std::uint8_t> row(c.rowLength + 4, 0xEE);
    const std::size_t used =
        pictureDecodeRow(c.source.data(), c.source.size(), row.data(), c.rowLength);
    EXPECT_EQ(used, c.used) << "case of " << c.source.size() << " bytes, row " << c.rowLength;
    if (!c.row.empty()) {
      EXPECT_EQ(std::vector<std::uint8_t>(row.begin(), row.begin() + c.rowLength), c.row);
    }
    EXPECT_EQ(row[c.rowLength], 0xEE) << "nothing is written past the row";
  }
}

// Encodes rows of plane bytes the way the compiler stores them.
struct StoredPicture {
  // Its rows pointer refers to the vector below, so the two must stay together. Moving the struct
  // keeps the pointer good; a copy would still point at the original's bytes.
  kernel::PictureInfo info;
  std::vector<std::uint8_t> rows;
};

// planeBytes is one pixel row, plane after plane, and is repeated for the whole height. Its size
// has to be planes times bytes per plane row: 12 pixels in 4 planes need 2 × 4 = 8 bytes. Nothing
// here checks that.
StoredPicture stored(const char placement[3], int width, int height, int planes,
                     const std::vector<std::uint8_t>& planeBytes, int row = 0, int column = 0) {
  StoredPicture s;
  s.info = sized(placement, width, height, row, column);
  s.info.planes = static_cast<std::uint16_t>(planes);
  // Rounded up to whole bytes: 12 pixels take 2, and 641 take 81.
  s.info.rowBytes = static_cast<std::uint16_t>((width + 7) / 8);
  for (int y = 0; y < height; ++y) {
    authoring::encodePictureRow(planeBytes.data(), planeBytes.size(), s.rows);
  }
  // Taken after the loop, since the vector may move its storage while rows are being added.
  s.info.rows = s.rows.data();
  s.info.rowsLength = static_cast<std::uint16_t>(s.rows.size());
  return s;
}

// Draws straight into a headless machine's planes, with no database and no page around the
// picture. The video layer's state is global and outlives a test, so it is reset both before the
// machine is made and after the test.
class DrawPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::vidReset();
    platform::HeadlessOptions options;
    options.mouse = false;
    machine_ = std::make_unique<platform::HeadlessPc>(options);
  }
  void TearDown() override { ui::vidReset(); }

  void mode(std::uint8_t m) {
    ui::vidSetMode(m);
    ui::vidDetect();
  }
  void draw(StoredPicture& s, bool title = false, bool key = false) {
    // Room for one decoded pixel row of all planes together, plus 20 spare bytes: a 12-pixel
    // picture in 4 planes gets 2 × 4 + 20 = 28.
    std::vector<std::uint8_t> buffer(s.info.planes * s.info.rowBytes + 20);
    drawPicture(s.info, buffer.data(), title, key);
  }
  // A pixel row is 80 bytes in each plane, so byte 1 of row 16 is at offset 1281 and holds pixels
  // 8 to 15. The arguments are not checked against the plane's size.
  std::uint8_t planeByte(int plane, int y, int byte) const {
    return platform::videoScreen(machine_->pc()).planes[plane][y * 80 + byte];
  }
  // Looks through all 480 rows of the four planes, so a stray byte anywhere on a mode 12h screen
  // is counted, not just one near the picture.
  int bytesSet() const {
    const platform::VideoScreen screen = platform::videoScreen(machine_->pc());
    int count = 0;
    for (int p = 0; p < 4; ++p) {
      for (int i = 0; i < 480 * 80; ++i) count += screen.planes[p][i] != 0;
    }
    return count;
  }

  std::unique_ptr<platform::HeadlessPc> machine_;
};

TEST_F(DrawPictureTest, EachPlaneGetsItsBytesAndTheLastByteIsMaskedToTheWidth) {
  mode(0x12);
  // 12 pixels: two bytes a plane row, the second keeps its 4 leftmost bits.
  StoredPicture s = stored("TL", 12, 3, 4, {0xFF, 0xFF, 0x81, 0x7F, 0x00, 0x0F, 0xA5, 0xF8});
  draw(s, true);
  // 12 pixels leave four in the second byte, a mask of F0h: 7Fh becomes 70h, 0Fh becomes 00h and
  // F8h becomes F0h. Without the mask the padding bits would show as up to four extra pixels at
  // the right.
  const std::uint8_t expected[4][2] = {{0xFF, 0xF0}, {0x81, 0x70}, {0x00, 0x00}, {0xA5, 0xF0}};
  for (int y = 16; y < 19; ++y) {  // below the title's row
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(planeByte(p, y, 0), expected[p][0]) << "plane " << p << " row " << y;
      EXPECT_EQ(planeByte(p, y, 1), expected[p][1]) << "plane " << p << " row " << y;
      EXPECT_EQ(planeByte(p, y, 2), 0) << "plane " << p << " row " << y;
    }
  }
  // The pixel rows just above and just below the three drawn ones stay blank.
  EXPECT_EQ(planeByte(0, 15, 0), 0);
  EXPECT_EQ(planeByte(0, 19, 0), 0);
  // The map mask is back at all four planes: a write reaches every plane.
  platform::pc().memory().write8(platform::RealAddress{0xA000, 400 * 80}.linear(), 0x3C);
  // Row 400 is far from the picture's rows 16 to 18, so the value read here can have come only
  // from the write above.
  for (int p = 0; p < 4; ++p) EXPECT_EQ(planeByte(p, 400, 0), 0x3C);
}

TEST_F(DrawPictureTest, APictureWiderThanTheScreenDrawsNothing) {
  mode(0x12);
  // One pixel over the screen's 640 rejects the picture as a whole; it is not clipped. The
  // 640-pixel one after it shows that the limit itself is still allowed, and its last byte lands
  // in column 79.
  StoredPicture wide = stored("TL", 641, 2, 1, std::vector<std::uint8_t>(81, 0xFF));
  draw(wide);
  EXPECT_EQ(bytesSet(), 0);
  StoredPicture full = stored("TL", 640, 2, 1, std::vector<std::uint8_t>(80, 0xFF));
  draw(full);
  EXPECT_EQ(planeByte(0, 1, 79), 0xFF);
}

TEST_F(DrawPictureTest, ARightPlacedPictureStartsAtItsByteAndStopsAtTheEdge) {
  mode(0x12);
  // 628 pixels at x 12: written from byte column 2, the bytes past column
  // 79 do not run into the next pixel row.
  std::vector<std::uint8_t> bytes(79, 0x11);
  // A first byte unlike the others shows exactly where the row begins. x 12 lies inside byte 1,
  // and the start is rounded up to byte 2. The 79 bytes would then reach column 80, so the last
  // one has to be dropped.
  bytes[0] = 0x80;
  StoredPicture s = stored("TT", 628, 1, 1, bytes);
  draw(s);
  EXPECT_EQ(planeByte(0, 0, 1), 0x00);
  EXPECT_EQ(planeByte(0, 0, 2), 0x80);
  EXPECT_EQ(planeByte(0, 0, 79), 0x11);
  // The picture is one pixel row high, so anything found in row 1 would be the dropped byte
  // spilling over.
  EXPECT_EQ(planeByte(0, 1, 0), 0x00);
  EXPECT_EQ(planeByte(0, 1, 1), 0x00);
}

TEST_F(DrawPictureTest, RowsBelowTheScreenAndPastTheStoredDataAreNotDrawn) {
  mode(0x10);  // 350 pixel rows on the 16-colour EGA mode
  // Text row 23 is 23 × 14 = 322 pixels down, so 28 of the 40 rows fit, up to row 349.
  StoredPicture s = stored("NN", 8, 40, 1, {0xFF}, 23, 1);  // from pixel row 322
  draw(s);
  EXPECT_EQ(planeByte(0, 322, 1), 0xFF);
  EXPECT_EQ(planeByte(0, 349, 1), 0xFF);
  EXPECT_EQ(planeByte(0, 350, 1), 0x00);
  // The 12 rows that did not fit have not wrapped round to the top either.
  EXPECT_EQ(planeByte(0, 0, 1), 0x00);

  // The stored rows end after two: the rest stays blank.
  mode(0x12);
  StoredPicture cut = stored("TL", 8, 10, 1, {0x7E});  // one byte a row
  // 7Eh is below C0h and is stored as itself, so two bytes of data are exactly two of the ten
  // rows.
  cut.info.rowsLength = 2;
  draw(cut);
  EXPECT_EQ(planeByte(0, 1, 0), 0x7E);
  EXPECT_EQ(planeByte(0, 2, 0), 0x00);
}

TEST_F(DrawPictureTest, TheKeyLineShortensThePictureByOneTextRow) {
  mode(0x12);
  // As tall as the screen and with data for all 480 rows, so the key line is the one thing that
  // can cut it short.
  StoredPicture s = stored("TL", 8, 480, 1, {0xFF});
  draw(s, false, true);
  EXPECT_EQ(planeByte(0, 464, 0), 0xFF);  // row i = H - ch is still drawn
  EXPECT_EQ(planeByte(0, 465, 0), 0x00);
}

TEST(PicturePageAdapterTest, MonochromeAndCgaCannotShowPictures) {
  for (const platform::AdapterClass adapter :
       {platform::AdapterClass::mda, platform::AdapterClass::cga}) {
    ui::vidReset();
    platform::HeadlessOptions options;
    options.adapter = adapter;
    options.mouse = false;
    platform::HeadlessPc machine(options);
    // No database is open here, so the answer must come from the adapter alone and not from
    // anything about page 0.
    EXPECT_EQ(showPicturePage(0, false), pgCannotShow);
    EXPECT_FALSE(platform::videoScreen(machine.pc()).graphics);
    ui::vidReset();
  }
}

// A PNG of `width` × `height` pixels coloured by `colour(x, y)` (0 .. 15).
template <typename Colour>
std::string png(int width, int height, Colour colour) {
  authoring::Picture p;
  p.width = static_cast<std::uint16_t>(width);
  p.height = static_cast<std::uint16_t>(height);
  // Four planes even for the two-colour ring, since colour 15 sets a bit in each of them. The
  // caller's picture is turned into a PNG, and the compiled database is what decides how many
  // planes a page needs.
  p.planes = 4;
  p.bytesPerRow = static_cast<std::uint16_t>((width + 7) / 8);
  std::vector<std::uint8_t> row(4 * p.bytesPerRow);
  for (int y = 0; y < height; ++y) {
    // The loop below only sets bits, so the row before would show through without this.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) {
      const int c = colour(x, y);
      for (int plane = 0; plane < 4; ++plane) {
        // Bit n of the colour goes to plane n, with the leftmost pixel in the top bit. Colour 5 at
        // x 10 sets 20h in byte 1 of planes 0 and 2.
        if (c >> plane & 1) row[plane * p.bytesPerRow + x / 8] |= 0x80 >> (x % 8);
      }
    }
    authoring::encodePictureRow(row.data(), row.size(), p.rows);
  }
  std::string bytes;
  std::string problem;
  // Not an ASSERT, because that returns without a value and this function has to return a string.
  EXPECT_TRUE(authoring::pictureToPng(p, bytes, problem)) << problem;
  return bytes;
}

// Compiles a source against pictures that exist only in memory, through the same parser and writer
// as a real database. The parser asks for files by name through readFile, so a picture used in a
// test source has to be added to the map here first.
DatabaseBytes compileWithPictures(const std::string& source) {
  std::map<std::string, std::string> files;
  files["t.mvs"] = source;
  // A white ring on black: one plane.
  files["ring.png"] = png(64, 48, [](int x, int y) {
    const int dx = x - 32;
    const int dy = y - 24;
    const int r = dx * dx + dy * dy;
    // White strictly between radius 12 and radius 20 around the centre: at x 47, y 24 the squared
    // distance is 225, between 144 and 400. The ring fits in the 48 rows with a black margin.
    return r < 20 * 20 && r > 12 * 12 ? 15 : 0;
  });
  // Sixteen bars of the EGA colours: four planes.
  files["bars.png"] = png(128, 32, [](int x, int) { return x / 8; });
  authoring::Diagnostics diagnostics;
  authoring::ParseOptions options;
  options.readFile = [&files](const std::string& name) -> std::optional<std::string> {
    const auto found = files.find(name);
    // An unknown name is answered as a file that cannot be read, and it is up to the parser to
    // report it.
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
  const authoring::Database database = authoring::parseSources({"t.mvs"}, diagnostics, options);
  std::string bytes;
  // Writing is skipped when parsing found errors. Either failure is recorded with the diagnostics,
  // but the function still returns, so the test goes on to its own ASSERT on start().
  if (diagnostics.hasErrors() || !authoring::writeDatabase(database, {}, bytes, diagnostics)) {
    ADD_FAILURE() << diagnostics.format();
  }
  return DatabaseBytes{bytes};
}

// Pages 0 .. 4 in browse order.
constexpr const char* kPictures = R"(@page Home
@as home
The home page.
@page The ring
@picture ring.png at CC
A ring in two colours.
Press + for the bars.
@page The bars
@picture bars.png at TC
@picture ring.png at BR
Bars of every colour and the ring.
@page After the pictures
Plain text again.
@page Note
@note
A note, which browsing skips.
)";

// Searches by loading pages 0 to 7 in turn and stops at the first that does not load. A name that
// is not found gives 0, which is also a real page, so a misspelt name shows up as the wrong page.
// The search runs on after a match and leaves a later page loaded, so a caller that needs the page
// itself has to load it again.
std::int16_t pageNamed(const char* name) {
  std::int16_t page = 0;
  for (std::uint16_t p = 0; p < 8; ++p) {
    if (kernel::kdbLoadPage(p) != kernel::KdbResult::ok) break;
    kernel::PageInfo info;
    if (kernel::kdbGetPageInfo(&info) == kernel::KdbResult::ok && std::string(info.name) == name) {
      page = static_cast<std::int16_t>(p);
    }
  }
  return page;
}

TEST(PicturePageTest, OnePlanePicturesGetTheTwoColourModeAndFourPlanesTheColourOne) {
  struct Case {
    const char* page;
    std::uint8_t mode;
    const char* golden;
  };
  for (const Case& c :
       {Case{"The ring", 0x11, "picture-ring"}, Case{"The bars", 0x12, "picture-bars"}}) {
    ViewerMachine m(compileWithPictures(kPictures));
    ASSERT_EQ(m.start(), 0);
    ui::vidSetBlink(1);  // bright backgrounds, as a session runs
    std::int16_t result = 0;
    // Runs until the page waits for a key, so the checks that follow see the picture while it is
    // still up.
    m.show(pageNamed(c.page), &result);
    ASSERT_FALSE(m.pc().finished());
    const platform::VideoScreen shown = platform::videoScreen(m.pc().pc());
    EXPECT_TRUE(shown.graphics);
    EXPECT_EQ(shown.mode, c.mode) << c.page;
    EXPECT_TRUE(mirvo::test::matchesGolden(c.golden, m.screen()));

    m.pc().key("esc");
    m.pc().run();
    ASSERT_TRUE(m.pc().finished());
    EXPECT_EQ(result, cmdBacktrack);
    // Read again after Esc, because the first reading describes the graphics screen.
    const platform::VideoScreen back = platform::videoScreen(m.pc().pc());
    EXPECT_FALSE(back.graphics);
    EXPECT_EQ(back.mode, 3);
    EXPECT_EQ(back.rows, 25);
    EXPECT_FALSE(back.blink) << "bright backgrounds as before";
    EXPECT_FALSE(back.cursorVisible);
    EXPECT_EQ(navigation::backtrackCount(), 2) << "nothing pushed";
  }
}

TEST(PicturePageTest, TheTitleBarAndTheKeyLineFrameTheTextLines) {
  ViewerMachine m(compileWithPictures(kPictures));
  ASSERT_EQ(m.start(), 0);
  std::int16_t result = 0;
  m.show(pageNamed("The ring"), &result);
  platform::Pc& pc = m.pc().pc();
  const platform::VideoScreen s = platform::videoScreen(pc);
  ASSERT_TRUE(s.graphics);
  // Each cell is a character byte followed by its attribute: row 1, column 0 of 80 is at byte 161.
  auto attribute = [&s](int row, int column) {
    return s.cells[(row * s.columns + column) * 2 + 1];
  };
  // The name centred on a bar of blocks, dark on it.
  std::string bar;
  // The name has 8 letters, which leaves (80 - 8) / 2 = 36 blocks on each side. A block is several
  // bytes in UTF-8, so the bar is added up as strings and not made as repeated characters.
  for (int i = 0; i < 36; ++i) bar += "█";
  EXPECT_EQ(platform::screenRowText(pc, 0), bar + "The ring" + bar);
  // Column 36 is the first letter of the name: its colours are those of the blocks, swapped.
  EXPECT_EQ(attribute(0, 36), 0xF0);
  EXPECT_EQ(attribute(0, 0), 0x0F);
  // Text lines from row 1 in colour 15.
  EXPECT_EQ(platform::screenRowText(pc, 1).substr(0, 22), "A ring in two colours.");
  EXPECT_EQ(attribute(1, 0), 0x0F);
  EXPECT_EQ(platform::screenRowText(pc, 2).substr(0, 21), "Press + for the bars.");
  // 480 pixel rows of 16-pixel text make 30 text rows, so the key line is on row 29, the last.
  EXPECT_NE(platform::screenRowText(pc, 29).find("Press any key to continue..."),
            std::string::npos);
  m.pc().key("esc");
  m.pc().run();
}

TEST(PicturePageTest, BrowsingStaysInGraphicsUntilATextPage) {
  ViewerMachine m(compileWithPictures(kPictures));
  ASSERT_EQ(m.start(), 0);
  const std::int16_t ring = pageNamed("The ring");
  const std::int16_t after = pageNamed("After the pictures");
  std::int16_t result = 0;
  m.show(ring, &result);
  // This "+" is handled inside the picture display, which goes straight to the next picture page
  // without returning to the command loop.
  m.pc().type("+");
  m.pc().run();
  ASSERT_FALSE(m.pc().finished());
  EXPECT_TRUE(platform::videoScreen(m.pc().pc()).graphics);
  EXPECT_EQ(platform::videoScreen(m.pc().pc()).mode, 0x12) << "the bars need four planes";
  EXPECT_NE(platform::screenRowText(m.pc().pc(), 0).find("The bars"), std::string::npos);
  // The bars page has a single line of text, on row 1, so row 2 would still read "Press + for the
  // bars." if the change of page left it alone.
  EXPECT_EQ(platform::screenRowText(m.pc().pc(), 2).substr(0, 5), "     ")
      << "the ring page's second line is cleared";
  EXPECT_EQ(navigation::backtrackCurrent().pageNumber, ring);

  m.pc().type("+");
  m.pc().run();
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(result, after) << "the text page goes to the command loop";
  EXPECT_FALSE(platform::videoScreen(m.pc().pc()).graphics);
  // Two entries to begin with, and one for each "+": first the ring page, then the bars page that
  // followed it.
  EXPECT_EQ(navigation::backtrackCount(), 4);
  EXPECT_EQ(navigation::backtrackCurrent().pageNumber, ring + 1);
  // A picture page is left without a link under the cursor, so there is none to come back to.
  EXPECT_EQ(navigation::backtrackCurrent().linkIndex, -1);
  // Guards the index below. The bars page counts as visited although the command loop did not show
  // it.
  ASSERT_GE(navigation::visitedCount(), 2);
  EXPECT_STREQ(navigation::visitedName(navigation::visitedCount() - 1), "The bars");
}

TEST(PicturePageTest, MinusBrowsesBackAndOtherKeysGoBack) {
  struct Case {
    std::string key;
    std::int16_t result;  // pgHome: the page before the ring
  };
  for (const Case& c : {Case{"-", 0}, Case{"enter", cmdBacktrack}, Case{"f1", cmdBacktrack},
                        Case{"x", cmdBacktrack}}) {
    ViewerMachine m(compileWithPictures(kPictures));
    ASSERT_EQ(m.start(), 0);
    // Starts at a value that no case expects: browsing back gives page 0, which an untouched 0
    // would imitate.
    std::int16_t result = 99;
    m.show(pageNamed("The ring"), &result);
    if (c.key.size() == 1) {
      m.pc().type(c.key);
    } else {
      m.pc().key(c.key);
    }
    m.pc().run();
    ASSERT_TRUE(m.pc().finished()) << c.key;
    EXPECT_EQ(result, c.result) << c.key;
    EXPECT_FALSE(platform::videoScreen(m.pc().pc()).graphics) << c.key;
  }
}

TEST(PicturePageTest, WithoutARowBufferTheDisplayGoesBackInTextMode) {
  ViewerMachine m(compileWithPictures(kPictures));
  ASSERT_EQ(m.start(), 0);
  // Take the whole near heap, so the picture's row buffer cannot be had.
  std::vector<void*> taken;
  // Takes the largest free block again and again until what is left is under 64 bytes. One row of
  // the bars needs 128 / 8 × 4 = 64 bytes, so no remaining piece can hold it.
  while (kernel::nearHeapLargestFree(kernel::nearHeap()) >= 64) {
    void* block = kernel::nearHeapAllocate(kernel::nearHeap(),
                                           kernel::nearHeapLargestFree(kernel::nearHeap()));
    ASSERT_NE(block, nullptr);
    taken.push_back(block);
  }
  std::int16_t result = 0;
  m.show(pageNamed("The bars"), &result);
  // Every failed allocation reports and waits for a key; none of those
  // waits is in graphics, where the report could not be seen.
  for (int keys = 0; keys < 8 && !m.pc().finished(); ++keys) {
    EXPECT_FALSE(platform::videoScreen(m.pc().pc()).graphics) << "wait " << keys;
    m.pc().key("enter");
    m.pc().run();
  }
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(result, cmdBacktrack);
  EXPECT_EQ(platform::videoScreen(m.pc().pc()).mode, 3);
  // The blocks go back before the heap is checked, so the check also covers the joins between them
  // and whatever the failed display left behind.
  for (void* block : taken) kernel::nearHeapFree(kernel::nearHeap(), block);
  EXPECT_TRUE(kernel::nearHeapCheck(kernel::nearHeap()));
}

TEST(PicturePageTest, APictureTitlePageShowsForAMomentAndTheSessionGoesOnAtHome) {
  // The title page is put in front of the other pages, so the home page is no longer page 0 here;
  // the session finds both through their @as names.
  const std::string source = std::string(R"(@page Title
@as title-color title-mono
@titlepage
@picture ring.png at CC
)") + kPictures;
  ViewerMachine m(compileWithPictures(source));
  ASSERT_EQ(m.start(), 0);
  // Set to -1 so that the 0 at the end proves the session returned.
  int result = -1;
  m.pc().start([&result] { result = resultCode(runSession(pgTitleColor)); });
  // No key was needed: the title went by, and the home page waits in text.
  ASSERT_FALSE(m.pc().finished());
  EXPECT_FALSE(platform::videoScreen(m.pc().pc()).graphics);
  EXPECT_NE(m.screen().find("The home page."), std::string::npos);
  m.pc().key("f10");
  m.pc().run();
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(result, 0);
}

// The title display itself, as installing shows it: the name on the top
// row, no key line, no key awaited.
TEST(PicturePageTest, TheTitleDisplayWaitsAMomentWithoutAKeyLine) {
  ViewerMachine m(compileWithPictures(kPictures));
  ASSERT_EQ(m.start(), 0);
  std::int16_t result = 0;
  std::string during;
  platform::Pc& pc = m.pc().pc();
  // start() comes back only after the title has gone, so the picture has to be caught while the
  // program idles. The first idle moment in graphics is kept, and later ones leave it alone.
  pc.addIdleHook([&pc, &during] {
    if (during.empty() && platform::videoScreen(pc).graphics) {
      during = platform::screenSnapshot(pc);
    }
  });
  m.pc().start([&] {
    (void)kernel::kdbLoadPage(static_cast<std::uint16_t>(pageNamed("The ring")));
    // The load just above is needed because pageNamed() leaves some other page loaded. The picture
    // flag and the page number below belong to the session's copy, so the copy has to be made
    // before they are used.
    context::copyCurrentPage();
    context::session().currentPage.pageFlags |= kPagePictureOption;
    result = showPicturePage(context::session().currentPage.pageNumber, true);
  });
  // Finished with no key ever sent, which shows that the title display ends by itself.
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(result, cmdBacktrack);
  EXPECT_FALSE(platform::videoScreen(pc).graphics);
  EXPECT_TRUE(mirvo::test::matchesGolden("picture-title", during));
}

}  // namespace
}  // namespace mirvo::viewer::test
