// Pictures between PNG files and the stored picture rows. A picture that uses
// only black and white takes one bit plane; any other takes four planes in the
// 16 standard EGA colours (each pixel becomes the nearest of them). Rows are
// run-length coded byte-wise: a byte of C0h or above is a run of (byte AND 3Fh)
// copies of the next byte; any other byte stands for itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/database_model.h"

namespace mirvo::authoring {

inline constexpr int kMaxPictureWidth = 640;
inline constexpr int kMaxPictureHeight = 480;

// The 16 EGA colours as 0xRRGGBB; index bits are the planes (1 blue, 2 green,
// 4 red, 8 intensity).
extern const std::array<std::uint32_t, 16> kEgaColors;

// Fills width, height, planes, bytesPerRow and rows; the placement is the
// caller's. `planes` 0 chooses, 1 or 4 forces. On failure `problem` says why
// (phrased to follow "the picture 'x.png' ").
[[nodiscard]] bool pictureFromPng(const std::string& png, int planes, Picture& picture,
                                  std::string& problem);

// Empty when the viewer shows the whole picture on its 640 x 480 screen, else
// what it does instead (phrased to follow "the picture 'x.png' ").
[[nodiscard]] std::string pictureFitsScreen(const Picture& picture);

// The picture as colour indices 0..15, row by row (one plane gives 0 and 15).
// False when the rows are shorter than the header says.
[[nodiscard]] bool decodePicturePixels(const Picture& picture, std::vector<std::uint8_t>& pixels);

// A PNG file of the picture.
[[nodiscard]] bool pictureToPng(const Picture& picture, std::string& png, std::string& problem);

// Run-length coding of one row's bytes.
void encodePictureRow(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out);

}  // namespace mirvo::authoring
