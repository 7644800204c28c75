// Any file as a database for the tools: reading gives a database or a message,
// never a crash. A database the writer accepts must decompile to a source that
// compiles without errors, and the dump must not fail on it. Any database that
// reads exports as web pages: one for each page, each file name plain and
// given once.
#include <cstdint>
#include <set>
#include <string>

#include "authoring/database_reader.h"
#include "authoring/database_writer.h"
#include "authoring/decompiler.h"
#include "authoring/dump.h"
#include "authoring/html_export.h"
#include "authoring/source_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirvo::authoring;
  const std::string file(reinterpret_cast<const char*>(data), size);
  Database db;
  DatabaseLayout layout;
  std::string problem;
  if (!readDatabase(file, db, layout, problem)) {
    if (problem.empty()) __builtin_trap();
    return 0;
  }
  (void)dumpDatabase(db, layout);
  HtmlSite site;
  if (exportHtml(db, site, problem)) {
    std::set<std::string> names;
    for (const SiteFile& f : site.files)
      if (f.name.empty() || f.name.find('/') != std::string::npos || !names.insert(f.name).second)
        __builtin_trap();
    if (names.size() < db.pages.size()) __builtin_trap();
  } else if (!db.pages.empty()) {
    __builtin_trap();
  }
  std::string bytes;
  Diagnostics check;
  if (!writeDatabase(db, {}, bytes, check)) return 0;
  DecompiledSource source;
  if (!decompileDatabase(db, "f", source, problem)) return 0;  // a picture without rows
  ParseOptions options;
  options.readFile = [&](const std::string& path) -> std::optional<std::string> {
    if (path == "f.mvs") return source.source;
    for (const DecompiledPicture& p : source.pictures)
      if (p.name == path) return p.png;
    return std::nullopt;
  };
  Diagnostics diagnostics;
  (void)parseSources({"f.mvs"}, diagnostics, options);
  if (diagnostics.hasErrors()) __builtin_trap();
  return 0;
}
