// Databases from another writer (the kernel tests' fixture writer, which
// builds files from the format's tables) at the edges of the format: each is
// first shown to open in the viewer's kernel, page by page, in the memory its
// sizing asks for; then mirvoc decompiles it, compiles the source again, and
// the result holds the same content and opens the same way.
#include <gtest/gtest.h>

#include <functional>

#include "authoring/database_reader.h"
#include "authoring/decompiler.h"
#include "authoring/picture.h"
#include "authoring/source_fixture.h"
#include "kernel/kernel_fixture.h"

namespace mirvo::authoring {
namespace {

using kernel::KdbResult;
using mirvo::testing::chunk;
using mirvo::testing::FixtureDatabase;
using mirvo::testing::FixturePage;
using mirvo::testing::FixturePicture;
using mirvo::testing::word;

// Text without runs or repeated words, so that no coding shrinks it much.
std::string plainLine(int i, std::size_t length) {
  std::string line;
  for (std::size_t c = 0; line.size() < length; ++c)
    line += c % 2 ? '.' : static_cast<char>('a' + (i * 7 + static_cast<int>(c) * 13) % 26);
  return line;
}

FixtureDatabase withHome() {
  FixtureDatabase db;
  db.redirects = {{-8, 0}};
  return db;
}

// A page whose record makes the sizing come to exactly the 65500 bytes.
FixtureDatabase atTheLimit(bool compressed) {
  FixtureDatabase db = withHome();
  db.compressed = compressed;
  FixturePage page;
  page.name = "Full";
  db.pages = {page};
  auto sizing = [&] {
    Database read;
    DatabaseLayout layout;
    std::string problem;
    // The sizing is known even when it is over the limit.
    (void)readDatabase(mirvo::testing::writeDatabase(db), read, layout, problem);
    return layout;
  };
  // Whole lines while the kernel's own estimate stays inside the limit.
  for (int i = 0;; ++i) {
    db.pages[0].lines.push_back(plainLine(i, 120));
    if (sizing().memoryNeeded > kMaxArenaSize) {
      db.pages[0].lines.pop_back();
      break;
    }
  }
  DatabaseLayout layout = sizing();
  db.sizeTermB =
      static_cast<std::uint16_t>(kMaxArenaSize - kernel::format::kSizeBase - layout.sizeTermA);
  return db;
}

FixturePicture picture(std::uint16_t width, std::uint16_t height, std::uint16_t planes,
                       std::string placement = "CC") {
  FixturePicture p;
  p.placement = std::move(placement);
  p.width = width;
  p.height = height;
  p.planes = planes;
  p.rowBytes = static_cast<std::uint16_t>((width + 7) / 8);
  std::vector<std::uint8_t> rows;
  const std::size_t rowSize = static_cast<std::size_t>(planes) * p.rowBytes;
  std::vector<std::uint8_t> row;
  for (int y = 0; y < height; ++y) {
    row.clear();
    for (std::size_t b = 0; b < rowSize; ++b)
      row.push_back(static_cast<std::uint8_t>(y * 31 + b * 7));
    encodePictureRow(row.data(), row.size(), rows);
  }
  p.rows.assign(rows.begin(), rows.end());
  return p;
}

struct Edge {
  const char* name;
  std::function<FixtureDatabase()> make;
};

const Edge kEdges[] = {
    {"a plain page at the size limit", [] { return atTheLimit(false); }},
    {"a compressed page at the size limit", [] { return atTheLimit(true); }},
    {"pictures wider and taller than the screen",
     [] {
       FixtureDatabase db = withHome();
       FixturePage page;
       page.name = "Pictures";
       page.flags = 0x08;
       page.lines = {"Caption"};
       page.pictures = {picture(641, 2, 1), picture(700, 3, 4, "TT"), picture(8, 481, 1, "BL"),
                        picture(16, 2, 4, "NN")};
       page.pictures[3].row = 3;
       page.pictures[3].column = 10;
       // Rows padded wider than the picture, and a placement no viewer knows.
       FixturePicture padded = picture(12, 2, 1, "XY");
       padded.rowBytes = 4;
       padded.rows = std::string("\xC4\xAA\xC4\x55", 4);
       page.pictures.push_back(padded);
       db.pages = {page};
       return db;
     }},
    {"ten pictures on a page",
     [] {
       FixtureDatabase db = withHome();
       FixturePage page;
       page.name = "Gallery";
       page.flags = 0x08;
       for (int i = 0; i < 10; ++i) page.pictures.push_back(picture(8 + i, 1 + i, 1));
       db.pages = {page};
       return db;
     }},
    {"empty tables",
     [] {
       FixtureDatabase db;  // no redirects at all: "FR" with a count of 0
       db.title = "";
       FixturePage empty;  // no "PI" and no "PT": no lines
       empty.withInfo = false;
       empty.withText = false;
       FixturePage counted;
       counted.name = "Counted";
       counted.lines = {"", "text", ""};
       counted.extra = chunk("PL", word(0)) + chunk("PH", word(0)) + chunk("PS", word(0));
       FixturePage noLines;
       noLines.name = "No lines";
       db.pages = {empty, counted, noLines};
       return db;
     }},
    {"words at the table's limits",
     [] {
       FixtureDatabase db = withHome();
       for (int i = 1; i <= 300; ++i) db.words.push_back("w" + std::to_string(i));
       db.words[0] = std::string(120, 'l');  // a word that fills most of a line
       db.words[254] = "last";               // the highest word a token reaches
       FixturePage page;
       page.name = std::string("Words \x04\xFF", 8);  // "Words " + "Last"
       page.lines = {
           std::string("\x02\x01", 2),                  // the long word
           std::string("\x03\xFF\x05\xFF\x02\xFF", 6),  // "last Last last"
           std::string("\xFF\x01\xFF\x05\xFF\xFF", 6),  // the code bytes themselves
           std::string("\x01\x84-\x01\x00x", 6),        // a run of 132, and an empty run
           // Outside the format: word 0 (nothing, not even its space), and a
           // run of NULs, which ends the line the viewer shows.
           std::string("a\x03\x00"
                       "b\x01\x02\x00"
                       "c",
                       8),
       };
       db.pages = {page};
       return db;
     }},
    {"what the viewer cuts",
     [] {
       FixtureDatabase db = withHome();
       db.title = std::string(40, 'T');
       FixturePage page;
       page.name = std::string(62, 'N');
       page.lines = {plainLine(1, 140), "short", "links out of order"};
       // A link past its line's end, a zero-length one, and the table out of
       // line order.
       page.links = {{0, 10, 2, 1, 0}, {130, 10, 0, 0, -8}, {3, 0, 1, 7, -11}};
       page.highlights = {{2, 0, 2, 3, 0}, {0, 5, 0, 0, 0}, {255, 1, 0, 0, 0}};
       // Entries without "=" or without a name, which the viewer never finds.
       page.settings = {"Fill=\xB0", "_rA=Xodd", "Strange=  value  ", "no equals"};
       page.flags = 0x10;
       FixturePage longName;
       longName.name = std::string(100, 'L');
       longName.lines = {"The kernel keeps names up to 132 characters."};
       db.pages = {page, longName};
       db.settings = {"_bA=FFF8 FFC4 47 00 Go", "HideMnuBar=1", "=nameless", "bare",
                      "_mA=0000 0000 46 00 File"};
       db.redirects.push_back({-11, 1});
       db.redirects.push_back({77, 0});
       return db;
     }},
};

// The settings the viewer can find: those with a name and an "=".
std::vector<Setting> readable(const std::vector<Setting>& settings) {
  std::vector<Setting> out;
  for (const Setting& s : settings)
    if (s.hasEquals && !s.name.empty()) out.push_back(s);
  return out;
}

// The content the viewer shows: everything but the coding and the layout.
void expectSameContent(const Database& a, const Database& b, const std::string& name) {
  EXPECT_EQ(a.title, b.title) << name;
  EXPECT_EQ(readable(a.settings), b.settings) << name;
  EXPECT_EQ(a.redirects, b.redirects) << name;
  ASSERT_EQ(a.pages.size(), b.pages.size()) << name;
  for (std::size_t n = 0; n < a.pages.size(); ++n) {
    const Page& p = a.pages[n];
    const Page& q = b.pages[n];
    std::string where = name + ", page " + std::to_string(n);
    EXPECT_EQ(p.name, q.name) << where;
    EXPECT_EQ(p.flags, q.flags) << where;
    EXPECT_EQ(p.lines, q.lines) << where;
    EXPECT_EQ(p.links, q.links) << where;
    EXPECT_EQ(p.highlights, q.highlights) << where;
    EXPECT_EQ(readable(p.settings), q.settings) << where;
    ASSERT_EQ(p.pictures.size(), q.pictures.size()) << where;
    for (std::size_t i = 0; i < p.pictures.size(); ++i) {
      const Picture& x = p.pictures[i];
      const Picture& y = q.pictures[i];
      std::vector<std::uint8_t> before, after;
      ASSERT_TRUE(decodePicturePixels(x, before)) << where;
      ASSERT_TRUE(decodePicturePixels(y, after)) << where;
      EXPECT_EQ(before, after) << where << ", picture " << i;
      EXPECT_EQ(x.width, y.width) << where;
      EXPECT_EQ(x.height, y.height) << where;
      std::string place(x.placement, 2);
      const bool known = place == "NN" || place == "TL" || place == "TC" || place == "TT" ||
                         place == "CL" || place == "CC" || place == "CR" || place == "BL" ||
                         place == "BC" || place == "BR";
      EXPECT_EQ(known ? place : "TL", std::string(y.placement, 2)) << where;
      if (place == "NN") EXPECT_EQ(x.row * 256 + x.column, y.row * 256 + y.column) << where;
    }
  }
}

class ForeignRoundTrip : public kernel::KernelTest {
 protected:
  // Probes and opens the file in the memory it asks for, loads each page and
  // returns what the kernel gives of it: per page its name, flags, lines,
  // links and pictures.
  std::vector<std::string> kernelContent(const std::string& bytes, const std::string& name) {
    std::vector<std::string> pages;
    writeFile("probe.qdb", bytes);
    std::uint16_t size = 0;
    EXPECT_EQ(kernel::kdbProbe("probe.qdb", &size, nullptr), KdbResult::ok) << name;
    if (open(bytes, size) != KdbResult::ok) {
      ADD_FAILURE() << name << ": the kernel does not open it";
      return pages;
    }
    kernel::DatabaseInfo info;
    EXPECT_EQ(kernel::kdbGetDatabaseInfo(&info), KdbResult::ok);
    for (std::uint16_t n = 0; n < info.pageCount; ++n) {
      if (kernel::kdbLoadPage(n) != KdbResult::ok) {
        ADD_FAILURE() << name << ", page " << n << " does not load";
        break;
      }
      kernel::PageInfo page;
      EXPECT_EQ(kernel::kdbGetPageInfo(&page), KdbResult::ok);
      std::string shown = std::string(page.name) + " flags " +
                          std::to_string(page.pageFlags & 0xFF) + " pictures " +
                          std::to_string(page.pictureCount) + "\n";
      for (std::uint16_t l = 0; l < page.lineCount; ++l) shown += line(l) + "\n";
      for (std::int16_t k = 0; k < static_cast<std::int16_t>(page.linkCount); ++k) {
        kernel::LinkInfo link;
        EXPECT_EQ(kernel::kdbGetLink(k, &link), KdbResult::ok);
        shown += "link " + std::to_string(link.line) + ":" + std::to_string(link.column) + "+" +
                 std::to_string(link.length) + " ^" + std::to_string(link.attribute) + " -> " +
                 std::to_string(link.target) + "\n";
      }
      pages.push_back(std::move(shown));
    }
    (void)kernel::kdbClose();
    return pages;
  }
};

TEST_F(ForeignRoundTrip, EveryEdgeOpensDecompilesAndComesBack) {
  for (const Edge& edge : kEdges) {
    SCOPED_TRACE(edge.name);
    const std::string original = mirvo::testing::writeDatabase(edge.make());
    const std::vector<std::string> shown = kernelContent(original, edge.name);
    Database first;
    std::string source;
    Diagnostics d;
    const std::string again = testing::compileDecompiled(original, d, &first, &source);
    ASSERT_FALSE(again.empty()) << d.format() << source.substr(0, 2000);
    EXPECT_EQ(kernelContent(again, std::string(edge.name) + " (compiled again)"), shown);
    Database second;
    DatabaseLayout layout;
    std::string problem;
    ASSERT_TRUE(readDatabase(again, second, layout, problem)) << problem;
    expectSameContent(first, second, edge.name);
  }
}

}  // namespace
}  // namespace mirvo::authoring
