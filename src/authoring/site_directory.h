// Writing a set of files as one directory that replaces another whole. The
// files go into a new directory beside the target, which then takes the
// target's place in one rename: an exchange when the target exists (so a
// reader sees either the old files or the new ones, never a mixture), after
// which the old files are removed. A file's name is a plain name, never a
// path.
//
// An existing target is replaced only when it is empty or was written this
// way (it holds the marker file kSiteMarker), so a mistyped name never
// removes somebody's files.
#pragma once

#include <string>
#include <vector>

namespace mirvo::authoring {

struct SiteFile {
  std::string name;  // a plain file name, no directory
  std::string bytes;
};

inline constexpr const char* kSiteMarker = ".mirvoc-site";

// False with `problem` set (starting "cannot write 'DIR'") when nothing was
// replaced; the target then is as it was.
[[nodiscard]] bool replaceDirectory(const std::string& path, const std::vector<SiteFile>& files,
                                    std::string& problem);

}  // namespace mirvo::authoring
