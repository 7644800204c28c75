// Markdown in: each construct, the page text and spans it gives, and the
// messages, which name the Markdown file, line and column.
#include <gtest/gtest.h>

#include <set>

#include "authoring/code_page.h"
#include "authoring/picture.h"
#include "authoring/source_fixture.h"

namespace mirvo::authoring {
namespace {

using testing::MemoryFiles;

// Parses the given paths from memory at a width of 40 unless told otherwise, narrow enough for
// short samples to wrap. Messages collect in d, and a database comes back even when there are
// errors, so a caller that needs a good one checks d first. The files are taken by value, so a
// test can change its own set and convert again.
Database convert(MemoryFiles files, const std::vector<std::string>& paths, Diagnostics& d,
                 int width = 40) {
  ParseOptions options = files.options();
  options.markdownWidth = width;
  options.transliterate = true;
  return parseSources(paths, d, options);
}

// Stored names are CP437, so each is turned into UTF-8 before the comparison with the test's
// literal. Pages without a name are skipped, the first match wins, and -1 means no such page.
int pageNamed(const Database& db, const std::string& name) {
  for (std::size_t i = 0; i < db.pages.size(); ++i)
    if (db.pages[i].hasName && cp437ToUtf8(db.pages[i].name) == name) return static_cast<int>(i);
  return -1;
}

// A page as text: its lines, then a line per span, "link 1:3+4 -> Name" or
// "highlight 2:1+3 ^1" (line and column from 1).
std::string shown(const Database& db, int number) {
  std::string out;
  // A number of -1 from pageNamed turns into a huge index here, and at() then throws, so a missing
  // page fails the test instead of reading outside the vector.
  const Page& page = db.pages.at(static_cast<std::size_t>(number));
  for (const std::string& line : page.lines) out += cp437ToUtf8(line) + "\n";
  for (const Span& s : page.links) {
    // A target outside the page list, such as a negative command number, has no name to show and
    // is printed as its number.
    std::string target = s.target >= 0 && static_cast<std::size_t>(s.target) < db.pages.size()
                             ? cp437ToUtf8(db.pages[s.target].name)
                             : std::to_string(s.target);
    out += "link " + std::to_string(s.line + 1) + ":" + std::to_string(s.column + 1) + "+" +
           std::to_string(s.length) + " -> " + target + "\n";
  }
  // Highlights are listed after all links, whatever their place on the page, so expected texts
  // must keep that order too.
  for (const Span& s : page.highlights)
    out += "highlight " + std::to_string(s.line + 1) + ":" + std::to_string(s.column + 1) + "+" +
           std::to_string(s.length) + " ^" + std::to_string(s.kind) + "\n";
  return out;
}

std::string onePixelPng() {
  // A single row of one plane: the top bit of 0x80 is the leftmost pixel, and a byte below 0xC0
  // stands for itself in the run coding, so the row needs no count byte.
  Picture p;
  p.width = 1, p.height = 1, p.planes = 1, p.bytesPerRow = 1, p.rows = {0x80};
  std::string png, problem;
  EXPECT_TRUE(pictureToPng(p, png, problem)) << problem;
  return png;
}

// Runs a table of small Markdown files through the converter and compares one page of each result
// with its text form from shown(), so page text, link spans and highlights are checked together.
TEST(Markdown, EachConstructGivesItsPageTextAndLinks) {
  struct Case {
    const char* what;
    std::string markdown;
    const char* page;  // the page to look at
    const char* expected;
  };
  // Expected breaks and columns follow from the width of 40. "Green tea is brewed at about eighty"
  // takes 35 columns and " degrees" would make 43, so it moves down. The wrapped link starts after
  // 21 characters, at column 22; its first 16 end at column 37 and " here" would reach 42, which
  // gives the spans 1:22+16 and 2:1+4. Lengths count CP437 characters, so a bullet or a bar is one
  // column.
  const Case cases[] = {
      {"a paragraph wraps to the width",
       "# Tea\n\nGreen tea is brewed at about eighty degrees for two minutes.\n", "Tea",
       "Green tea is brewed at about eighty\ndegrees for two minutes.\n"},
      {"emphasis, strong and code are highlights", "# Tea\n\nA *b* **c d** `e`.\n", "Tea",
       "A b c d e.\nhighlight 1:3+1 ^0\nhighlight 1:5+3 ^1\nhighlight 1:9+1 ^2\n"},
      {"a hard break ends the line", "# Tea\n\none  \ntwo\\\nthree\n", "Tea", "one\ntwo\nthree\n"},
      {"a link to a heading of the same file",
       "# Tea\n\nSee [the kinds](#kinds-of-tea).\n\n## Kinds of tea\n\nMany.\n", "Tea",
       "See the kinds.\n\n  Kinds of tea\nlink 1:5+9 -> Kinds of tea\nlink 3:3+12 -> Kinds of "
       "tea\n"},
      {"a link that wraps gives one span per line",
       "# Tea\n\nSome words first and [a long link text here](#tea) after.\n", "Tea",
       "Some words first and a long link text\nhere after.\nlink 1:22+16 -> Tea\nlink 2:1+4 -> "
       "Tea\n"},
      {"an external address is shown as text",
       "# Tea\n\nAt [the club](https://tea.example/club) or <https://tea.example>.\n", "Tea",
       "At the club <https://tea.example/club>\nor https://tea.example.\n"},
      {"a file that is not converted is text", "# Tea\n\nRead [the licence](LICENSE).\n", "Tea",
       "Read the licence <LICENSE>.\n"},
      {"lists keep their markers and indents",
       "# Tea\n\n- green\n- black\n  1. Assam\n  2. Ceylon with a longer name that wraps\n", "Tea",
       "• green\n• black\n  1. Assam\n  2. Ceylon with a longer name that\n     wraps\n"},
      {"a block quote keeps its bar", "# Tea\n\n> Tea is drunk\n> hot.\n", "Tea",
       "│ Tea is drunk hot.\n"},
      {"a code block is kept verbatim", "# Tea\n\n```\nbrew(80);\n\tsteep\n```\n", "Tea",
       "  brew(80);\n          steep\n"},
      {"a long code line goes on in the next line",
       "# Tea\n\n    pour --water=hot --time=120 --cups=4 --sugar=no\n", "Tea",
       "  pour --water=hot --time=120 --cups=4\n  --sugar=no\n"},
      {"a table is laid out in columns",
       "# Tea\n\n| Kind | Minutes |\n|---|--:|\n| Green | 2 |\n| Black | *4* |\n", "Tea",
       "Kind  │ Minutes\n──────┼────────\nGreen │       2\nBlack │       4\n"
       "highlight 1:1+4 ^1\nhighlight 1:9+7 ^1\nhighlight 4:15+1 ^0\n"},
      {"a thematic break is a rule", "# Tea\n\nabove\n\n---\n\nbelow\n", "Tea",
       "above\n\n────────────────────────────────────────\n\nbelow\n"},
      {"headings nest: each page lists its subheadings", "# A\n\ntext\n\n## B\n\n### C\n\n## D\n",
       "A", "text\n\n  B\n  D\nlink 3:3+1 -> B\nlink 4:3+1 -> D\n"},
      {"a name already taken gets its parent's", "# A\n## Notes\n# B\n## Notes\n", "B",
       "  Notes (B)\nlink 1:3+9 -> Notes (B)\n"},
      {"text before the first heading is the file's page, over its headings",
       "Just text.\n\n# Later\n", "t", "Just text.\n\n  Later\nlink 3:3+5 -> Later\n"},
      {"a PNG image becomes a picture page", "# Tea\n\nThe pot: ![Teapot](pot.png)\n", "Tea",
       "The pot: [Teapot]\nlink 1:10+8 -> Teapot\n"},
      {"the index lists every heading", "# B\n## a\n# C\n", "Index",
       "a\nB\nC\nlink 1:1+1 -> a\nlink 2:1+1 -> B\nlink 3:1+1 -> C\n"},
  };
  for (const Case& c : cases) {
    MemoryFiles files;
    files.files["t.md"] = c.markdown;
    // The image case needs this picture; the other cases carry it along unused, which keeps the
    // set-up the same for each row.
    files.files["pot.png"] = onePixelPng();
    Diagnostics d;
    Database db = convert(files, {"t.md"}, d);
    EXPECT_FALSE(d.hasErrors()) << c.what << "\n" << d.format();
    int page = pageNamed(db, c.page);
    // Stops here when the page is missing, because shown() would throw on -1 and the case's
    // description would be lost.
    ASSERT_GE(page, 0) << c.what;
    EXPECT_EQ(shown(db, page), c.expected) << c.what << "\n" << c.markdown;
  }
}

// Converts two files of one folder together. Links and pictures are written relative to the file
// that holds them, so "img/pot.png" in guide/a.md is found as guide/img/pot.png, and an anchor
// after the file name leads to that heading's page.
TEST(Markdown, FilesLinkToEachOtherAndMakeOneDatabase) {
  MemoryFiles files;
  // The same picture is named twice: the ordinary link stays text with its address, while the
  // image form makes a picture page. The line end between them becomes a space.
  files.files["guide/a.md"] =
      "# Guide\n\nSee [the other](b.md), [its part](b.md#second-part) and [pot](img/pot.png).\n"
      "![The pot](img/pot.png)\n";
  files.files["guide/b.md"] = "# Other\n\n## Second part\n\nBack to [the guide](a.md#guide).\n";
  files.files["guide/img/pot.png"] = onePixelPng();
  Diagnostics d;
  Database db = convert(files, {"guide/a.md", "guide/b.md"}, d, 76);
  ASSERT_FALSE(d.hasErrors()) << d.format();
  EXPECT_EQ(db.title, "Guide");
  EXPECT_EQ(shown(db, pageNamed(db, "Guide")),
            "See the other, its part and pot <img/pot.png>. [The pot]\n"
            "link 1:5+9 -> Other\nlink 1:16+8 -> Second part\nlink 1:48+9 -> The pot\n");
  EXPECT_EQ(shown(db, pageNamed(db, "Second part")), "Back to the guide.\nlink 1:9+9 -> Guide\n");
  const Page& picture = db.pages.at(static_cast<std::size_t>(pageNamed(db, "The pot")));
  EXPECT_EQ(picture.pictures.size(), 1u);
  // The flags must equal the picture flag exactly, so a further flag on the page fails the test as
  // well.
  EXPECT_EQ(picture.flags, kFlagPicture);
  // The first page is the home page, the made index the index page.
  std::int16_t home = -1, index = -1;
  // The keys are the numbers of the symbolic targets @home (-8) and @index (-7). Without a home
  // redirect the variable stays -1 and fails the comparison with page 0.
  for (const Redirect& r : db.redirects) {
    if (r.key == -8) home = r.target;
    if (r.key == -7) index = r.target;
  }
  EXPECT_EQ(home, 0);
  EXPECT_EQ(index, pageNamed(db, "Index"));
  std::string bytes;
  EXPECT_TRUE(writeDatabase(db, {}, bytes, d)) << d.format();
}

// Includes Markdown from a source in the project's own format. The link to Brewing comes before
// the include that creates that page, so names must be resolved after all pages are known.
TEST(Markdown, AMarkdownFileCanBeIncluded) {
  MemoryFiles files;
  // A page follows the include to show that the outer source goes on after it. The title set by
  // @title stays, though a Markdown file given by itself supplies one from its heading.
  files.files["t.mvs"] =
      "@title Tea\n@page Start\n@as home\nSee {Brewing}.\n@include notes.md\n@page Last\nend\n";
  files.files["notes.md"] = "# Brewing\n\nHot *water*.\n";
  Diagnostics d;
  Database db = convert(files, {"t.mvs"}, d);
  ASSERT_FALSE(d.hasErrors()) << d.format();
  EXPECT_EQ(db.title, "Tea");
  EXPECT_EQ(shown(db, pageNamed(db, "Start")), "See Brewing.\nlink 1:5+7 -> Brewing\n");
  EXPECT_EQ(shown(db, pageNamed(db, "Brewing")), "Hot water.\nhighlight 1:5+5 ^0\n");
  EXPECT_EQ(shown(db, pageNamed(db, "Last")), "end\n");
}

// The project's own README and source-format reference, as one database:
// the README's link into the reference leads to its first page, and the
// database goes through the writer and back through the decompiler.
TEST(Markdown, TheProjectsOwnDocumentsConvert) {
  // The macro gives the root of the source tree, so this test reads real files from disk and
  // depends on their content: renaming a heading looked up below breaks it.
  const std::string readme = std::string(MIRVO_SOURCE_DIR) + "/README.md";
  const std::string format = std::string(MIRVO_SOURCE_DIR) + "/docs/source-format.md";
  ParseOptions options;
  options.transliterate = true;
  Diagnostics d;
  Database db = parseSources({readme, format}, d, options);
  ASSERT_FALSE(d.hasErrors()) << d.format();
  // The list holds warnings too, so a link in these documents that merely draws a warning fails
  // the test.
  EXPECT_TRUE(d.all().empty()) << d.format();
  const int documentation = pageNamed(db, "Documentation");
  const int reference = pageNamed(db, "The mirvo source format");
  ASSERT_GE(documentation, 0);
  ASSERT_GE(reference, 0);
  bool linked = false;
  // One link to the reference's page is enough; the page may hold others, and their order does not
  // matter.
  for (const Span& s : db.pages[documentation].links) linked = linked || s.target == reference;
  EXPECT_TRUE(linked) << shown(db, documentation);
  EXPECT_GE(pageNamed(db, "Worked example"), 0);
  EXPECT_GE(pageNamed(db, "Index"), 0);
  // No width is set above, so this checks the default. Lines are stored with one byte per column,
  // which makes size() the width on screen.
  for (const Page& page : db.pages)
    for (const std::string& line : page.lines) EXPECT_LE(line.size(), 76u) << line;
  std::string bytes;
  ASSERT_TRUE(writeDatabase(db, {}, bytes, d)) << d.format();
  // The database decompiles to a source that gives the same bytes again.
  Diagnostics again;
  EXPECT_EQ(testing::compileDecompiled(bytes, again), bytes) << again.format();
}

// Quotes, lists and emphasis nested far deeper than anyone writes stay
// within the width and the stack.
TEST(Markdown, DeepNestingStaysWithinTheWidth) {
  // With 300 quote levels, a bar for each would by itself pass the 40 columns.
  std::string quotes(300, '>');
  std::string lists;
  // Item i is indented by 2 * i spaces, so each one nests in the item before it and the last has
  // 398 spaces in front.
  for (int i = 0; i < 200; ++i)
    lists += std::string(static_cast<std::size_t>(2 * i), ' ') + "- x\n";
  std::string emphasis = std::string(500, '*') + "deep" + std::string(500, '*');
  MemoryFiles files;
  // The eight-column table presses on the width as well: seven separators of three columns take 21
  // of the 40 and leave 19 for eight cells.
  files.files["t.md"] = "# Deep\n\n" + quotes + " text\n\n" + lists + "\n" + emphasis +
                        "\n\n| a | b | c | d | e | f | g | h |\n|-|-|-|-|-|-|-|-|\n";
  Diagnostics d;
  Database db = convert(files, {"t.md"}, d, 40);
  ASSERT_FALSE(d.hasErrors()) << d.format();
  for (const Page& page : db.pages)
    for (const std::string& line : page.lines) EXPECT_LE(line.size(), 40u) << line;
}

// Headings beyond what page numbers reach stop with a message, and names
// taken many times are numbered.
TEST(Markdown, AsManyPagesAsTheFormatHolds) {
  std::string text;
  for (int i = 0; i < 33000; ++i) text += "# Same\n";
  MemoryFiles files;
  files.files["t.md"] = text;
  Diagnostics d;
  Database db = convert(files, {"t.md"}, d);
  // The messages are expected here, so the test goes on and looks at the database that came back.
  // Output on failure is cut to 500 characters, as names and messages may run into thousands of
  // lines.
  EXPECT_NE(d.format().find("t.md:32767:1: error: a database holds at most 32767 pages"),
            std::string::npos)
      << d.format().substr(0, 500);
  EXPECT_LE(db.pages.size(), kMaxPages);
  // The last heading that found room is the 32766th, and the number added to its name is that
  // count.
  EXPECT_GE(pageNamed(db, "Same 32766"), 0);
}

// The index of many headings goes on over pages the viewer can hold, each
// leading to the next; and a page longer than the 8192 lines spans reach has
// its late links refused with the place to split it.
TEST(Markdown, LongIndexesAndPages) {
  std::string headings;
  for (int i = 0; i < 9000; ++i) headings += "# Heading number " + std::to_string(i) + "\n";
  MemoryFiles files;
  files.files["t.md"] = headings;
  Diagnostics d;
  Database db = convert(files, {"t.md"}, d);
  ASSERT_FALSE(d.hasErrors()) << d.format().substr(0, 500);
  // Index, Index (2), ...: every heading once, and the way on at the end.
  std::set<std::int16_t> listed;
  int parts = 0;
  // Follows the parts by name. While on the first part, parts is 0 and the next name is "Index
  // (2)", hence the + 2; the walk ends when no page has the next name, and parts then holds how
  // many were visited.
  for (int page = pageNamed(db, "Index"); page >= 0; ++parts) {
    const Page& index = db.pages[static_cast<std::size_t>(page)];
    const int next = pageNamed(db, "Index (" + std::to_string(parts + 2) + ")");
    // The link to the following part is left out of the count, since it leads to an index page and
    // not to a heading.
    for (const Span& s : index.links)
      if (s.target != next) {
        // insert() reports false for a target seen before. Together with the total of 9000 below,
        // this shows each heading listed exactly once.
        EXPECT_TRUE(listed.insert(s.target).second) << s.target;
      }
    // The last part has no successor, so it carries neither the closing line nor the link.
    if (next >= 0) {
      EXPECT_EQ(cp437ToUtf8(index.lines.back()), "More: Index (" + std::to_string(parts + 2) + ")");
      EXPECT_EQ(index.links.back().target, next);
    }
    page = next;
  }
  EXPECT_EQ(listed.size(), 9000u);
  // At least five parts means an average of at most 1800 headings in each.
  EXPECT_GT(parts, 4);
  std::string bytes;
  ASSERT_TRUE(writeDatabase(db, {}, bytes, d)) << d.format().substr(0, 500);
  EXPECT_TRUE(d.all().empty()) << d.format().substr(0, 500);

  std::string lines;
  for (int i = 0; i < 8200; ++i) lines += "- item\n";
  files.files["t.md"] = "# Long\n\n" + lines + "\nSee [it](#long) and *this*.\n";
  Diagnostics late;
  (void)convert(files, {"t.md"}, late);
  EXPECT_NE(late.format().find("t.md:8204:6: error: a link or highlight must lie within the "
                               "first 8192 lines of its page; this is line 8202 of the page "
                               "'Long', so add a heading before it to split it"),
            std::string::npos)
      << late.format();
  // The emphasis on the same line is out of reach too, yet one message is enough for the page.
  EXPECT_EQ(late.all().size(), 1u) << late.format();
}

// Each case looks for one message with its place. Positions count from 1 in the Markdown as
// written, marks included: in "# Tea ☃" the snowman is at column 7, and in the table row it is at
// column 3, after the bar and a space.
TEST(Markdown, MessagesNameTheMarkdownFileLineAndColumn) {
  struct Case {
    std::string markdown;
    const char* expected;
  };
  const Case cases[] = {
      {"# Tea\n\nSee [x](#nowhere).\n",
       "t.md:3:5: error: no heading of 't.md' has the anchor '#nowhere'; its headings are #tea"},
      {"# Tea\n\nA snowman ☃ here.\n", "t.md:3:11: error: the character U+2603"},
      {"# Tea ☃\n", "t.md:1:7: error: the character U+2603"},
      {"# Tea\n\n| a | b |\n|---|---|\n| ☃ | 2 |\n", "t.md:5:3: error: the character U+2603"},
      {"# Tea\n\n![x](none.png)\n", "t.md:3:1: error: cannot read the picture 'none.png'"},
      {"# Tea\n\nSee [other](other.md).\n",
       "t.md:3:5: warning: the link leads to 'other.md', which is not converted with this file"},
      {"# Tea\n\n\xFF\xFE\n", "t.md:3:1: error: this line is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    MemoryFiles files;
    files.files["t.md"] = c.markdown;
    // This file can be read but is not among the paths parsed, so the link to it draws a warning
    // instead of an error.
    files.files["other.md"] = "# Other\n";
    // Transliteration and width keep their defaults here, unlike in convert(), so the unsupported
    // character is reported.
    ParseOptions options = files.options();
    Diagnostics d;
    (void)parseSources({"t.md"}, d, options);
    // Searches for a part of the output, so an expected text may stop before the end of a long
    // message.
    EXPECT_NE(d.format().find(c.expected), std::string::npos)
        << c.markdown << "\nexpected: " << c.expected << "\ngot:\n"
        << d.format();
  }
}

}  // namespace
}  // namespace mirvo::authoring
