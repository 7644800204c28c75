// Any source text: the parser reports problems and never crashes or hangs.
// A source it accepts must be written and read back with the same lines.
// The input is also served as "inc.mvs" (so includes recurse until the cycle
// check stops them) and as "junk.png"; "p.png" is a valid picture.
#include <cstdint>
#include <string>

#include "authoring/database_reader.h"
#include "authoring/database_writer.h"
#include "authoring/source_parser.h"

namespace {

// A 2 x 1 black-and-white PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00,
    0x00, 0xD1, 0x49, 0x20, 0x56, 0x00, 0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78,
    0xDA, 0x63, 0x60, 0xF8, 0x0F, 0x00, 0x01, 0x02, 0x01, 0x00, 0xD1, 0x1A, 0xCB, 0x8F,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirvo::authoring;
  const std::string input(reinterpret_cast<const char*>(data), size);
  ParseOptions options;
  options.readFile = [&](const std::string& path) -> std::optional<std::string> {
    if (path == "t.mvs" || path == "inc.mvs" || path == "junk.png") return input;
    if (path == "p.png") return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
    return std::nullopt;
  };
  Diagnostics diagnostics;
  Database db = parseSources({"t.mvs"}, diagnostics, options);
  for (const Diagnostic& d : diagnostics.all())
    if (d.message.empty()) __builtin_trap();
  if (diagnostics.hasErrors()) return 0;
  std::string bytes;
  if (!writeDatabase(db, {}, bytes, diagnostics)) return 0;
  Database back;
  DatabaseLayout layout;
  std::string problem;
  if (!readDatabase(bytes, back, layout, problem)) __builtin_trap();
  if (back.pages.size() != db.pages.size()) __builtin_trap();
  for (std::size_t i = 0; i < db.pages.size(); ++i)
    if (back.pages[i].lines != db.pages[i].lines || back.pages[i].links != db.pages[i].links)
      __builtin_trap();
  return 0;
}
