// The decompiler: a Database back into source text, and the picture files the
// source names. What the writer produced compiles back to the same bytes with
// the same options; any other valid database to an equivalent one.
#pragma once

#include <string>
#include <vector>

#include "authoring/database_model.h"

namespace mirvo::authoring {

struct DecompiledPicture {
  std::string name;  // file name, relative to the source
  std::string png;
};

struct DecompiledSource {
  std::string source;  // UTF-8
  std::vector<DecompiledPicture> pictures;
};

// `pictureBase` starts every picture's file name ("tour" gives tour-3-1.png).
[[nodiscard]] bool decompileDatabase(const Database& database, const std::string& pictureBase,
                                     DecompiledSource& out, std::string& problem);

}  // namespace mirvo::authoring
