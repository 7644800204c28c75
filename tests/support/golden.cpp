/*
 * Compares a screen dump with its stored snapshot, or writes the snapshot anew when the
 * environment asks for it. Reading and writing both use binary mode, so the bytes compared are
 * exactly those stored. A mismatch reports the first differing line, then the whole actual screen.
 */
#include "support/golden.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mirvo::test {

namespace {

std::string goldenPath(std::string_view name) {
  // The environment variable wins over the macro of the same name, which is the path built into
  // the test program.
  const char* source = std::getenv("MIRVO_SOURCE_DIR");
  std::string root = source ? source : MIRVO_SOURCE_DIR;
  return root + "/tests/golden/" + std::string(name) + ".screen";
}

// The first line where the two differ, for the failure message.
std::string firstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string lineA, lineB;
  for (int number = 1;; ++number) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "";
    if (!moreA || !moreB || lineA != lineB) {
      return "line " + std::to_string(number) + "\n  expected: " + (moreA ? lineA : "<end>") +
             "\n  actual:   " + (moreB ? lineB : "<end>");
    }
  }
}

}  // namespace

::testing::AssertionResult matchesGolden(std::string_view name, const std::string& actual) {
  const std::string path = goldenPath(name);
  // Only the variable's presence counts, so even "0" rewrites the file, and the test passes
  // without comparing.
  if (std::getenv("MIRVO_UPDATE_GOLDEN") != nullptr) {
    std::ofstream out(path, std::ios::binary);
    out << actual;
    return out ? ::testing::AssertionSuccess()
               : ::testing::AssertionFailure() << "cannot write " << path;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return ::testing::AssertionFailure()
           << "no golden screen " << path << " (MIRVO_UPDATE_GOLDEN=1 writes it)\n"
           << actual;
  }
  std::ostringstream expected;
  expected << in.rdbuf();
  if (expected.str() == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs from " << path << " at "
                                       << firstDifference(expected.str(), actual) << "\n"
                                       << actual;
}

}  // namespace mirvo::test
