/*
 * Compiles small sources held in memory and checks either the resulting Database or the text of
 * the diagnostics. Most tests go through parseText, which registers the source as t.mvs, so
 * expected places read t.mvs:line:column. Sources that must compile use parseOk; tests about
 * messages keep their own Diagnostics and search its formatted report. Lines and columns count
 * from 1 in sources and messages but from 0 in the spans of the database.
 */
#include "authoring/source_parser.h"

#include <gtest/gtest.h>

#include "authoring/picture.h"
#include "authoring/setting_values.h"
#include "authoring/source_fixture.h"

namespace mirvo::authoring {
namespace {

using testing::MemoryFiles;
using testing::parseText;

// Only errors fail the check, so a source that merely draws warnings passes. The check is not
// fatal: the database is returned even after a failure, and the calling test goes on with it.
Database parseOk(const std::string& text) {
  Diagnostics d;
  Database db = parseText(text, d);
  EXPECT_FALSE(d.hasErrors()) << text << "\n" << d.format();
  return db;
}

const std::string kHome = "@page Home\n@as home\n";

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A leading tab becomes eight spaces, and the comment line leaves nothing behind. The blank line
// and the bare "@|" give the two empty strings at the end, while the blank lines after "@|" are
// dropped: "@|" is the way to keep an empty last line.
TEST(SourceParser, TextLinesBecomeCp437Lines) {
  Database db = parseOk(kHome +
                        "Plain text\n"
                        "\tTabbed\n"
                        "Box ╔═╗ shade ░ café π ☺\n"
                        "@|@ at the start\n"
                        "@# a comment\n"
                        "\n"
                        "@|\n"
                        "\n\n");
  ASSERT_EQ(db.pages.size(), 1u);
  const std::vector<std::string> expected{"Plain text",
                                          "        Tabbed",
                                          "Box \xC9\xCD\xBB shade \xB0 caf\x82 \xE3 \x01",
                                          "@ at the start",
                                          "",
                                          ""};
  EXPECT_EQ(db.pages[0].lines, expected);
}

TEST(SourceParser, SpansGiveLinksAndHighlights) {
  // The column and length measure the stored text after the markup is gone. A target of 0 or more
  // is a page number; special pages and commands are negative, such as -11 for @help and -4 for
  // !back. The target is compared for links only.
  struct Case {
    const char* line;
    const char* text;
    bool link;
    int column, length, kind;
    std::int16_t target;
  };
  // In "{a -> b -> Home}" the last arrow separates the target, which leaves "a -> b" as six
  // characters of text. In "{{x}} {Home}" each doubled brace is stored as one, so "{x} " fills
  // columns 0 to 3 and the link starts at 4. Page #42 does not exist here, but that is only a
  // warning and the number is kept.
  const Case cases[] = {
      {"See {Home} now", "See Home now", true, 4, 4, 0, 0},
      {"Go {back -> !back}.", "Go back.", true, 3, 4, 0, -4},
      {"{Help -> @help ^3}", "Help", true, 0, 4, 3, -11},
      {"x {page -> #42 ^7}", "x page", true, 2, 4, 7, 42},
      {"a {*bold*} b", "a bold b", false, 2, 4, 0, 0},
      {"{*warn* ^5}", "warn", false, 0, 4, 5, 0},
      {"{a -> b -> Home}", "a -> b", true, 0, 6, 0, 0},
      {"{{x}} {Home}", "{x} Home", true, 4, 4, 0, 0},
      {"\t{Home}", "        Home", true, 8, 4, 0, 0},
      {"{home}", "home", true, 0, 4, 0, 0},  // case-insensitive when unique
  };
  for (const Case& c : cases) {
    Database db = parseOk(kHome + c.line + "\n");
    ASSERT_EQ(db.pages[0].lines.size(), 1u) << c.line;
    EXPECT_EQ(db.pages[0].lines[0], c.text) << c.line;
    const std::vector<Span>& spans = c.link ? db.pages[0].links : db.pages[0].highlights;
    ASSERT_EQ(spans.size(), 1u) << c.line;
    EXPECT_EQ(spans[0].column, c.column) << c.line;
    EXPECT_EQ(spans[0].length, c.length) << c.line;
    EXPECT_EQ(spans[0].kind, c.kind) << c.line;
    if (c.link) EXPECT_EQ(spans[0].target, c.target) << c.line;
  }
}

// A span's line shares a stored word with its kind: the last line it reaches
// is 8192, inline or out of line, and it comes back from the file there.
TEST(SourceParser, SpansReachLine8192) {
  Diagnostics d;
  const std::string bytes = testing::compileText(
      kHome + repeated("x\n", 8191) + "{Home}\n@link 8192 1 4 -> Home ^3\n", d);
  // The report is cut to 500 characters because a source of this size could produce a very long
  // one.
  ASSERT_FALSE(bytes.empty()) << d.format().substr(0, 500);
  Database db;
  DatabaseLayout layout;
  std::string problem;
  ASSERT_TRUE(readDatabase(bytes, db, layout, problem)) << problem;
  ASSERT_EQ(db.pages[0].lines.size(), 8192u);
  EXPECT_EQ(db.pages[0].links, (std::vector<Span>{{8191, 0, 4, 0, 0}, {8191, 0, 4, 3, 0}}));
}

// Later is defined after the links that name it, so targets can only be settled once the pages are
// known. The @link and @highlight ranges share columns 2 to 6 of the second line, and both are
// kept.
TEST(SourceParser, LinksResolveForwardAndOutOfLine) {
  Database db = parseOk(kHome +
                        "{Later} and {Later -> Later}\n"
                        "overlap here\n"
                        "@link 2 1 7 -> Later ^2\n"
                        "@highlight 2 3 5 ^1\n"
                        "@page Later\n"
                        "end\n");
  ASSERT_EQ(db.pages.size(), 2u);
  const Page& p = db.pages[0];
  ASSERT_EQ(p.links.size(), 3u);
  EXPECT_EQ(p.links[0].target, 1);
  EXPECT_EQ(p.links[2], (Span{1, 0, 7, 2, 1}));
  ASSERT_EQ(p.highlights.size(), 1u);
  EXPECT_EQ(p.highlights[0], (Span{1, 2, 5, 1, 0}));
}

TEST(SourceParser, PageDirectivesSetFlagsAndSettings) {
  Database db = parseOk(kHome +
                        "@page N\n@note\n@untitled\nnote\n"
                        "@page T\n@titlepage\n@as title-color title-mono\ntitle\n"
                        "@page C\n@columns\n@fill ░\nx\n"
                        "@page R\n@command\n@run N dir\n@run A 10 ver\n@run q cls\n"
                        "@pageset Custom = some value\n"
                        "@page F\n@flags 0x22\n@note\n");
  ASSERT_EQ(db.pages.size(), 6u);
  EXPECT_EQ(db.pages[1].flags, kFlagNote | kFlagUntitled);
  EXPECT_EQ(db.pages[2].flags, kFlagTitlePage);
  EXPECT_EQ(db.pages[3].flags, kFlagColumns);
  EXPECT_EQ(db.pages[3].settings, (std::vector<Setting>{{"Fill", "\xB0"}}));
  EXPECT_EQ(db.pages[4].flags, kFlagCommand);
  // Each @run becomes a setting whose name ends in the next letter. Its value is the mode in upper
  // case, an optional number as two hexadecimal digits, and the command: "A 10 ver" gives "A0Aver"
  // and "q cls" gives "Qcls".
  EXPECT_EQ(db.pages[4].settings,
            (std::vector<Setting>{
                {"_rA", "Ndir"}, {"_rB", "A0Aver"}, {"_rC", "Qcls"}, {"Custom", "some value"}}));
  // @note adds its bit to the value given by @flags instead of replacing it.
  EXPECT_EQ(db.pages[5].flags, 0x22u | kFlagNote);
  // @as is stored as a redirect from a special page number to the page that holds it. One @as line
  // can name several, so page 2 appears twice.
  EXPECT_EQ(db.redirects, (std::vector<Redirect>{{-8, 0}, {-10, 2}, {-9, 2}}));
}

TEST(SourceParser, DatabaseDirectivesBuildTheSettingList) {
  Database db = parseOk(
      "@title My Base\n"
      "@shortname Mine\n"
      "@colors 1f,1e,7f\n"
      "@window 0,0,25,80\n"
      "@copyright (c) Me\n"
      "@credit First line\n"
      "@credit \"  Second  \"\n"
      "@button \"F1:&Help\" key F1 -> @help\n"
      "@button <<- key - -> !previous\n"
      "@menu \"&Extra\"\n"
      "@item \"&Home page\" key Alt+H -> Home\n"
      "@item -\n"
      "@item \"Rock && roll\" -> !about\n"
      "@set HideBtnBar = 1\n"
      "@redirect @help -> Home\n"
      "@redirect #5 -> !back\n"
      "@compress no\n" +
      kHome);
  EXPECT_TRUE(db.hasTitle);
  EXPECT_EQ(db.title, "My Base");
  EXPECT_FALSE(db.compressed);
  // Settings keep the order of the source. A button or menu value holds the target, the key, the
  // hot letter and its position, then the label. For "F1:&Help", FFF5 is -11 (@help), FFC5 is -59
  // (the negated scan code of F1), 48 is 'H' and 03 its index in "F1:Help". A plain character key
  // is stored as its code, so '-' is 002D. Menus and their items share one run of names, _mA to
  // _mD, so their order carries the structure.
  const std::vector<Setting> expected{
      {"ShortName", "Mine"},
      {"Colors", "1f,1e,7f"},
      {"Window", "0,0,25,80"},
      {"(c)", "(c) Me"},
      {"_cA", "First line"},
      {"_cB", "  Second  "},
      {"_bA", "FFF5 FFC5 48 03 F1:Help"},
      {"_bB", "FFFB 002D 00 00 <<-"},
      {"_mA", "0000 0000 45 00 Extra"},
      {"_mB", "0000 FFDD 48 00 Home page"},
      {"_mC", "0000 0000 00 00 -"},
      {"_mD", "FFE9 0000 00 00 Rock & roll"},
      {"HideBtnBar", "1"},
  };
  EXPECT_EQ(db.settings, expected);
  // The @as line comes last in this source, so its redirect follows the two explicit ones. Page #5
  // is accepted as a redirect source although only page 0 exists.
  EXPECT_EQ(db.redirects, (std::vector<Redirect>{{-11, 0}, {5, -4}, {-8, 0}}));
}

TEST(SourceParser, IncludesReadRelativeToTheIncludingFile) {
  MemoryFiles files;
  // "two.mvs" must be looked up as "parts/two.mvs", because it is named from a file inside parts.
  files.files["parts/one.mvs"] = "@page One\nfrom one\n@include two.mvs\n";
  files.files["parts/two.mvs"] = "@page Two\n{Home}\n";
  Diagnostics d;
  Database db = parseText("@include parts/one.mvs\n" + kHome + "{One} {Two}\n", d, files);
  ASSERT_FALSE(d.hasErrors()) << d.format();
  // Pages are numbered in reading order through nested includes: One is 0, Two is 1 and Home,
  // which follows the include line, is 2.
  ASSERT_EQ(db.pages.size(), 3u);
  EXPECT_EQ(db.pages[0].name, "One");
  EXPECT_EQ(db.pages[1].links[0].target, 2);
  EXPECT_EQ(db.pages[2].links[1].target, 1);
}

// Every message: where it points and a part of what it says.
TEST(SourceParser, ErrorsNameThePlaceAndTheMend) {
  // The expected text is a fragment of the report. A row may leave out the place or the end of the
  // message, and other messages may appear beside it.
  struct Case {
    std::string source;
    const char* expected;
  };
  const Case cases[] = {
      {"@pgae Home\n", "t.mvs:1:2: error: unknown directive '@pgae'; did you mean '@page'?"},
      {"text first\n", "t.mvs:1:1: error: text before the first page; start a page with"},
      {"@page Home\n@as home\nSee {Instalation}\n@page Installation\n",
       "t.mvs:3:6: error: no page is named 'Instalation'; did you mean 'Installation'?"},
      {"@page Home\n@as home\nan {open span\n",
       "t.mvs:3:4: error: this '{' opens a span that is never closed"},
      {"@page Home\n@as home\nx {a {b}}\n", "t.mvs:3:6: error: a span cannot hold another span"},
      {"@page Home\n@as home\nem — dash\n",
       "t.mvs:3:4: error: the character U+2014 '\xE2\x80\x94' has no form in code page 437"},
      {"@page Home\n@as home\n{x -> @hoem}\n", "t.mvs:3:7: error: unknown target '@hoem'"},
      {"@page Home\n@as home\n{x -> !bak}\n", "error: unknown target '!bak'; commands are"},
      {"@page Home\n@as home\n{*x* ^9}\n", "t.mvs:3:7: error: a span's kind is 0 to 7"},
      {"@page Home\n@as home\n{x}\n", "t.mvs:3:2: error: no page is named 'x'"},
      {"@note\n", "t.mvs:1:1: error: @note belongs to a page; put it after an @page line"},
      {"@title " + std::string(41, 't') + "\n",
       "warning: the title is 41 characters long; the viewer shows at most 40"},
      {"@page A name that is far too long for the viewer to show, by some way\n",
       "t.mvs:1:7: warning: the page name is 63 characters long; the viewer shows at most 62"},
      {"@page Home\n@as home\n" + std::string(133, 'x') + "\n",
       "t.mvs:3:133: warning: this line is 133 characters long; the viewer shows at most 132"},
      {"@page Home\n@as home\n" + std::string(252, 'x') + "{Home}\n",
       "t.mvs:3:253: error: a span must end within the first 255 characters of its line"},
      {"@include missing.mvs\n", "t.mvs:1:10: error: cannot read 'missing.mvs'"},
      {"@include t.mvs\n", "error: 't.mvs' includes itself"},
      {"@button \"X\" key F99 -> @home\n", "error: unknown key 'F99'"},
      {"@item \"X\" -> @home\n", "error: @item must follow an @menu line"},
      {"@colors 1f,zz\n", "error: colour 2 is not hexadecimal"},
      {"@window 0,0,25\n", "error: write the window as four numbers TOP,LEFT,ROWS,COLUMNS"},
      {"@set HideMnuBar = yes\n", "t.mvs:1:19: warning: 'HideMnuBar' is a switch; write 1"},
      {"@set HideBtnBars = 1\n",
       "t.mvs:1:6: warning: the viewer reads no setting 'HideBtnBars'; did you mean 'HideBtnBar'?"},
      {"@page Home\n@as hom\n", "error: 'hom' is not a special page"},
      {"@page Home\n@as home\n@run X dir\n", "error: the run mode is one letter"},
      {"@page Home\n@as home\n@picture none.png\n", "error: cannot read the picture 'none.png'"},
      {"@page Home\n@as home\nx\n@link 2 1 1 -> Home\n", "warning: line 2 does not exist"},
      {"@page Home\n@as home\nx\n@link 1 257 1 -> Home\n",
       "t.mvs:4:6: error: line, column and length are out of range (line 1 to 8192, column 1 to "
       "256, length 0 to 255)"},
      // A span's line shares its stored word with the kind.
      {"@page Home\n@as home\nx\n@highlight 8193 1 1\n", "t.mvs:4:11: error: line, column"},
      {"@page Home\n@as home\nx\n@highlight 8192 256 0\n",
       "t.mvs:4:11: warning: line 8192 does not exist"},
      {"@page Home\n@as home\n" + repeated("x\n", 8192) + "a {Home}\n",
       "t.mvs:8195:3: error: a span must lie within the first 8192 lines of its page; this is line "
       "8193, so split the page before it"},
      {"@page Home\n@as home\nabc\n@highlight 1 2 5\n", "warning: the span reaches past the end"},
      {"@page Home\n@as home\na\nb\n@highlight 2 1 1\n@highlight 1 1 1\n",
       "t.mvs:1:1: warning: the @highlight lines of this page are not in line order"},
      {"@page A\n@page A\n@page Home\n@as home\n{A}\n", "error: several pages are named 'A'"},
      {"@page Home\n", "warning: no page is the home page"},
      {"@compress maybe\n", "error: write '@compress yes' or '@compress no'"},
      {"@ page\n", "t.mvs:1:1: error: a line that starts with '@' must hold a directive"},
      {"@page Home\n@as home\n@fill ab\n", "error: @fill takes one character"},
      {"\xFF\xFE\n", "t.mvs:1:1: error: this line is not valid UTF-8"},
      {std::string("ZmH!\0\0FV", 8), "t.mvs: error: 't.mvs' is not a source text (it holds NUL"},
      {"@page Home\n@as home\n{x -> #9}\n",
       "t.mvs:3:7: warning: there is no page #9: the pages "
       "are numbered 0 to 0"},
      {"@page Home\n@as home\n@redirect @home -> Home\n",
       "t.mvs:3:11: warning: @home is redirected twice; the viewer uses the first, at line 2"},
  };
  for (const Case& c : cases) {
    Diagnostics d;
    (void)parseText(c.source, d);
    EXPECT_NE(d.format().find(c.expected), std::string::npos)
        << "source:\n"
        << c.source << "\nexpected: " << c.expected << "\ngot:\n"
        << d.format();
  }
}

TEST(SourceParser, ReportsEveryErrorInOneRun) {
  Diagnostics d;
  (void)parseText("@pgae X\n@page Home\n@as home\n{Nowhere}\n{also -> @nothing}\nbad — x\n", d);
  int errors = 0;
  for (const Diagnostic& x : d.all()) errors += x.severity == Severity::kError;
  EXPECT_EQ(errors, 4) << d.format();
  EXPECT_NE(d.format().find("t.mvs:1:"), std::string::npos);
  EXPECT_NE(d.format().find("t.mvs:4:"), std::string::npos);
  EXPECT_NE(d.format().find("t.mvs:5:"), std::string::npos);
  EXPECT_NE(d.format().find("t.mvs:6:"), std::string::npos);
}

}  // namespace
}  // namespace mirvo::authoring

