/*
 * Converts PNG images to 16-colour pictures stored as run-length coded bit planes, and back again.
 * On the way in, libpng delivers RGBA pixels, each is matched to a palette index, and every row is
 * split into planes and packed. On the way out, the rows are unpacked into one index per pixel,
 * looked up in the same palette and handed to libpng. The packing and unpacking must agree on
 * plane order, bit order and run format. Failed conversions return false and leave a phrase in the
 * problem argument.
 */
#include "authoring/picture.h"

#include <png.h>

#include <cstring>

namespace mirvo::authoring {

// The position of a colour is its pixel value, and bit p of that value goes to plane p, so the
// order is part of the stored format. The black and white test relies on 0 and 15 being the two
// ends.
const std::array<std::uint32_t, 16> kEgaColors{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

// Takes the smallest squared distance in RGB. On a tie the lower index wins, because only a
// strictly smaller distance replaces the best. Grey 128,128,128 gives 7: it is 42 per channel from
// AAAAAA and 43 from 555555.
std::uint8_t nearestEga(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = static_cast<long>(kEgaColors[i] >> 16) - r;
    long dg = static_cast<long>((kEgaColors[i] >> 8) & 0xFF) - g;
    long db = static_cast<long>(kEgaColors[i] & 0xFF) - b;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace

// A byte with both top bits set announces a run, and its low six bits hold the length, hence the
// limit of 63. Five bytes FF become C5 FF; a hundred zeros become FF 00 E5 00, for 63 and 37.
void encodePictureRow(const std::uint8_t* bytes, std::size_t count,
                      std::vector<std::uint8_t>& out) {
  std::size_t i = 0;
  while (i < count) {
    std::uint8_t b = bytes[i];
    std::size_t run = 1;
    while (i + run < count && run < 63 && bytes[i + run] == b) ++run;
    // A single byte from C0 upwards would be read as a run marker, so it is written as a run of
    // one: C3 becomes C1 C3.
    if (run > 1 || b >= 0xC0) {
      out.push_back(static_cast<std::uint8_t>(0xC0 | run));
      out.push_back(b);
    } else {
      out.push_back(b);
    }
    i += run;
  }
}

// With planes 0 the picture decides: one plane if it uses only black and white, otherwise four.
// The picture argument is written only after the last check, so a failure leaves it as it was.
bool pictureFromPng(const std::string& png, int planes, Picture& picture, std::string& problem) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    problem = std::string("is not a readable PNG file (") + image.message + ")";
    return false;
  }
  // The stored header holds each size in a word; past the screen's size a
  // picture is still stored (pictureFitsScreen says what the viewer does).
  constexpr std::uint32_t kLargestPixels = 16u << 20;
  if (image.width == 0 || image.height == 0 || image.width > 0xFFFF || image.height > 0xFFFF ||
      static_cast<std::uint64_t>(image.width) * image.height > kLargestPixels) {
    problem = "is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
              " pixels; a picture is at most 640 x 480 to show whole";
    // After the header has been read, libpng holds memory for the image, which an early return has
    // to release.
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    problem = std::string("cannot be decoded (") + image.message + ")";
    png_image_free(&image);
    return false;
  }
  int width = static_cast<int>(image.width);
  int height = static_cast<int>(image.height);
  std::vector<std::uint8_t> index(static_cast<std::size_t>(width) * height);
  bool blackAndWhite = true;
  for (std::size_t p = 0; p < index.size(); ++p) {
    const std::uint8_t* px = &rgba[p * 4];
    // Pixels less than half opaque become black, whatever colour they carry.
    std::uint8_t c = px[3] < 128 ? 0 : nearestEga(px[0], px[1], px[2]);
    index[p] = c;
    blackAndWhite = blackAndWhite && (c == 0 || c == 15);
  }
  if (planes == 0) planes = blackAndWhite ? 1 : 4;
  if (planes == 1 && !blackAndWhite) {
    problem =
        "has colours other than black and white, so it needs four planes; remove "
        "'planes 1'";
    return false;
  }
  int bytesPerRow = (width + 7) / 8;
  picture.width = static_cast<std::uint16_t>(width);
  picture.height = static_cast<std::uint16_t>(height);
  picture.planes = static_cast<std::uint16_t>(planes);
  picture.bytesPerRow = static_cast<std::uint16_t>(bytesPerRow);
  picture.rows.clear();
  // One row holds all its planes one after another, and each plane starts on a byte boundary.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(planes) * bytesPerRow);
  for (int y = 0; y < height; ++y) {
    // Bits are only ever set below, so the previous row must be cleared first. This also leaves
    // the padding bits at the end of each plane zero.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) {
      std::uint8_t c = index[static_cast<std::size_t>(y) * width + x];
      for (int p = 0; p < planes; ++p) {
        bool bit = planes == 1 ? c != 0 : ((c >> p) & 1) != 0;
        // The leftmost pixel is the highest bit. With a width of 640, pixel 10 of plane 2 lies in
        // byte 2 * 80 + 1 = 161 under mask 0x20.
        if (bit) row[static_cast<std::size_t>(p) * bytesPerRow + x / 8] |= 0x80 >> (x % 8);
      }
    }
    // The planes are packed together, so a run may cross from one plane into the next but never
    // into the next row.
    encodePictureRow(row.data(), row.size(), picture.rows);
  }
  return true;
}

