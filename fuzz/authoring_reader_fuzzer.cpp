// Any file as a database for the tools: reading gives a database or a message,
// never a crash. A database the writer accepts must decompile to a source that
// compiles without errors to a database the writer accepts again, with the
// same content the viewer shows, and the dump must not fail on it. Any
// database that reads exports as web pages: one for each page, each file name
// plain and given once.
#include <cstdint>
#include <set>
#include <string>

#include "authoring/database_reader.h"
#include "authoring/database_writer.h"
#include "authoring/decompiler.h"
#include "authoring/dump.h"
#include "authoring/html_export.h"
#include "authoring/picture.h"
#include "authoring/source_parser.h"

namespace {

using namespace mirvo::authoring;

// The settings the viewer can find: those with a name and an "=".
std::vector<Setting> readable(const std::vector<Setting>& settings) {
  std::vector<Setting> out;
  for (const Setting& s : settings)
    if (s.hasEquals && !s.name.empty()) out.push_back(s);
  return out;
}

bool samePictures(const Picture& a, const Picture& b) {
  std::vector<std::uint8_t> x, y;
  return a.width == b.width && a.height == b.height && decodePicturePixels(a, x) &&
         decodePicturePixels(b, y) && x == y;
}

bool sameContent(const Database& a, const Database& b) {
  if (a.title != b.title || readable(a.settings) != b.settings || a.redirects != b.redirects ||
      a.pages.size() != b.pages.size())
    return false;
  for (std::size_t n = 0; n < a.pages.size(); ++n) {
    const Page& p = a.pages[n];
    const Page& q = b.pages[n];
    if (p.name != q.name || p.flags != q.flags || p.lines != q.lines || p.links != q.links ||
        p.highlights != q.highlights || readable(p.settings) != q.settings ||
        p.pictures.size() != q.pictures.size())
      return false;
    for (std::size_t i = 0; i < p.pictures.size(); ++i)
      if (!samePictures(p.pictures[i], q.pictures[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
  Database again = parseSources({"f.mvs"}, diagnostics, options);
  if (diagnostics.hasErrors()) __builtin_trap();
  std::string written;
  if (!writeDatabase(again, {}, written, diagnostics)) __builtin_trap();
  Database back;
  if (!readDatabase(written, back, layout, problem)) __builtin_trap();
  if (!sameContent(db, back)) __builtin_trap();
  return 0;
}
