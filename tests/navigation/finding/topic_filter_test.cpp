// The live topic filter: the ranking of the gathered topics, the store's
// limits, and the Topic Search box as the user drives it: the list narrowing
// as letters are typed, Up/Down/PgDn and Enter (or a click) opening the
// chosen topic in its database, and an empty list behaving as the box always
// did.
#include <string>
#include <vector>

#include "navigation/finding/finding_fixture.h"
#include "navigation/topic_filter.h"

namespace mirvo::navigation::test {
namespace {

using viewer::test::attributeAt;
using viewer::test::kColours;
using viewer::test::rowText;

std::vector<std::string> ranked(const char* text, int current) {
  std::vector<std::string> names;
  const int count = topicsMatch(text, current);
  for (int n = 0; n < count; ++n) {
    const int topic = topicMatch(n);
    names.push_back(std::string(topicName(topic)) + "@" + std::to_string(topicDatabase(topic)));
  }
  return names;
}

TEST(TopicsMatch, TheWholeNameThenItsStartThenAnywhereAndTheCurrentDatabaseFirst) {
  topicFilterReset();
  const struct {
    const char* name;
    int database;
  } store[] = {
      {"Printing", 0}, {"Blueprint", 0},   {"Print", 0},    {"Sprint", 0},  {"Paper", 0},
      {"print", 1},    {"Print setup", 1}, {"Reprints", 1}, {"PRINTER", 2},
  };
  for (const auto& t : store) ASSERT_TRUE(topicsAdd(t.name, t.database, 0));
  using Names = std::vector<std::string>;
  const struct {
    const char* text;
    int current;
    Names names;
  } cases[] = {
      {"print",
       0,
       {"Print@0", "print@1", "Printing@0", "Print setup@1", "PRINTER@2", "Blueprint@0", "Sprint@0",
        "Reprints@1"}},
      {"PRINT",
       1,
       {"print@1", "Print@0", "Print setup@1", "Printing@0", "PRINTER@2", "Reprints@1",
        "Blueprint@0", "Sprint@0"}},
      {"int s", 0, {"Print setup@1"}},
      {"pa", 2, {"Paper@0"}},
      {"rint",
       0,
       {"Printing@0", "Blueprint@0", "Print@0", "Sprint@0", "print@1", "Print setup@1",
        "Reprints@1", "PRINTER@2"}},
      {"prints and more", 0, {}},
      {"", 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ranked(c.text, c.current), c.names) << c.text;
  topicFilterReset();
  EXPECT_EQ(topicsCount(), 0);
  EXPECT_TRUE(ranked("print", 0).empty());
}

TEST(TopicsMatch, OnlyAToZAreFoldedAndANameIsKeptWhole) {
  topicFilterReset();
  ASSERT_TRUE(topicsAdd("Caf\x82 [menu]", 0, 4));
  ASSERT_TRUE(topicsAdd("CAF\x90", 0, 5));
  EXPECT_EQ(ranked("caf\x82", 0), (std::vector<std::string>{"Caf\x82 [menu]@0"}));
  EXPECT_EQ(ranked("[MENU]", 0), (std::vector<std::string>{"Caf\x82 [menu]@0"}));
  EXPECT_EQ(topicLink(topicMatch(0)), 4);
  EXPECT_EQ(topicMatch(1), -1);
  topicFilterReset();
}

TEST(TopicsAdd, TheStoreEndsAtItsTopicsAndAtItsBytes) {
  topicFilterReset();
  int added = 0;
  while (topicsAdd("t", 0, 0)) ++added;
  EXPECT_EQ(added, kTopicCapacity);
  topicFilterReset();
  const std::string longName(63, 'n');
  added = 0;
  while (topicsAdd(longName.c_str(), 1, 0)) ++added;
  EXPECT_EQ(added, static_cast<int>(kTopicTextBytes / 64));
  EXPECT_EQ(ranked("nnn", 1).size(), static_cast<std::size_t>(added));
  topicFilterReset();
}

const std::string kFruit = withIndex("Fruit",
                                     "{Apple pie -> Pie}\n{Apple -> Apple}\n{apricot -> Apricot}\n"
                                     "{Banana -> Banana}\n{Grape -> Grape}\n",
                                     "@page Pie\nA pie.\n@page Apple\nAn apple.\n@page Apricot\n"
                                     "An apricot.\n@page Banana\nA banana.\n@page Grape\nGrapes.\n"
                                     "@page Not found\n@as not-found\nNothing of that name.\n",
                                     "{Go on -> Fruit index}\n");

// The box of 40 x 15 cells, centred on the 80 x 25 screen: its list's rows
// start at row 8, their text at column 22.
constexpr int kListRow = 8;
constexpr int kListColumn = 22;
constexpr int kHeadingRow = kListRow - 1;

std::string listRow(int i, int length = 37) {
  std::string text = rowText(kListRow + i, kListColumn, length);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A row of another database's topic: the name, the database's at the right.
std::string labelled(const std::string& name, const std::string& database) {
  return name + std::string(37 - name.size() - database.size(), ' ') + database;
}

class TopicBox {
 public:
  explicit TopicBox(Finding& f) : f_(f) {
    f.put("zoo.hlp", compile(withIndex("Zoo", "{Zebra -> Stripes}\n{Grapes of the zoo -> Vine}\n",
                                       "@page Stripes\nZebra.\n@page Vine\nA vine.\n")));
    f.put("more.txt",
          compile(withIndex("More", "{Zebra -> Z}\n{Pineapple -> Z}\n", "@page Z\nAnother.\n")));
  }
  void open() {
    f_.machine.pc().start([this] { result = topicSearch(); });
  }
  std::int16_t result = 0;

 private:
  Finding& f_;
};

TEST(TopicSearch, TheListNarrowsAsTheUserTypes) {
  Finding f(kFruit);
  ASSERT_EQ(f.machine.start(), 0);
  TopicBox box(f);
  box.open();
  ASSERT_TRUE(f.shows("Search All Databases"));
  EXPECT_EQ(listRow(0), "") << "nothing typed, nothing listed";
  f.type("ap");
  f.keys({});
  EXPECT_EQ(rowText(kHeadingRow, kListColumn, 37), std::string(29, ' ') + "6 topics");
  const char* const shown[] = {"Apple pie", "Apple", "apricot", "Grape"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(listRow(i), shown[i]) << i;
  EXPECT_EQ(listRow(4), labelled("Grapes of the zoo", "Zoo")) << "another database's, named";
  EXPECT_EQ(listRow(5), labelled("Pineapple", "More"));
  EXPECT_EQ(attributeAt(kListRow, kListColumn), kColours[ui::kColorSelected]) << "the best chosen";
  EXPECT_EQ(attributeAt(kListRow + 1, kListColumn), kColours[ui::kColorDialog]);
  f.type("r");
  f.keys({});
  EXPECT_EQ(listRow(0), "apricot");
  EXPECT_EQ(listRow(1), "");
  EXPECT_EQ(rowText(kHeadingRow, kListColumn, 37), std::string(30, ' ') + "1 topic");
  f.keys({"backspace", "backspace"});
  EXPECT_EQ(listRow(0), "Apple pie") << "the list widens again";
  f.keys({"backspace"});
  EXPECT_EQ(listRow(0), "");
  f.keys({"esc"});
  ASSERT_TRUE(f.machine.pc().finished());
  EXPECT_EQ(box.result, cmdBacktrack);
}

TEST(TopicSearch, UpDownAndEnterOpenTheChosenTopicInItsDatabase) {
  const struct {
    const char* what;
    const char* typed;
    std::initializer_list<const char*> moves;
    const char* page;
    const char* database;
    int pushed;
  } cases[] = {
      {"the best, at once", "gra", {}, "Grape", "Fruit", 0},
      {"down to another database's", "gra", {"down"}, "Vine", "Zoo", 1},
      {"down past the end stays at the last", "zeb", {"down", "down", "down"}, "Z", "More", 1},
      {"down and up again", "zeb", {"down", "up", "up"}, "Stripes", "Zoo", 1},
      {"a page down", "a", {"pgdn"}, "Z", "More", 1},
  };
  for (const auto& c : cases) {
    Finding f(kFruit);
    ASSERT_EQ(f.machine.start(), 0);
    TopicBox box(f);
    box.open();
    f.type(c.typed);
    f.keys(c.moves);
    f.keys({"enter"});
    ASSERT_TRUE(f.machine.pc().finished()) << c.what;
    EXPECT_EQ(currentTitle(), c.database) << c.what;
    EXPECT_EQ(box.result, pageNamed(c.page)) << c.what;
    EXPECT_EQ(backtrackCount(), 2 + c.pushed) << c.what;
    if (c.pushed != 0) EXPECT_EQ(backtrackCurrent().databaseId, findFileEntry("Fruit")) << c.what;
  }
}

TEST(TopicSearch, AClickOnARowOpensThatTopic) {
  Finding f(kFruit, viewer::test::mouseOptions());
  ASSERT_EQ(f.machine.start(), 0);
  TopicBox box(f);
  box.open();
  f.type("apple");
  f.keys({});
  ASSERT_EQ(listRow(2), labelled("Pineapple", "More"));
  f.machine.pc().click(kListColumn + 3, kListRow + 2);
  f.machine.pc().run();
  ASSERT_TRUE(f.machine.pc().finished());
  EXPECT_EQ(currentTitle(), "More");
  EXPECT_EQ(box.result, pageNamed("Z"));
}

// With nothing in the list, Enter looks the text up as it always did: here
// the current database's not-found page, the starting database current.
TEST(TopicSearch, WithNoMatchItBehavesAsBefore) {
  Finding f(kFruit);
  ASSERT_EQ(f.machine.start(), 0);
  TopicBox box(f);
  box.open();
  f.type("quince");
  f.keys({"down"});
  EXPECT_EQ(listRow(0), "");
  EXPECT_EQ(rowText(kHeadingRow, kListColumn, 37), std::string(37, ' '));
  f.keys({"enter"});
  ASSERT_TRUE(f.machine.pc().finished());
  EXPECT_EQ(box.result, pgNotFound);
  EXPECT_EQ(currentTitle(), "Fruit");
  EXPECT_EQ(backtrackCount(), 2);
  EXPECT_STREQ(context::session().keyword, "quince");
}

// On a short screen the list has fewer rows, so that the box stays on it;
// with no room for one, the box is the one it always was.
TEST(TopicSearch, AShortScreenShowsFewerRows) {
  const struct {
    std::uint16_t screenRows;
    int listRows;
  } cases[] = {{12, 3}, {8, 0}};
  for (const auto& c : cases) {
    viewer::test::MachineOptions options;
    options.rows = c.screenRows;
    Finding f(kFruit, options);
    ASSERT_EQ(f.machine.start(), 0) << c.screenRows;
    TopicBox box(f);
    box.open();
    f.type("a");
    f.keys({});
    const std::string screen = f.machine.screen();
    EXPECT_EQ(screen.find("[Enter=Search]") != std::string::npos, true) << c.screenRows;
    const ui::Rect frame = ui::dlgBox();
    EXPECT_EQ(frame.bottom - frame.top + 1, c.listRows > 0 ? 7 + c.listRows + 1 : 5 + 1)
        << c.screenRows;
    EXPECT_LT(frame.bottom, c.screenRows - 1) << "the shadow too stays on the screen";
    if (c.listRows > 0) {
      const int first = frame.top + kTextListTop;
      EXPECT_EQ(rowText(first, frame.left + 2, 9), "Apple pie");
      f.keys({"pgdn"});  // a page is the rows shown
      EXPECT_EQ(attributeAt(first + c.listRows - 1, frame.left + 2), kColours[ui::kColorSelected]);
    }
    f.keys({"enter"});
    ASSERT_TRUE(f.machine.pc().finished()) << c.screenRows;
    // "a": Apple pie, Apple, apricot, then Banana (which contains it); with
    // no list the first index link that starts with it, as before.
    EXPECT_EQ(box.result, pageNamed(c.listRows > 0 ? "Banana" : "Pie")) << c.screenRows;
  }
}

// A text file shown keeps the database it came from open: that database's
// topics count as this one's, and open without a switch, as a lookup there
// always did.
TEST(TopicSearch, OverATextFileTheDatabaseItCameFromIsHere) {
  Finding f(kFruit);
  ASSERT_EQ(f.machine.start(), 0);
  TopicBox box(f);
  f.put("notes.txt", "Grapes and zebras\r\n");
  f.machine.pc().start([&box] {
    buildFileList(false);
    if (switchToFileEntry(findFileEntry("notes.txt (text)")) != 0) return;
    box.result = topicSearch();
  });
  ASSERT_EQ(currentTitle(), "notes.txt (text)");
  f.type("gra");
  f.keys({});
  EXPECT_EQ(listRow(0), "Grape");
  EXPECT_EQ(listRow(1), labelled("Grapes of the zoo", "Zoo"));
  f.keys({"enter"});
  ASSERT_TRUE(f.machine.pc().finished());
  EXPECT_EQ(box.result, pageNamed("Grape"));
  EXPECT_EQ(backtrackCount(), 2) << "no switch, nothing to come back to";
  EXPECT_EQ(openTitle(), "Fruit");
}

// The other databases are read once; the one that was open is open again
// afterwards, and the page that was shown goes on working.
TEST(TopicSearch, GatheringLeavesTheDatabaseAsItWas) {
  Finding f(kFruit);
  ASSERT_EQ(f.machine.start(), 0);
  TopicBox box(f);
  f.session(pgHome);
  ASSERT_TRUE(f.shows("┤Fruit home├"));
  f.keys({"alt+g", "s"});
  ASSERT_TRUE(f.shows("Search All Databases"));
  const int gathered = topicsCount();
  EXPECT_EQ(gathered, 5 + 2 + 2);
  f.keys({"esc"});
  EXPECT_TRUE(f.shows("┤Fruit home├"));
  EXPECT_EQ(openTitle(), "Fruit");
  EXPECT_EQ(currentTitle(), "Fruit");
  f.keys({"enter"});  // the home page's link
  EXPECT_TRUE(f.shows("┤Fruit index├"));
  f.keys({"alt+g", "s"});
  EXPECT_EQ(topicsCount(), gathered) << "read once";
  f.type("zebra");
  f.keys({"enter"});
  EXPECT_TRUE(f.shows("┤Stripes├"));
  EXPECT_EQ(currentTitle(), "Zoo");
  f.keys({"esc"});
  EXPECT_TRUE(f.shows("┤Fruit home├")) << "Esc from the topic comes back";
  EXPECT_EQ(currentTitle(), "Fruit");
}

}  // namespace
}  // namespace mirvo::navigation::test
