// The output tests' helpers over the test kit's viewer (support/
// viewer_machine.h), whose options shape the PC's DOS (printer,
// environment, the exec hook) and whose startLoaded leaves a page as the
// session leaves it before a command runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "kernel/kdb.h"
#include "output/output_internal.h"
#include "support/viewer_machine.h"

namespace mirvo::output::test {

using viewer::test::compile;
using viewer::test::directoryFor;
using viewer::test::rowText;

using viewer::test::MachineOptions;
using viewer::test::ViewerMachine;

// The current page's decoded lines.
// Longer than the box before command pages waits for still input (five
// BIOS ticks) before it takes an answer: a scripted answer after this
// pause is one the user gave once the box stood.
inline constexpr std::uint64_t kConsentSettleMs = 400;

inline std::vector<std::string> pageLines() {
  std::vector<std::string> lines;
  kernel::PageInfo info;
  if (kernel::kdbGetPageInfo(&info) != kernel::KdbResult::ok) return lines;
  char text[140];
  for (std::uint16_t i = 0; i < info.lineCount; ++i) {
    if (kernel::kdbGetLine(i, sizeof text, text) != kernel::KdbResult::ok) break;
    lines.emplace_back(text);
  }
  return lines;
}

}  // namespace mirvo::output::test
