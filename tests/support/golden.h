// Golden screens: expected snapshots kept in tests/golden/NAME.screen.
// A test compares with `matchesGolden`; run the tests with
// MIRVO_UPDATE_GOLDEN=1 to write the files anew, then review the diff.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace mirvo::test {

::testing::AssertionResult matchesGolden(std::string_view name, const std::string& actual);

}  // namespace mirvo::test
