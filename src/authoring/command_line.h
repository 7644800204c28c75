// The mirvoc command line: compile, decompile, dump, export, help and
// version. Output files are replaced atomically (a temporary file, then a
// rename), an exported site's directory as a whole (site_directory.h). Exit
// codes: 0 success, 1 errors in the input (messages on standard error), 2 a
// wrong command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace mirvo::authoring {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

[[nodiscard]] int mirvocMain(const std::vector<std::string>& arguments, std::ostream& out,
                             std::ostream& err);

// Writes `bytes` to `path` through a temporary file beside it and a rename.
[[nodiscard]] bool replaceFile(const std::string& path, const std::string& bytes,
                               std::string& problem);

}  // namespace mirvo::authoring
