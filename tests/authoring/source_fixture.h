// Compiling sources held in memory, for the authoring tests.
#pragma once

#include <map>
#include <string>

#include "authoring/database_model.h"
#include "authoring/database_reader.h"
#include "authoring/database_writer.h"
#include "authoring/decompiler.h"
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

// Reads the database `bytes`, decompiles it (its pictures into memory files)
// and compiles the source again; empty on any failure, with the reason in
// `diagnostics`. `read` and `source` receive the database read and the
// decompiled source.
inline std::string compileDecompiled(const std::string& bytes, Diagnostics& diagnostics,
                                     Database* read = nullptr, std::string* source = nullptr) {
  Database db;
  DatabaseLayout layout;
  std::string problem;
  DecompiledSource out;
  if (!readDatabase(bytes, db, layout, problem) || !decompileDatabase(db, "back", out, problem)) {
    diagnostics.error({}, problem);
    return {};
  }
  MemoryFiles files;
  for (const DecompiledPicture& p : out.pictures) files.files[p.name] = p.png;
  if (read) *read = db;
  if (source) *source = out.source;
  return compileText(out.source, diagnostics, {}, files);
}

}  // namespace mirvo::authoring::testing
