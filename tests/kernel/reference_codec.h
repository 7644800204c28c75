// The expander and the line decoder as they were first written: the code
// tree followed one bit at a time, the line decoded byte by byte. Kept beside
// the fast ones so that tests, the fuzzers and the benchmark can hold the two
// side by side: every bit stream must give the same bytes, or the same
// fault, and every coded line the same text, from both.
#pragma once

#include <cstdint>

#include "kernel/codec.h"
#include "kernel/expander.h"

namespace mirvo::testing {

kernel::KdbResult referenceExpand(const std::uint8_t* tree, std::uint32_t treeBytes,
                                  kernel::RecordStream& stream, std::uint16_t plainSize,
                                  std::uint8_t* destination);

// Decodes the coded line at `source` (at most `sourceBytes` bytes) into
// `out`: at most limit - 1 characters and a NUL. The characters written.
std::uint16_t referenceDecodeLine(const std::uint8_t* source, std::uint32_t sourceBytes, char* out,
                                  std::uint16_t limit, const kernel::WordSource& words);

}  // namespace mirvo::testing
