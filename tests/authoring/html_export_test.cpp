#include "authoring/html_export.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "authoring/picture.h"
#include "source_fixture.h"

namespace mirvo::authoring {
namespace {

using testing::MemoryFiles;

// A black-and-white picture of 8 x 2 pixels as a PNG file.
std::string dotPng() {
  Picture p;
  p.width = 8;
  p.height = 2;
  p.planes = 1;
  p.bytesPerRow = 1;
  const std::uint8_t rows[] = {0xF0, 0x0F};
  encodePictureRow(rows, 1, p.rows);
  encodePictureRow(rows + 1, 1, p.rows);
  std::string png, problem;
  EXPECT_TRUE(pictureToPng(p, png, problem)) << problem;
  return png;
}

// The source compiled, read back as mirvoc reads a database, and exported.
HtmlSite exportSource(const std::string& source, Database* read = nullptr) {
  MemoryFiles files;
  files.files["dot.png"] = dotPng();
  Diagnostics diagnostics;
  const std::string bytes = testing::compileText(source, diagnostics, {}, files);
  EXPECT_FALSE(bytes.empty()) << (diagnostics.all().empty() ? "" : diagnostics.all()[0].message);
  Database db;
  DatabaseLayout layout;
  std::string problem;
  EXPECT_TRUE(readDatabase(bytes, db, layout, problem)) << problem;
  HtmlSite site;
  EXPECT_TRUE(exportHtml(db, site, problem)) << problem;
  if (read) *read = db;
  return site;
}

const SiteFile* find(const HtmlSite& site, const std::string& name) {
  for (const SiteFile& f : site.files)
    if (f.name == name) return &f;
  return nullptr;
}

std::string text(const HtmlSite& site, const std::string& name) {
  const SiteFile* f = find(site, name);
  EXPECT_NE(f, nullptr) << name;
  return f ? f->bytes : std::string();
}

std::vector<std::string> names(const HtmlSite& site) {
  std::vector<std::string> out;
  for (const SiteFile& f : site.files) out.push_back(f.name);
  std::sort(out.begin(), out.end());
  return out;
}

const char* const kManual = R"(@title Test <&> Site
@shortname TS
@button "F1:Help" key F1 -> @help
@button "Esc:&Back" key Esc -> !back
@button " +>> " -> !next
@menu "&Pages"
@item "&Second" -> Second
@item -
@item "&Print" -> !print
@item "&About" -> !about
@credit Made by the testers

@page Home
@as home
╔═╗ a < b & "c"
Go to the {second page -> Second} or {back -> !back}.
{Over a link -> Second}
{Plain kind -> Second ^7} and {*marked*} and {*fourth* ^3}, {nowhere -> #99}.
@highlight 3 1 4 ^2

@page A note
@note
A note.

@page Second
Back {home -> @home}, the {index -> @index}, {next -> !next}.
@picture dot.png at TR

@page Help
@as help
Help text.
)";

TEST(HtmlExport, OnePageEachWithStableNames) {
  const HtmlSite site = exportSource(kManual);
  // No index page: the generated topic list; a link to the about page: about.html.
  EXPECT_EQ(names(site), (std::vector<std::string>{"about.html", "index.html", "page-00001.html",
                                                   "page-00002-1.png", "page-00002.html",
                                                   "page-00003.html", "style.css", "topics.html"}));
  EXPECT_TRUE(site.warnings.empty());
  for (const SiteFile& f : site.files) {
    if (f.name.ends_with(".html")) {
      EXPECT_TRUE(f.bytes.starts_with("<!DOCTYPE html>\n")) << f.name;
      EXPECT_EQ(f.bytes.find("<script"), std::string::npos) << f.name;
      EXPECT_NE(f.bytes.find("<link rel=\"stylesheet\" href=\"style.css\">"), std::string::npos);
    }
  }
}

TEST(HtmlExport, TextLinksAndHighlights) {
  const std::string home = text(exportSource(kManual), "index.html");
  const char* const expected[] = {
      // Code page 437 as UTF-8, with the HTML characters escaped.
      "<title>Home - Test &lt;&amp;&gt; Site</title>",
      "<h1><span>Home</span></h1>",
      "<pre>╔═╗ a &lt; b &amp; &quot;c&quot;\n",
      // A link as a link, in the colour of its kind.
      "Go to the <a href=\"page-00002.html\"><span class=\"s0\">second page</span></a> or ",
      // A command only the viewer has stays text.
      "<span class=\"viewer-only\" title=\"only the viewer does this\"><span "
      "class=\"s0\">back</span></span>.\n",
      // A highlight over part of a link wins its colour there; the link stays whole.
      "<a href=\"page-00002.html\"><span class=\"s2\">Over</span><span class=\"s0\"> a "
      "link</span></a>\n",
      // Kind 7 has no colour of its own.
      // A highlight of kind 0 takes the link colour, as the viewer paints it.
      "<a href=\"page-00002.html\">Plain kind</a> and <span class=\"s0\">marked</span> and "
      "<span class=\"s3\">fourth</span>, ",
      "<span class=\"viewer-only\" title=\"this link leads to no page\"><span "
      "class=\"s0\">nowhere</span></span>.</pre>",
  };
  for (const char* piece : expected) EXPECT_NE(home.find(piece), std::string::npos) << piece;
}

TEST(HtmlExport, TargetsAsTheViewerFollowsThem) {
  const HtmlSite site = exportSource(kManual);
  const std::string second = text(site, "page-00002.html");
  EXPECT_NE(second.find("<a href=\"index.html\"><span class=\"s0\">home</span></a>"),
            std::string::npos);
  EXPECT_NE(second.find("<a href=\"topics.html\"><span class=\"s0\">index</span></a>"),
            std::string::npos);
  EXPECT_NE(second.find("<a href=\"page-00003.html\"><span class=\"s0\">next</span></a>"),
            std::string::npos);
  // Browsing from the home page passes over the note.
  EXPECT_NE(text(site, "index.html")
                .find("<a href=\"page-00002.html\"><span class=\"hot\"> "
                      "</span>+&gt;&gt; </a>"),
            std::string::npos);
  // The last page has no next one: the button is left out.
  EXPECT_EQ(text(site, "page-00003.html").find("+&gt;&gt;"), std::string::npos);
  // The topic list names every named page, by name, each a link.
  const std::string topics = text(site, "topics.html");
  const std::size_t a = topics.find(">A note<"), h = topics.find(">Help<"),
                    o = topics.find(">Home<"), s = topics.find(">Second<");
  ASSERT_NE(a, std::string::npos);
  EXPECT_LT(a, h);
  EXPECT_LT(h, o);
  EXPECT_LT(o, s);
  EXPECT_NE(topics.find("<a href=\"page-00001.html\">"), std::string::npos);
  EXPECT_NE(text(site, "about.html").find("Made by the testers"), std::string::npos);
}

TEST(HtmlExport, MenuAndButtonsAsNavigation) {
  const HtmlSite site = exportSource(kManual);
  const std::string home = text(site, "index.html");
  // The menu: its title and the items that lead somewhere, the separator kept.
  EXPECT_NE(home.find("<details class=\"menu\"><summary><span class=\"hot\">P</span>ages"
                      "</summary><ul><li><a href=\"page-00002.html\"><span "
                      "class=\"hot\">S</span>econd</a></li><li class=\"separator\"></li><li><a "
                      "href=\"about.html\"><span class=\"hot\">A</span>bout</a></li></ul>"
                      "</details>"),
            std::string::npos)
      << home;
  EXPECT_NE(home.find("<span class=\"shortname\"><span class=\"sep\">│</span> TS </span>"),
            std::string::npos);
  // The buttons: Back is the browser's, so the bar holds Help and +>>.
  EXPECT_NE(home.find("<nav class=\"buttonbar\"><a href=\"page-00003.html\"><span "
                      "class=\"hot\">F</span>1:Help</a><span class=\"sep\">│</span><a "
                      "href=\"page-00002.html\">"),
            std::string::npos)
      << home;
  EXPECT_EQ(home.find("Esc:"), std::string::npos);

  const HtmlSite hidden =
      exportSource("@set HideBtnBar = 1\n@set HideMnuBar = 1\n@page Home\n@as home\nText.\n");
  EXPECT_EQ(text(hidden, "index.html").find("<nav"), std::string::npos);
}

TEST(HtmlExport, WithoutButtonsTheBuiltInBar) {
  const HtmlSite site = exportSource(
      "@page Home\n@as home\n{Index}\n@page Index\n@as index help\n{Home}\n@page Last\nEnd.\n");
  const std::string home = text(site, "index.html");
  // Help, Home, Index and the two browse buttons; search, files and exit are
  // the viewer's own.
  EXPECT_NE(home.find("<nav class=\"buttonbar\"><a href=\"page-00001.html\"><span "
                      "class=\"hot\">F</span>1:Help</a><span class=\"sep\">│</span><a "
                      "href=\"index.html\">F2:H<span class=\"hot\">o</span>me</a><span "
                      "class=\"sep\">│</span><a href=\"page-00001.html\">F3:<span "
                      "class=\"hot\">I</span>ndex</a><span class=\"sep\">│</span><a "
                      "href=\"page-00001.html\"> <span class=\"hot\">+</span>&gt;&gt; </a></nav>"),
            std::string::npos)
      << home;
  // With an index page of its own, no topic list is made.
  EXPECT_EQ(find(site, "topics.html"), nullptr);
  EXPECT_NE(text(site, "page-00002.html")
                .find("href=\"page-00001.html\"> &lt;&lt;<span "
                      "class=\"hot\">-</span> </a>"),
            std::string::npos);
}

TEST(HtmlExport, ColoursFromTheDatabaseScheme) {
  struct Case {
    const char* settings;
    const char* css;
  };
  const Case cases[] = {
      // The default scheme: white on blue text, yellow links, a grey cursor.
      {"", "body{width:max-content;color:#FFFFFF;background:#0000AA;"},
      {"", ".s0{color:#FFFF55;background:#0000AA;}"},
      {"",
       "pre a:hover,pre a:focus,pre a:hover span,pre a:focus span{color:#FFFFFF;"
       "background:#AAAAAA;}"},
      // The database's own: bit 7 gives a bright background.
      {"@colors 07,4e,f0\n", "body{width:max-content;color:#AAAAAA;background:#000000;"},
      {"@colors 07,4e,f0\n", ".s0{color:#FFFF55;background:#AA0000;}"},
      {"@colors 07,4e,f0\n", "pre a:focus span{color:#000000;background:#FFFFFF;}"},
  };
  for (const Case& c : cases) {
    const HtmlSite site = exportSource(std::string(c.settings) + "@page Home\n@as home\nx\n");
    EXPECT_NE(text(site, "style.css").find(c.css), std::string::npos) << c.settings << c.css;
  }
}

TEST(HtmlExport, PicturesAsPngFiles) {
  Database db;
  const HtmlSite site = exportSource(kManual, &db);
  const std::string second = text(site, "page-00002.html");
  EXPECT_NE(second.find("<p class=\"picture R\"><img src=\"page-00002-1.png\" width=\"8\" "
                        "height=\"2\" alt=\"picture 1\"></p>"),
            std::string::npos)
      << second;
  Picture back;
  std::string problem;
  ASSERT_TRUE(pictureFromPng(text(site, "page-00002-1.png"), 1, back, problem)) << problem;
  EXPECT_EQ(back.rows, db.pages[2].pictures[0].rows);

  // A picture whose rows are cut short is left out, with a warning.
  db.pages[2].pictures[0].rows.resize(1);
  HtmlSite damaged;
  ASSERT_TRUE(exportHtml(db, damaged, problem));
  EXPECT_EQ(find(damaged, "page-00002-1.png"), nullptr);
  ASSERT_EQ(damaged.warnings.size(), 1u);
  EXPECT_NE(damaged.warnings[0].find("picture 1 of page 2 cannot be shown"), std::string::npos);
}

TEST(HtmlExport, NotesFillsAndCommandPages) {
  const HtmlSite site = exportSource(
      "@page Home\n@as home\n@fill ░\nab\n{Run -> Run it}\n"
      "@page Run it\n@command\n@run C echo hi\n@run A 10 ls\n@page Note\n@note\nShort.\n"
      "@picture dot.png at 3,12\n@picture dot.png at TC\n@picture dot.png at BL\n"
      "@page Bare note\n@note\n@untitled\nNo title.\n");
  const std::string home = text(site, "index.html");
  // The fill covers the full-screen window's text area: 78 columns, 21 rows.
  std::string row = "ab";
  for (int i = 2; i < 78; ++i) row += "░";
  EXPECT_NE(home.find("<pre>" + row + "\n"), std::string::npos);
  EXPECT_EQ(std::count(home.begin() + home.find("<pre>"), home.begin() + home.find("</pre>"), '\n'),
            20);
  // A command page is shown with the commands it runs in the viewer.
  const std::string run = text(site, "page-00001.html");
  EXPECT_NE(run.find("In the viewer this page runs these commands:"), std::string::npos);
  EXPECT_NE(run.find("<pre class=\"s1\">echo hi\nls\n</pre>"), std::string::npos) << run;
  // A note in a window of its own; pictures across the screen as placed.
  const std::string note = text(site, "page-00002.html");
  EXPECT_NE(note.find("<main class=\"note\">\n<h1><span>Note</span></h1>"), std::string::npos);
  EXPECT_NE(text(site, "page-00003.html").find("<main class=\"note\">\n<pre>No title."),
            std::string::npos);
  EXPECT_NE(note.find("<p class=\"picture L\" style=\"padding-left:12ch\"><img "
                      "src=\"page-00002-1.png\""),
            std::string::npos)
      << note;
  EXPECT_NE(note.find("<p class=\"picture C\"><img src=\"page-00002-2.png\""), std::string::npos);
  EXPECT_NE(note.find("<p class=\"picture L\"><img src=\"page-00002-3.png\""), std::string::npos);
}

TEST(HtmlExport, DatabasesWithoutAHomeOrPages) {
  Database db;
  HtmlSite site;
  std::string problem;
  EXPECT_FALSE(exportHtml(db, site, problem));
  EXPECT_EQ(problem, "the database has no pages");

  db.pages.resize(2);
  db.pages[1].hasName = true;
  db.pages[1].name = "Second";
  db.pages[1].lines = {"to the start"};
  db.pages[1].links = {{0, 7, 5, 0, -8}};
  ASSERT_TRUE(exportHtml(db, site, problem)) << problem;
  ASSERT_EQ(site.warnings.size(), 1u);
  EXPECT_EQ(site.warnings[0], "the database has no home page; index.html shows page 0");
  EXPECT_NE(find(site, "index.html"), nullptr);
  EXPECT_NE(text(site, "page-00001.html").find("to the <a href=\"index.html\">"),
            std::string::npos);
}

TEST(HtmlExport, RedirectsAsTheKernelReadsThem) {
  Database db;
  db.pages.resize(3);
  for (Page& p : db.pages) p.lines = {"to zero"};
  db.pages[2].links = {{0, 3, 4, 0, 0}};
  // The first entry for a key counts; a real page number may be redirected too.
  db.redirects = {{-8, 1}, {-8, 2}, {0, 2}, {-7, 0}};
  HtmlSite site;
  std::string problem;
  ASSERT_TRUE(exportHtml(db, site, problem)) << problem;
  EXPECT_TRUE(site.warnings.empty());
  EXPECT_NE(text(site, "index.html").find("to zero"), std::string::npos);
  EXPECT_NE(find(site, "page-00000.html"), nullptr);
  EXPECT_EQ(find(site, "page-00001.html"), nullptr);  // the home page is index.html
  EXPECT_NE(text(site, "page-00002.html").find("to <a href=\"page-00002.html\">"),
            std::string::npos);
  // The index is page 0 (through -7): no topic list, and F3 leads there.
  EXPECT_EQ(find(site, "topics.html"), nullptr);
  EXPECT_NE(text(site, "page-00002.html").find("<a href=\"page-00000.html\">F3:"),
            std::string::npos);
  // Browsing back from page 2 reaches page 1, the home page.
  EXPECT_NE(text(site, "page-00002.html").find("<a href=\"index.html\"> &lt;&lt;"),
            std::string::npos);
}

TEST(HtmlExport, HostileTablesStayInsideTheirLines) {
  Database db;
  db.pages.resize(1);
  Page& p = db.pages[0];
  p.lines = {std::string(200, 'x'), std::string("a\0b", 3)};
  p.links = {{0, 250, 255, 0, 0}, {0, 130, 255, 1, 32767}, {7, 0, 3, 0, -32768}};
  p.highlights = {{1, 0, 255, 6, 0}};
  HtmlSite site;
  std::string problem;
  ASSERT_TRUE(exportHtml(db, site, problem)) << problem;
  const std::string home = text(site, "index.html");
  // The viewer shows 132 characters of a line; the byte 0 shows as a blank.
  EXPECT_NE(home.find(std::string(130, 'x') + "<span class=\"viewer-only\" title=\"this link "
                                              "leads to no page\"><span class=\"s1\">xx</span>"),
            std::string::npos)
      << home;
  EXPECT_NE(home.find("<span class=\"s6\">a b</span></pre>"), std::string::npos);
}

TEST(HtmlExport, AddressesInTheTextAsLinks) {
  Database db;
  db.pages.resize(2);
  Page& p = db.pages[0];
  const std::string atTheCut = std::string(114, '.') + " https://x.org/end";  // 132 wide
  p.lines = {
      "see https://x.org/a?b=1&c=2 or mailto:me@y.org.",
      "the {link https://x.org/d} and {https://x.org/half}",
      "https://x.org/cut\xB3 ftp://x.org/f https://x.org/lit",
      atTheCut + " more",
      atTheCut + "s more",
  };
  // Line 1: a link over a whole address, a link over part of one; line 2:
  // a highlight over part of an address.
  p.links = {{1, 5, 20, 0, 1}, {1, 32, 5, 0, 1}};
  p.highlights = {{2, 47, 3, 2, 0}};
  HtmlSite site;
  std::string problem;
  ASSERT_TRUE(exportHtml(db, site, problem)) << problem;
  const std::string home = text(site, "index.html");
  const char* const expected[] = {
      // The address escaped in the link and its text; the full stop ends the sentence.
      "<pre>see <a class=\"url\" href=\"https://x.org/a?b=1&amp;c=2\">https://x.org/a?b=1&amp;"
      "c=2</a> or <a class=\"url\" href=\"mailto:me@y.org\">mailto:me@y.org</a>.\n",
      // An address in a link of the database is that link's text, also in part.
      "the {<a href=\"page-00001.html\"><span class=\"s0\">link https://x.org/d</span></a>} and "
      "{<a href=\"page-00001.html\"><span class=\"s0\">https</span></a>://x.org/half}\n",
      // A box character may have cut it short; other schemes are not taken; a
      // highlight keeps its colour inside the address.
      "https://x.org/cut\xE2\x94\x82 ftp://x.org/f <a class=\"url\" href=\"https://x.org/lit\">"
      "https://x.org/<span class=\"s2\">lit</span></a>\n",
      // An address that ends at the cut is whole; one that runs on past it is not.
      ". <a class=\"url\" href=\"https://x.org/end\">https://x.org/end</a>\n",
      ". https://x.org/end</pre>",
  };
  for (const char* piece : expected) EXPECT_NE(home.find(piece), std::string::npos) << piece;
  EXPECT_NE(text(site, "style.css").find("pre a.url{text-decoration:underline}"),
            std::string::npos);
}

}  // namespace
}  // namespace mirvo::authoring
