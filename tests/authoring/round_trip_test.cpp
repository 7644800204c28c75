// Source → database → source → database: the decompiled source compiles back
// to the very same bytes for what the writer produces, and to an equivalent
// database for any other valid one.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "authoring/database_reader.h"
#include "authoring/decompiler.h"
#include "authoring/picture.h"
#include "authoring/source_fixture.h"

namespace mirvo::authoring {
namespace {

using testing::MemoryFiles;

struct RoundTrip {
  std::string first, second, decompiled;
  Database read;
};

// Compiles, decompiles (pictures into memory files), compiles again.
RoundTrip roundTrip(const std::string& source, MemoryFiles files = {}, WriterOptions options = {}) {
  RoundTrip r;
  Diagnostics d;
  r.first = testing::compileText(source, d, options, files);
  // compileText gives an empty string when the source has errors, so the messages are shown with
  // the failure.
  EXPECT_FALSE(r.first.empty()) << d.format();
  DatabaseLayout layout;
  std::string problem;
  EXPECT_TRUE(readDatabase(r.first, r.read, layout, problem)) << problem;
  DecompiledSource out;
  EXPECT_TRUE(decompileDatabase(r.read, "back", out, problem)) << problem;
  r.decompiled = out.source;
  MemoryFiles back;
  for (const DecompiledPicture& p : out.pictures) back.files[p.name] = p.png;
  Diagnostics d2;
  // The writer options must be the same as in the first compilation, or the bytes would differ for
  // reasons unrelated to the source.
  r.second = testing::compileText(out.source, d2, options, back);
  EXPECT_FALSE(d2.hasErrors()) << d2.format() << "\n" << out.source;
  return r;
}

// Builds a PNG by asking colour for the RGB value of each pixel. The parameter is a plain function
// pointer, so a lambda passed here cannot capture anything.
std::string png(int width, int height, std::uint32_t (*colour)(int x, int y)) {
  Picture p;
  p.width = static_cast<std::uint16_t>(width);
  p.height = static_cast<std::uint16_t>(height);
  p.planes = 4;
  p.bytesPerRow = static_cast<std::uint16_t>((width + 7) / 8);
  std::vector<std::uint8_t> row(4 * p.bytesPerRow);
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) {
      std::uint32_t rgb = colour(x, y);
      // A value outside the palette falls back to index 0, and the picture would then silently
      // differ from what the callback describes.
      int c = 0;
      for (int i = 0; i < 16; ++i)
        if (kEgaColors[i] == rgb) c = i;
      for (int plane = 0; plane < 4; ++plane)
        if (c >> plane & 1) row[plane * p.bytesPerRow + x / 8] |= 0x80 >> (x % 8);
    }
    encodePictureRow(row.data(), row.size(), p.rows);
  }
  std::string file, problem;
  EXPECT_TRUE(pictureToPng(p, file, problem)) << problem;
  return file;
}

