// The about page: the database's title and credit lines, the viewer's own
// lines, and a text file as the current entry.
#include "output/about_page.h"

#include <string>
#include <vector>

#include "output/output_fixture.h"
#include "support/golden.h"

namespace mirvo::output::test {
namespace {

// The page's content lines inside the panel, trimmed.
std::vector<std::string> content() {
  std::vector<std::string> lines;
  for (std::string line : pageLines()) {
    // The length test comes first, so line[2] exists and size() - 10 cannot wrap below zero. The
    // cast is needed because a signed char holding 0xDB is negative and would never equal it.
    if (line.size() < 10 || static_cast<unsigned char>(line[2]) != 0xDB) continue;
    // Drops 3 characters on the left and 7 on the right: an 80-character line keeps the 70 from
    // column 3 on.
    line = line.substr(3, line.size() - 10);
    const auto first = line.find_first_not_of(' ');
    const auto last = line.find_last_not_of(' ');
    // A blank line is kept as an empty string, so the indexes the tests use still match the rows
    // of the panel.
    lines.push_back(first == std::string::npos ? "" : line.substr(first, last - first + 1));
  }
  // The panel's top and bottom edges stand between the same sides.
  if (lines.size() >= 2) {
    lines.pop_back();
    lines.erase(lines.begin());
  }
  return lines;
}

struct About {
  std::int16_t result = 0;
  std::string screen;
  std::vector<std::string> lines;
};

// The page waits for a key, so its screen and lines are read before Enter ends it. The result is
// set only once showAboutPage returns, hence the check that the machine has finished.
About showAbout(ViewerMachine& m) {
  About about;
  m.pc().start([&about] { about.result = showAboutPage(); });
  about.screen = m.screen();
  about.lines = content();
  m.keys({"enter"});
  EXPECT_TRUE(m.pc().finished());
  return about;
}

TEST(AboutPageTest, TitleAndCredits) {
  const std::string page = "@page Home\n@as home\nText.\n";
  // Credits are read from _cA on and stop at the first missing letter: with A, B and D set,
  // "Fourth" is not shown.
  const struct {
    const char* what;
    std::string settings;
    std::vector<std::string> credits;
  } cases[] = {
      {"no credits", "", {}},
      {"A, B and D",
       "@set _cA = First credit\n@set _cB = Second credit\n@set _cD = Fourth\n",
       {"First credit", "Second credit"}},
      {"all nine",
       [] {
         std::string s;
         // Sets ten credits, A to J, of which the page shows nine, so the separator is expected
         // where J would stand.
         for (char c = 'A'; c <= 'J'; ++c)
           s += std::string("@set _c") + c + " = Credit " + c + "\n";
         return s;
       }(),
       {"Credit A", "Credit B", "Credit C", "Credit D", "Credit E", "Credit F", "Credit G",
        "Credit H", "Credit I"}},
  };
  for (const auto& c : cases) {
    ViewerMachine m("@title The Tea Club\n" + c.settings + page);
    ASSERT_EQ(m.startLoaded(), 0) << c.what;
    const About about = showAbout(m);
    EXPECT_EQ(about.result, cmdBacktrack) << c.what;
    // Room for the title and the separator besides the credits, so the indexes below are valid.
    ASSERT_GE(about.lines.size(), c.credits.size() + 2) << c.what;
    EXPECT_EQ(about.lines[0], "The Tea Club") << c.what;
    for (std::size_t i = 0; i < c.credits.size(); ++i) {
      EXPECT_EQ(about.lines[1 + i], c.credits[i]) << c.what;
    }
    const std::string separator = about.lines[1 + c.credits.size()];
    EXPECT_EQ(separator.find_first_not_of("\xC4"), std::string::npos) << c.what;
    EXPECT_EQ(about.lines.back(), "Press Enter to continue...") << c.what;
  }
}

TEST(AboutPageTest, ShownAsAPage) {
  ViewerMachine m(
      "@title The Tea Club\n@set _cA = Brewed by the club\n@page Home\n@as home\nText.\n");
  ASSERT_EQ(m.startLoaded(), 0);
  const About about = showAbout(m);
  // Compares the whole screen, including the frame and spacing that content() strips.
  EXPECT_TRUE(::mirvo::test::matchesGolden("output-about", about.screen));
}

TEST(AboutPageTest, TextFileHasNoCredits) {
  ViewerMachine m(
      "@title The Tea Club\n@set _cA = Brewed by the club\n@page Home\n@as home\nText.\n");
  m.write("notes.txt", "notes\r\n");
  ASSERT_EQ(m.startLoaded(), 0);
  const int entry =
      navigation::addFileEntry("notes.txt (text)", "notes.txt", 7, navigation::kKindText);
  ASSERT_EQ(navigation::switchToFileEntry(entry), 0);
  const About about = showAbout(m);
  ASSERT_GE(about.lines.size(), 2u);
  EXPECT_EQ(about.lines[0], "notes.txt (text)");
  EXPECT_EQ(about.lines[1].find_first_not_of("\xC4"), std::string::npos);
}

}  // namespace
}  // namespace mirvo::output::test
