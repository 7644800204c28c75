/*
 * Tests the way between PNG files and stored pictures, whose rows are bit planes packed by
 * run-length coding. Pixels given as RGB values are first made into a PNG by a helper, which
 * itself goes through a Picture and pictureToPng, so most tests exercise both directions. The rest
 * covers the coding of single rows, the choice between one plane and four, and input that must be
 * refused.
 */
#include "authoring/picture.h"

#include <gtest/gtest.h>

namespace mirvo::authoring {
namespace {

// A PNG from colour indices (each pixel one EGA colour, or any RGB given).
std::string pngOf(int width, int height, const std::vector<std::uint32_t>& rgb) {
  Picture p;  // encode through a four-plane picture of the nearest colours
  p.width = static_cast<std::uint16_t>(width);
  p.height = static_cast<std::uint16_t>(height);
  p.planes = 4;
  p.bytesPerRow = static_cast<std::uint16_t>((width + 7) / 8);
  // One row holds its four planes one after another, each of bytesPerRow bytes; a width of 10
  // gives 2 bytes for a plane and 8 for the row.
  std::vector<std::uint8_t> row(4 * p.bytesPerRow);
  for (int y = 0; y < height; ++y) {
    // Pixels are only ORed in below, so bits of the row before would remain without this.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) {
      // A colour that matches no entry stays 0, so callers should pass exact palette values.
      int c = 0;
      for (int i = 0; i < 16; ++i)
        if (kEgaColors[i] == rgb[y * width + x]) c = i;
      // Bit number plane of the colour index goes into that plane, with the leftmost pixel in the
      // top bit of its byte.
      for (int plane = 0; plane < 4; ++plane)
        if (c >> plane & 1) row[plane * p.bytesPerRow + x / 8] |= 0x80 >> (x % 8);
    }
    encodePictureRow(row.data(), row.size(), p.rows);
  }
  std::string png, problem;
  EXPECT_TRUE(pictureToPng(p, png, problem)) << problem;
  return png;
}

TEST(Picture, RowsAreRunLengthCoded) {
  struct Case {
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> coded;
  };
  // A count byte is 0xC0 plus the run length. Seventy zeros split into 63, written FF 00, and 7,
  // written C7 00.
  const Case cases[] = {
      {{0x12}, {0x12}},
      {{0xC0}, {0xC1, 0xC0}},  // a byte that looks like a run is a run of one
      {{0xFF, 0xFF, 0xFF}, {0xC3, 0xFF}},
      {std::vector<std::uint8_t>(70, 0), {0xFF, 0x00, 0xC7, 0x00}},  // runs of at most 63
      {{1, 2, 2}, {0x01, 0xC2, 0x02}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    encodePictureRow(c.row.data(), c.row.size(), out);
    EXPECT_EQ(out, c.coded);
  }
}

TEST(Picture, BlackAndWhiteTakesOnePlaneAndColoursFour) {
  const std::uint32_t k = 0x000000, w = 0xFFFFFF, r = 0xFF5555;
  Picture bw, colour, forced;
  std::string problem;
  // The 0 leaves the number of planes to the picture's colours, while 1 or 4 in the calls further
  // down demands that number.
  ASSERT_TRUE(pictureFromPng(
      pngOf(10, 2, {w, k, w, k, w, k, w, k, w, w, k, k, k, k, k, k, k, k, k, w}), 0, bw, problem))
      << problem;
  EXPECT_EQ(bw.planes, 1);
  EXPECT_EQ(bw.bytesPerRow, 2);
  // Row 0: 1010101011 → AA C0; row 1: 0000000001 → 00 40.
  EXPECT_EQ(bw.rows, (std::vector<std::uint8_t>{0xAA, 0xC1, 0xC0, 0x00, 0x40}));
  ASSERT_TRUE(pictureFromPng(pngOf(2, 1, {r, k}), 0, colour, problem)) << problem;
  EXPECT_EQ(colour.planes, 4);
  // Light red is 12: planes 2 and 3 carry its bit, so the row is 00 00 80 80,
  // coded as two runs of two.
  EXPECT_EQ(colour.rows, (std::vector<std::uint8_t>{0xC2, 0x00, 0xC2, 0x80}));
  ASSERT_TRUE(pictureFromPng(pngOf(2, 1, {w, k}), 4, forced, problem));
  EXPECT_EQ(forced.planes, 4);
  EXPECT_FALSE(pictureFromPng(pngOf(2, 1, {r, k}), 1, forced, problem));
  EXPECT_NE(problem.find("needs four planes"), std::string::npos);
}

TEST(Picture, PixelsComeBackThroughPng) {
  std::vector<std::uint32_t> rgb;
  // Three rows of 16 pixels, so each row runs through the whole palette and each bit of each plane
  // is used.
  for (int i = 0; i < 48; ++i) rgb.push_back(kEgaColors[i % 16]);
  Picture p, again;
  std::string problem, png;
  ASSERT_TRUE(pictureFromPng(pngOf(16, 3, rgb), 0, p, problem)) << problem;
  ASSERT_TRUE(pictureToPng(p, png, problem)) << problem;
  ASSERT_TRUE(pictureFromPng(png, 0, again, problem)) << problem;
  // Compares the whole stored form, not just the pixels, so size, planes and coded rows must all
  // survive.
  EXPECT_EQ(again, p);
  std::vector<std::uint8_t> pixels;
  ASSERT_TRUE(decodePicturePixels(p, pixels));
  for (int i = 0; i < 48; ++i) EXPECT_EQ(pixels[i], i % 16);
}

TEST(Picture, RefusesWhatCannotBeStoredAndWarnsAboutWhatTheViewerCuts) {
  Picture p;
  std::string problem;
  EXPECT_FALSE(pictureFromPng("not a png", 0, p, problem));
  EXPECT_NE(problem.find("is not a readable PNG file"), std::string::npos);
  // Past the screen a picture is stored as it is; the caller warns.
  std::vector<std::uint32_t> wide(641, 0);
  ASSERT_TRUE(pictureFromPng(pngOf(641, 1, wide), 0, p, problem)) << problem;
  EXPECT_EQ(p.width, 641);
  EXPECT_NE(pictureFitsScreen(p).find("is 641 pixels wide, more than the 640"), std::string::npos);
  std::vector<std::uint32_t> tall(481, 0);
  ASSERT_TRUE(pictureFromPng(pngOf(1, 481, tall), 0, p, problem)) << problem;
  EXPECT_NE(pictureFitsScreen(p).find("is 481 pixels tall, more than the 480"), std::string::npos);
  std::vector<std::uint32_t> fits(640, 0);
  ASSERT_TRUE(pictureFromPng(pngOf(640, 1, fits), 0, p, problem)) << problem;
  EXPECT_EQ(pictureFitsScreen(p), "");
  // The header promises two rows of one byte but the data holds one, so decoding must fail instead
  // of reading past the end.
  Picture shortRows;
  shortRows.width = 8;
  shortRows.height = 2;
  shortRows.planes = 1;
  shortRows.bytesPerRow = 1;
  shortRows.rows = {0x01};
  std::vector<std::uint8_t> pixels;
  EXPECT_FALSE(decodePicturePixels(shortRows, pixels));
}

}  // namespace
}  // namespace mirvo::authoring