// Returns the complaint, or an empty string when the picture fits. Width is tested first, so a
// picture too large both ways is reported only for its width.
std::string pictureFitsScreen(const Picture& picture) {
  if (picture.width > kMaxPictureWidth)
    return "is " + std::to_string(picture.width) +
           " pixels wide, more than the 640 of the graphics screen, so the viewer does not "
           "draw it; make it at most 640 pixels wide";
  if (picture.height > kMaxPictureHeight)
    return "is " + std::to_string(picture.height) +
           " pixels tall, more than the 480 of the graphics screen, so the viewer shows only "
           "its top; make it at most 480 pixels tall";
  return {};
}

// Returns false when the data ends before the last row is full; pixels then holds the rows
// finished so far, with zeros after them. Bytes left over after the last row are ignored.
bool decodePicturePixels(const Picture& picture, std::vector<std::uint8_t>& pixels) {
  std::size_t rowSize = static_cast<std::size_t>(picture.planes) * picture.bytesPerRow;
  std::vector<std::uint8_t> row(rowSize);
  pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
  std::size_t at = 0;
  const std::vector<std::uint8_t>& in = picture.rows;
  for (int y = 0; y < picture.height; ++y) {
    std::size_t filled = 0;
    while (filled < rowSize) {
      if (at >= in.size()) return false;
      std::uint8_t b = in[at++];
      std::size_t count = 1;
      if (b >= 0xC0) {
        if (at >= in.size()) return false;
        count = b & 0x3F;
        b = in[at++];
      }
      // A run that reaches past the row is cut off there, and the rest of it is not carried into
      // the next row.
      for (std::size_t k = 0; k < count && filled < rowSize; ++k) row[filled++] = b;
    }
    for (int x = 0; x < picture.width; ++x) {
      std::uint8_t c = 0;
      // Further planes are read past but add nothing, as a colour index has four bits.
      for (int p = 0; p < picture.planes && p < 4; ++p) {
        std::size_t byte = static_cast<std::size_t>(p) * picture.bytesPerRow + x / 8;
        // If bytesPerRow is too small for the width, the pixels beyond it stay 0 instead of taking
        // bits from the next plane.
        if (static_cast<std::size_t>(x / 8) < picture.bytesPerRow &&
            (row[byte] & (0x80 >> (x % 8))))
          c |= static_cast<std::uint8_t>(1 << p);
      }
      // A set bit in a one-plane picture means white, which is index 15 rather than 1.
      if (picture.planes == 1 && c) c = 15;
      pixels[static_cast<std::size_t>(y) * picture.width + x] = c;
    }
  }
  return true;
}

bool pictureToPng(const Picture& picture, std::string& png, std::string& problem) {
  std::vector<std::uint8_t> pixels;
  if (picture.width == 0 || picture.height == 0 || !decodePicturePixels(picture, pixels)) {
    problem = "its rows are shorter than its size says";
    return false;
  }
  std::vector<std::uint8_t> rgb(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    std::uint32_t c = kEgaColors[pixels[i] & 15];
    rgb[i * 3] = static_cast<std::uint8_t>(c >> 16);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>(c);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With no buffer given, libpng only reports the size needed; the second call then writes into a
  // buffer of that size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    problem = std::string("cannot be written as PNG (") + image.message + ")";
    return false;
  }
  png.assign(size, '\0');
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) {
    problem = std::string("cannot be written as PNG (") + image.message + ")";
    return false;
  }
  png.resize(size);
  return true;
}

}  // namespace mirvo::authoring
