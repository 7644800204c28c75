// The expander as it was first written: the code tree followed one bit at a
// time. Kept beside the table-driven expander so that tests, the fuzzer and
// the benchmark can hold the two side by side: every bit stream must give
// the same bytes, or the same fault, from both.
#pragma once

#include <cstdint>

#include "kernel/expander.h"

namespace mirvo::testing {

kernel::KdbResult referenceExpand(const std::uint8_t* tree, std::uint32_t treeBytes,
                                  kernel::RecordStream& stream, std::uint16_t plainSize,
                                  std::uint8_t* destination);

}  // namespace mirvo::testing
