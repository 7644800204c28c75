// Any bytes as a Markdown file: the conversion reports problems and never
// crashes or hangs, every link it makes leads to a page, and what it
// accepts is written and read back with the same lines. The input is served
// as "t.md" and "other.md" (so links between files resolve both ways) and
// as "p.png" (so an image that is not a PNG is refused, not trusted).
#include <cstdint>
#include <string>

#include "authoring/database_reader.h"
#include "authoring/database_writer.h"
#include "authoring/source_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirvo::authoring;
  const std::string input(reinterpret_cast<const char*>(data), size);
  ParseOptions options;
  options.readFile = [&](const std::string& path) -> std::optional<std::string> {
    if (path == "t.md" || path == "other.md" || path == "p.png") return input;
    return std::nullopt;
  };
  options.transliterate = size % 2 == 0;
  options.markdownWidth = 20 + static_cast<int>(size % 113);
  Diagnostics diagnostics;
  Database db = parseSources({"t.md", "other.md"}, diagnostics, options);
  for (const Diagnostic& d : diagnostics.all())
    if (d.message.empty() || d.where.file.empty()) __builtin_trap();
  if (diagnostics.hasErrors()) return 0;
  for (const Page& page : db.pages) {
    for (const Span& link : page.links)
      if (link.target < 0 || static_cast<std::size_t>(link.target) >= db.pages.size())
        __builtin_trap();
    for (const std::string& line : page.lines)
      if (line.size() > 132) __builtin_trap();
  }
  std::string bytes;
  if (!writeDatabase(db, {}, bytes, diagnostics)) return 0;
  Database back;
  DatabaseLayout layout;
  std::string problem;
  if (!readDatabase(bytes, back, layout, problem)) __builtin_trap();
  if (back.pages.size() != db.pages.size()) __builtin_trap();
  for (std::size_t i = 0; i < db.pages.size(); ++i)
    if (back.pages[i].lines != db.pages[i].lines) __builtin_trap();
  return 0;
}
