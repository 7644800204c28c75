// The shown text screen as text, the format of the golden screens: a header
// line, the characters as UTF-8 rows (code page 437 glyphs), then the
// attributes as rows of two hexadecimal digits a cell. A diff of two
// snapshots shows both what is written and in which colours.
//
//   screen 80x25 blink=off cursor=hidden
//   ...25 rows of characters...
//   attributes
//   ...25 rows of 160 hex digits...
//
// A graphics screen has its own form: "screen graphics 640xH mode=12h", a
// checksum of each plane, one hex digit a character cell for the pixel
// value most of its pixels have, then the text written over the pixels and
// its attributes:
//
//   screen graphics 640x480 mode=12h
//   planes 811c9dc5 811c9dc5 811c9dc5 811c9dc5
//   pixels
//   ...30 rows of 80 hex digits...
//   text
//   ...30 rows of characters...
//   attributes
//   ...30 rows of 160 hex digits...
#pragma once

#include <string>

#include "platform/machine/pc.h"

namespace mirvo::platform {

std::string screenSnapshot(const Pc& pc);

// The characters of one row as UTF-8, trailing blanks kept.
std::string screenRowText(const Pc& pc, int row);

}  // namespace mirvo::platform
