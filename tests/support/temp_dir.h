// The test kit's one way to a temporary directory: a fresh, private
// directory under the system's temporary directory, named `prefix` and six
// characters that mkdtemp makes unique, so tests running side by side never
// share one. The caller removes it; the path has no trailing "/".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mirvo::test {

inline std::string makeTempDirectory(const std::string& prefix = "mirvo") {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
    return {};
  }
  return pattern;
}

}  // namespace mirvo::test
