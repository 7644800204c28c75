// The visited-pages list and the history-list page.
#include "navigation/history.h"

#include <gtest/gtest.h>

#include "navigation/navigation_fixture.h"
#include "vocabulary/commands.h"

namespace mirvo::test {
namespace {

using navigation::recordVisitedPage;

// One call to recordVisitedPage. A case's visits are replayed in array order, so a later element
// counts as the more recent visit.
struct Visit {
  std::int16_t page;
  const char* name;
};

// One entry read back from the list. Holding the name as std::string makes the defaulted ==
// compare characters; a const char* member would compare addresses.
struct Listed {
  std::int16_t page;
  std::string name;
  bool operator==(const Listed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Listed's namespace. A
// failed comparison then prints entries as 1:Alpha.
void PrintTo(const Listed& l, std::ostream* os) {
  *os << l.page << ":" << l.name;
}

// Copies the whole visited list in index order. Index 0 is the oldest entry, so front() is the
// next to be dropped and back() the latest visit.
std::vector<Listed> listed() {
  std::vector<Listed> out;
  for (int i = 0; i < navigation::visitedCount(); ++i) {
    out.push_back({navigation::visitedPageNumber(i), navigation::visitedName(i)});
  }
  return out;
}

class HistoryTest : public NavigationTest {
 protected:
  // Gives each test an open database titled One. Opening it this way records no visit, so the
  // tests start with an empty list.
  void SetUp() override { openAtHome(put("one.qdb", smallDatabase("One", 3))); }
};

TEST_F(HistoryTest, VisitsAreListedOldestFirstWithoutDuplicates) {
  struct Case {
    const char* what;
    std::vector<Visit> visits;
    std::vector<Listed> expected;
  };
  // The \x81 and \x9a literals are split before "ber" because b and e are hex digits and would
  // otherwise be read as part of the escape.
  const Case cases[] = {
      {"in order",
       {{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}},
       {{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}}},
      {"a name seen again, in another case, moves to the end keeping its old page",
       {{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}, {9, "ALPHA"}},
       {{2, "Beta"}, {3, "Gamma"}, {1, "Alpha"}}},
      {"the newest entry seen again stays where it is",
       {{1, "Alpha"}, {2, "Beta"}, {2, "beta"}},
       {{1, "Alpha"}, {2, "Beta"}}},
      {"names differing only beyond the ASCII letters stay apart",
       {{1,
         "\x81"
         "ber"},
        {2,
         "\x9a"
         "ber"}},
       {{1,
         "\x81"
         "ber"},
        {2,
         "\x9a"
         "ber"}}},
      {"an empty name is a name", {{1, ""}, {2, "A"}, {3, ""}}, {{2, "A"}, {1, ""}}},
  };
  for (const Case& c : cases) {
    // The cases share one list, so without this reset the entries of one case would show up in the
    // next.
    navigation::visitedReset();
    for (const Visit& v : c.visits) recordVisitedPage(v.page, v.name);
    EXPECT_EQ(listed(), c.expected) << c.what;
  }
}

TEST_F(HistoryTest, TheTwentyFirstNameDropsTheOldest) {
  // Pages 0 to 20 make 21 distinct names for 20 places: Page 0 falls out, leaving Page 1 at the
  // front and Page 20 at the back.
  for (std::int16_t page = 0; page < 21; ++page) {
    recordVisitedPage(page, ("Page " + std::to_string(page)).c_str());
  }
  ASSERT_EQ(navigation::visitedCount(), navigation::kVisitedCapacity);
  EXPECT_EQ(listed().front(), (Listed{1, "Page 1"}));
  EXPECT_EQ(listed().back(), (Listed{20, "Page 20"}));
  // A listed name seen again still moves, without dropping anything.
  recordVisitedPage(40, "page 1");
  // "page 1" matched "Page 1" without regard to case, so that entry went to the back with its old
  // page number 1, not 40, and Page 2 became the oldest.
  EXPECT_EQ(listed().front(), (Listed{2, "Page 2"}));
  EXPECT_EQ(listed().back(), (Listed{1, "Page 1"}));
}

TEST_F(HistoryTest, AnEntryNamesItsDatabaseFromTheFileList) {
  recordVisitedPage(1, "One page 1");
  EXPECT_STREQ(navigation::visitedDatabaseTitle(0), "One");
  navigation::clearFileList();
  // The entry itself is still listed, but its title is looked up in the file list at the time of
  // asking, so an emptied file list gives an empty string.
  EXPECT_STREQ(navigation::visitedDatabaseTitle(0), "");
}

TEST_F(HistoryTest, ThePageListsTheVisitsNewestFirstUnderTheirDatabases) {
  recordVisitedPage(1, "One page 1");
  recordVisitedPage(2, "One page 2");
  fakeViewer().onShowPage = [](std::int16_t) { return cmdBacktrack; };
  EXPECT_EQ(navigation::showHistoryList(), cmdBacktrack);
  ASSERT_EQ(fakeViewer().shownPages, std::vector<std::int16_t>{cmdHistoryList});
  EXPECT_STREQ(context::session().currentPage.name, "One home");  // the list is not a visit
  const std::vector<std::string>& lines = fakeViewer().shownLines;
  auto content = [&](int i) {
    // The content between the panel's left part and its right part.
    return lines.at(static_cast<std::size_t>(i)).substr(3, 68);
  };
  // " Topic" takes 6 characters and is padded to 42, the column where the database names start.
  const std::string heading =
      std::string(" Topic") + std::string(42 - 6, ' ') + "Hypertext Database Name";
  EXPECT_EQ(content(2), std::string(68, ' '));
  EXPECT_EQ(content(3), heading + std::string(68 - heading.size(), ' '));
  EXPECT_EQ(content(4), std::string(68, '\xC4'));
  // Eleven characters of name and 31 spaces reach column 42, and "One" ends at 45. The second
  // visit stands above the first, the reverse of the order in which listed() returns them.
  EXPECT_EQ(content(5).substr(0, 45), " One page 2" + std::string(31, ' ') + "One");
  EXPECT_EQ(content(6).substr(0, 45), " One page 1" + std::string(31, ' ') + "One");
  EXPECT_EQ(content(7), std::string(68, '\xC4'));
  EXPECT_EQ(content(8).substr(0, 14), "<< Go Back >> ");
}

TEST_F(HistoryTest, ChoosingAnEntryGoesToItsPageInItsDatabase) {
  recordVisitedPage(2, "One page 2");
  const std::string two = put("two.qdb", smallDatabase("Two"));
  const int id = navigation::addFileEntry("Two", two.c_str(), 4000, navigation::kKindDatabase);
  // The switch must come before the next visit, which is recorded under the database current at
  // that time. The list then holds One's page 2 at index 0 and Two's page 1 at index 1.
  ASSERT_EQ(navigation::switchToFileEntry(id), 0);
  recordVisitedPage(1, "Two page 1");

  // The list shows the newest first: value 0 is the oldest entry.
  fakeViewer().onShowPage = [](std::int16_t) -> std::int16_t { return 0; };
  EXPECT_EQ(navigation::showHistoryList(), 2);
  EXPECT_STREQ(context::session().currentDatabase.title, "One");

  // Index 1 still means Two's entry, because the choice before it did not reorder the list. Two
  // has to be opened again, since that choice left One current.
  fakeViewer().onShowPage = [](std::int16_t) -> std::int16_t { return 1; };
  EXPECT_EQ(navigation::showHistoryList(), 1);
  EXPECT_STREQ(context::session().currentDatabase.title, "Two");

  fakeViewer().onShowPage = [](std::int16_t) -> std::int16_t { return cmdBacktrack; };
  EXPECT_EQ(navigation::showHistoryList(), cmdBacktrack);
  // Command values come back unchanged and are not taken as indexes, so the current database stays
  // Two.
  fakeViewer().onShowPage = [](std::int16_t) -> std::int16_t { return cmdExit; };
  EXPECT_EQ(navigation::showHistoryList(), cmdExit);
  EXPECT_STREQ(context::session().currentDatabase.title, "Two");
}

}  // namespace
}  // namespace mirvo::test