TEST(RoundTrip, EveryConstructComesBackByteForByte) {
  MemoryFiles files;
  // A width of 37 needs 5 bytes for a row and leaves 3 unused bits at its end, so the padding is
  // exercised too.
  files.files["bw.png"] =
      png(37, 20, [](int x, int y) -> std::uint32_t { return (x + y) % 3 ? 0xFFFFFF : 0x000000; });
  files.files["colour.png"] = png(64, 16, [](int x, int) { return kEgaColors[x / 4]; });
  // Gathers constructs whose written form is easy to lose: spaces inside quotes, doubled braces, a
  // line starting with "@", a page without a name beside one with an empty name, and two pages of
  // the same name. The Overlap page uses @link and @highlight because its spans lie over each
  // other: columns 1 to 5 and 3 to 4 cannot both be written in braces.
  const std::string source = R"(@title Everything
@shortname All
@colors 1f,1e,7f,1d,1c,10,3e,30,3f,1f,1f,1f,1f,70,71,71,70,71,71,78,0f,08,,,
@window 2,0,20,80
@copyright (c) Somebody
@credit One
@credit "  Two  "
@button "F1:&Help" key F1 -> @help
@button " <<- " key - -> !previous
@button "Odd" key #-200 -> Second
@menu "&Stuff"
@item "&First" key Alt+F -> @home
@item -
@item "A && B" -> !about
@set DisableBeep = 1
@set Strange = "  spaced  "
@redirect #7 -> Second
@redirect @not-found -> @home

@page Home
@as home index
@fill ▒
Welcome: {Second}, {two -> Second ^1}, {*hl*}, {*k* ^6}, {@help}.
	tab and {{braces}} and ☺♥ and é.
@|@ starts with an at
{#1} and {x -> #-300} and {*a - b*}

@|
@page Second
@note
@untitled
Note text.
@page
No name here.
@page ""
Empty name.
@page Cmd
@command
@columns
@run A 10 dir
@run C cls
@run P type x
@run Q echo hi
@pageset _rE = Xweird
@page Flags
@flags 0x62
Odd flags.
@page Pictures
@picture bw.png at TL
@picture colour.png at 3,10
@picture bw.png at BR planes 4
@picture colour.png at TR
@titlepage
Caption.
@page Overlap
abcdefghij
@link 1 1 5 -> Home ^2
@link 1 3 2 -> Second
@highlight 1 2 6
@highlight 1 1 1 ^7
@page Dup
@page Dup
@page Last
{first -> #11} {second -> #12} {Home}
)";
  RoundTrip r = roundTrip(source, files);
  EXPECT_EQ(r.first, r.second) << r.decompiled;
  WriterOptions plain;
  plain.compress = false;
  RoundTrip p = roundTrip(source, files, plain);
  EXPECT_EQ(p.first, p.second) << p.decompiled;
  // Shows that the option really changed the output, so the second trip covers another stored form
  // and does not repeat the first.
  EXPECT_NE(p.first, r.first);
  // The decompiled source is friendly where it can be.
  EXPECT_NE(r.decompiled.find("@button \"F1:&Help\" key F1 -> @help"), std::string::npos);
  EXPECT_NE(r.decompiled.find("{two -> Second ^1}"), std::string::npos);
  EXPECT_NE(r.decompiled.find("@run A 10 dir"), std::string::npos);
  EXPECT_NE(r.decompiled.find("@link 1 1 5 -> Home ^2"), std::string::npos);
}

// A seeded generator of sources with random text, spans and settings.
std::string generatedSource(unsigned seed, int pages) {
  // The generator starts from the seed alone, so a seed printed by a failing test brings the same
  // source back. There must be at least one page, since page numbers are taken modulo pages.
  std::mt19937 random(seed);
  const char* vocabulary[] = {"the", "viewer", "page", "Link", "database", "{{", "}}",    "é", "░",
                              "  ",  "\t",     "@",    "---",  "☺",        "x",  "Words", "Ω"};
  std::string s = "@title Generated " + std::to_string(seed) + "\n";
  s += "@page P0\n@as home\n";
  for (int p = 0; p < pages; ++p) {
    if (p > 0) s += "@page P" + std::to_string(p) + "\n";
    if (random() % 5 == 0) s += "@note\n";
    int lines = static_cast<int>(random() % 12);
    for (int l = 0; l < lines; ++l) {
      std::string line;
      int tokens = static_cast<int>(random() % 12);
      for (int t = 0; t < tokens; ++t) {
        // Of 24 choices, 0 to 16 index the 17 vocabulary entries directly, 17 to 19 make a plain
        // link, 20 and 21 a labelled link with a kind, and 22 and 23 a highlight. A change to the
        // vocabulary's length needs new bounds here.
        int choice = static_cast<int>(random() % 24);
        if (choice < 17)
          line += vocabulary[choice];
        else if (choice < 20)
          line += "{P" + std::to_string(random() % pages) + "}";
        else if (choice < 22)
          line += "{go -> P" + std::to_string(random() % pages) + " ^" +
                  std::to_string(random() % 8) + "}";
        else
          line += "{*mark*}";
        line += ' ';
      }
      // A line starting with "@" would be read as a directive; the "@|" in front makes it text.
      if (line.size() > 0 && line[0] == '@') line = "@|" + line;
      // The cut is at 100 bytes, so it can fall inside a span or a multi-byte character and leave
      // a source that does not compile.
      s += line.substr(0, 100) + "\n";
    }
  }
  return s;
}

TEST(RoundTrip, GeneratedSourcesComeBackByteForByte) {
  int compiled = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    // Seeds give from 1 to 9 pages; with a single page all links lead back to it.
    std::string source = generatedSource(seed, 1 + static_cast<int>(seed % 9));
    Diagnostics d;
    if (testing::compileText(source, d).empty()) continue;  // a span cut at the line's end
    ++compiled;
    RoundTrip r = roundTrip(source);
    EXPECT_EQ(r.first, r.second) << "seed " << seed << "\n" << source;
  }
  // Skipped seeds must not hollow out the test, so more than 20 of the 60 have to compile.
  EXPECT_GT(compiled, 20);
}

