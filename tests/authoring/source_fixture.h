// Compiling sources held in memory, for the authoring tests.
#pragma once

#include <map>
#include <string>

#include "authoring/database_model.h"
#include "authoring/database_writer.h"
#include "authoring/diagnostics.h"
#include "authoring/source_parser.h"

namespace mirvo::authoring::testing {

struct MemoryFiles {
  std::map<std::string, std::string> files;
  ParseOptions options() const {
    ParseOptions o;
    o.readFile = [this](const std::string& path) -> std::optional<std::string> {
      auto it = files.find(path);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
    return o;
  }
};

// Parses `text` as the file "t.mvs".
inline Database parseText(const std::string& text, Diagnostics& diagnostics,
                          MemoryFiles files = {}) {
  files.files["t.mvs"] = text;
  return parseSources({"t.mvs"}, diagnostics, files.options());
}

// Parses and writes; empty on any error (the messages are in `diagnostics`).
inline std::string compileText(const std::string& text, Diagnostics& diagnostics,
                               WriterOptions options = {}, MemoryFiles files = {}) {
  Database db = parseText(text, diagnostics, std::move(files));
  std::string bytes;
  if (diagnostics.hasErrors() || !writeDatabase(db, options, bytes, diagnostics)) return {};
  return bytes;
}

}  // namespace mirvo::authoring::testing