namespace mirvo::authoring {
namespace {

// The warnings that do not stop the compiler, each with its place and mend.
TEST(SourceParser, WarningsNameThePlaceAndTheMend) {
  struct Case {
    std::string source;
    const char* expected;
  };
  // Hot letter warnings point at the '&' itself: column 8 after @menu and its quote, column 10
  // after @button. Case does not matter, so "&configure" clashes as 'C'. For a menu the viewer's
  // own menu wins the key, but a button takes it from the viewer, hence the two wordings.
  const Case cases[] = {
      {"@page Home\n@as home\nab} c\n",
       "t.mvs:3:3: warning: this '}' closes no span and is kept as text; write '}}' for a "
       "literal brace"},
      {"@page Home\n@as home\n{Home} x}\n", "t.mvs:3:9: warning: this '}' closes no span"},
      {"@menu \"&File things\"\n@page Home\n@as home\n",
       "t.mvs:1:8: warning: the hot letter 'F' clashes with the viewer's File menu: Alt+F opens "
       "the viewer's File menu, so this menu cannot be opened with it; mark another letter with "
       "'&' (the viewer's menus use F, C, G and H)"},
      {"@menu \"&configure\"\n@page Home\n@as home\n",
       "warning: the hot letter 'C' clashes with the viewer's Configure menu"},
      {"@button \"&Go home\" key F2 -> @home\n@page Home\n@as home\n",
       "t.mvs:1:10: warning: the hot letter 'G' clashes with the viewer's Goto menu: Alt+G presses "
       "this button instead of opening the viewer's Goto menu"},
      {"@button \"F1:&Help\" key F1 -> @home\n@page Home\n@as home\n",
       "warning: the hot letter 'H' clashes with the viewer's Help menu"},
      {"@page Home\n",
       "t.mvs: warning: no page is the home page: the database is written, but the viewer "
       "cannot open it (it has no page to start on); add '@as home' to the first page"},
  };
  for (const Case& c : cases) {
    Diagnostics d;
    (void)parseText(c.source, d);
    // Besides the text, each row must stay free of errors, which is what separates these messages
    // from those that stop compilation.
    EXPECT_FALSE(d.hasErrors()) << c.source << d.format();
    EXPECT_NE(d.format().find(c.expected), std::string::npos)
        << "source:\n"
        << c.source << "\nexpected: " << c.expected << "\ngot:\n"
        << d.format();
  }
  // Letters the viewer's menus leave free, and items inside the database's
  // own menu, give no warning.
  Diagnostics quiet;
  (void)parseText(
      "@title T\n@menu \"&Tea\"\n@item \"&File it\" -> @home\n@button \"&Back\" key Esc -> "
      "!back\n@page Home\n@as home\n{Home} {{x}}\n",
      quiet);
  // The list must be empty, warnings included, so the source also marks a home page; without one
  // it would draw a warning of its own.
  EXPECT_TRUE(quiet.all().empty()) << quiet.format();
}

TEST(SourceParser, PicturesLargerThanTheScreenAreStoredWithAWarning) {
  Picture wide;
  wide.width = 641;
  wide.height = 1;
  wide.planes = 1;
  // 641 pixels at one bit each need 80.125 bytes, rounded up to 81.
  wide.bytesPerRow = 81;
  // Two runs of zero bytes make up the row. The low six bits hold the count, at most 63, so 81 is
  // split into 63 and 18.
  wide.rows = {0xC0 | 63, 0, 0xC0 | 18, 0};
  std::string png, problem;
  ASSERT_TRUE(pictureToPng(wide, png, problem)) << problem;
  testing::MemoryFiles files;
  files.files["wide.png"] = png;
  Diagnostics d;
  Database db = parseText("@page Home\n@as home\n@picture wide.png\n", d, files);
  EXPECT_FALSE(d.hasErrors()) << d.format();
  EXPECT_NE(d.format().find("t.mvs:3:10: warning: the picture 'wide.png' is 641 pixels wide, "
                            "more than the 640 of the graphics screen, so the viewer does not "
                            "draw it"),
            std::string::npos)
      << d.format();
  // The warning does not drop the picture: it is still stored with its full width.
  ASSERT_EQ(db.pages[0].pictures.size(), 1u);
  EXPECT_EQ(db.pages[0].pictures[0].width, 641);
}

// Every character without a form is reported, with the form that
// --transliterate would write where there is one.
TEST(SourceParser, EveryCharacterWithoutAFormIsReported) {
  Diagnostics d;
  (void)parseText("@page Home\n@as home\na — b – c ☃\n@title “Tea”\n", d);
  // Columns count characters, not bytes: each dash takes three bytes in UTF-8, yet the second is
  // at column 7 and the snowman at 11. The snowman has no near form, so its message suggests a
  // plain character instead of --transliterate.
  const std::string all = d.format();
  for (const char* expected :
       {"t.mvs:3:3: error: the character U+2014 '\xE2\x80\x94' has no form in code page 437; "
        "replace it with one that has, or compile with --transliterate, which writes '-' for it",
        "t.mvs:3:7: error: the character U+2013",
        "t.mvs:3:11: error: the character U+2603 '\xE2\x98\x83' has no form in code page 437; "
        "replace it with one that has (for example a plain ASCII character)",
        "t.mvs:4:8: error: the character U+201C", "t.mvs:4:12: error: the character U+201D"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
}

TEST(SourceParser, TransliterateWritesTheNearestForms) {
  testing::MemoryFiles files;
  files.files["t.mvs"] =
      "@title “Tea” – notes\n@page Home\n@as home\n"
      "“Quoted” — it’s… {done -> Home} ‘x’\xE2\x80\xAF"
      "y\xE2\x80\x8B"
      "z • ‣ ●\n"
      "{“Home” -> Home} — {*a…b*}\n";
  // readFile holds a pointer to files, so files must outlive the parse. The test calls
  // parseSources itself because parseText offers no way to pass the transliterate option.
  ParseOptions options = files.options();
  options.transliterate = true;
  Diagnostics d;
  Database db = parseSources({"t.mvs"}, d, options);
  ASSERT_FALSE(d.hasErrors()) << d.format();
  EXPECT_EQ(db.title, "\"Tea\" - notes");
  ASSERT_EQ(db.pages[0].lines.size(), 2u);
  // The narrow no-break space becomes byte FF and the zero-width space vanishes, which joins y and
  // z. Both foreign bullets turn into the one that code page 437 has, byte 07.
  EXPECT_EQ(db.pages[0].lines[0], "\"Quoted\" - it's... done 'x'\xFFyz \x07 \x07 \x07");
  EXPECT_EQ(db.pages[0].lines[1], "\"Home\" - a...b");
  // Spans cover the written forms.
  ASSERT_EQ(db.pages[0].links.size(), 2u);
  // In the source "done" starts at index 18; the stored column is 19 because the brace goes and
  // the ellipsis grows from one character to three.
  EXPECT_EQ(db.pages[0].links[0].column, 19);
  EXPECT_EQ(db.pages[0].links[0].length, 4);
  EXPECT_EQ(db.pages[0].links[1].column, 0);
  // The straight quotes belong to the link text, so "Home" with them is six long.
  EXPECT_EQ(db.pages[0].links[1].length, 6);
  ASSERT_EQ(db.pages[0].highlights.size(), 1u);
  EXPECT_EQ(db.pages[0].highlights[0].column, 9);
  // The highlight grows with its text: "a…b" is three characters in the source and five when
  // written.
  EXPECT_EQ(db.pages[0].highlights[0].length, 5);
}

}  // namespace
}  // namespace mirvo::authoring