TEST(RoundTrip, AnyValidDatabaseComesBackEquivalent) {
  // Shapes the writer never produces from a source of its own kind.
  Database db;
  db.hasTitle = true;
  db.title = "Odd";
  // The key -8 appears twice with different targets, and both entries must come back in this
  // order.
  db.redirects = {{-8, 1}, {-8, 0}, {3, -16}};
  db.settings = {{"_bB", "not a button"},
                 {"_mA", "0001 0000 00 00 Not a title"},
                 {"ShortName", "  padded"},
                 {"_cB", "late credit"},
                 // Names a source can only hold quoted.
                 {" padded name ", "x"},
                 {"\"quoted", "a quote first"}};
  Page a;
  a.hasName = true;
  // The name starts with "@" and holds "->", which both mean something in a source, so it must be
  // written in a way that keeps them as text.
  a.name = "@odd -> name";
  // The braces here are plain characters and not a link, and the empty last line counts as part of
  // the page.
  a.lines = {"line one", "", "{x}", ""};
  // Out of order, and at the last column and line the stored numbers reach
  // (the decompiler writes them from 1: column 256, line 8192).
  a.links = {{0, 5, 3, 0, 1}, {0, 0, 4, 1, 1}, {2, 0, 3, 0, 0}, {1, 255, 255, 7, -1}};
  a.highlights = {{0, 0, 0, 3, 0}, {8191, 255, 1, 0, 0}};
  a.settings = {{"Fill", " "}, {"_rA", "Zodd"}, {" x", "1"}};
  Page b;
  b.hasName = true;
  b.name = "  spaced  ";
  // An arbitrary pattern, to show that the flags come back whole, whatever bits are set.
  b.flags = 0x12345678;
  // Spans a brace follows: inline, "{*text*}}}" would read as one span.
  b.lines = {"text} go} x"};
  b.highlights = {{0, 0, 4, 0, 0}};
  b.links = {{0, 6, 2, 0, 0}};
  Picture pic;
  pic.placement[0] = 'X';
  pic.placement[1] = 'Y';
  pic.width = 8;
  pic.height = 1;
  pic.planes = 1;
  pic.bytesPerRow = 2;  // wider than the writer makes it
  // A run of two bytes 0F: the first holds the eight pixels, four clear and four set, and the
  // second is padding beyond the width.
  pic.rows = {0xC2, 0x0F};
  b.pictures = {pic};
  db.pages = {a, b};
  // The compression setting belongs to the database and must pass through the source as well, so
  // both values are tried.
  for (bool compressed : {true, false}) {
    db.compressed = compressed;
    std::string bytes;
    Diagnostics d;
    ASSERT_TRUE(writeDatabase(db, {}, bytes, d)) << d.format();
    Database read;
    DatabaseLayout layout;
    std::string problem;
    ASSERT_TRUE(readDatabase(bytes, read, layout, problem)) << problem;
    DecompiledSource out;
    ASSERT_TRUE(decompileDatabase(read, "odd", out, problem)) << problem;
    MemoryFiles files;
    for (const DecompiledPicture& p : out.pictures) files.files[p.name] = p.png;
    Diagnostics d2;
    // The source is parsed but not written again: the comparison is field by field, because a
    // database of this kind need not give the same bytes.
    Database again = testing::parseText(out.source, d2, files);
    ASSERT_FALSE(d2.hasErrors()) << d2.format() << out.source;
    EXPECT_EQ(again.compressed, compressed);
    EXPECT_EQ(again.title, db.title);
    EXPECT_EQ(again.settings, db.settings) << out.source;
    EXPECT_EQ(again.redirects, db.redirects);
    ASSERT_EQ(again.pages.size(), 2u);
    for (int n = 0; n < 2; ++n) {
      EXPECT_EQ(again.pages[n].name, db.pages[n].name);
      EXPECT_EQ(again.pages[n].flags, db.pages[n].flags);
      EXPECT_EQ(again.pages[n].lines, db.pages[n].lines) << out.source;
      EXPECT_EQ(again.pages[n].links, db.pages[n].links) << out.source;
      EXPECT_EQ(again.pages[n].highlights, db.pages[n].highlights);
      EXPECT_EQ(again.pages[n].settings, db.pages[n].settings);
    }
    // The picture shows the same pixels at the top left, where "XY" puts it.
    ASSERT_EQ(again.pages[1].pictures.size(), 1u);
    std::vector<std::uint8_t> before, after;
    // Compares decoded pixels, since the extra padding byte in each row is not kept on the way
    // through PNG and the coded rows may differ.
    ASSERT_TRUE(decodePicturePixels(db.pages[1].pictures[0], before));
    ASSERT_TRUE(decodePicturePixels(again.pages[1].pictures[0], after));
    EXPECT_EQ(before, after);
    EXPECT_EQ(std::string(again.pages[1].pictures[0].placement, 2), "TL");
  }
}

TEST(RoundTrip, TheBundledManualsComeBackByteForByte) {
  namespace fs = std::filesystem;
  fs::path manuals = fs::path(MIRVO_SOURCE_DIR) / "manuals";
  int checked = 0;
  for (const char* name : {"help.mvs", "tour.mvs"}) {
    fs::path path = manuals / name;
    // A missing manual is passed over here so that the others are still checked; the count at the
    // end then fails with a message that names the folder.
    if (!fs::exists(path)) continue;
    Diagnostics d;
    Database db = parseSources({path.string()}, d);
    ASSERT_FALSE(d.hasErrors()) << d.format();
    std::string first;
    ASSERT_TRUE(writeDatabase(db, {}, first, d)) << d.format();
    Diagnostics d2;
    EXPECT_EQ(testing::compileDecompiled(first, d2), first) << name << "\n" << d2.format();
    ++checked;
  }
  // The number must match the list of names in the loop above, so a manual added there has to be
  // counted here.
  EXPECT_EQ(checked, 2) << "the manuals' sources are missing from " << manuals;
}

}  // namespace
}  // namespace mirvo::authoring
