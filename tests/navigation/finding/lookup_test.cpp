// Topic lookups: the index's prefix rule and first-link rule, databases
// without an index, the walk over the other databases (what it skips, where
// it ends), the topic-search dialog, the start-up lookup and the link-text
// lookup as a session runs them.
#include "navigation/finding/finding_fixture.h"

namespace mirvo::navigation::test {
namespace {

const std::string kFruit = withIndex("Fruit",
                                     "{Apple pie -> Pie}\n{Apple -> Apple}\n{apricot -> Apricot}\n"
                                     "  and {Banana -> Banana}\n",
                                     "@page Pie\nA pie.\n@page Apple\nAn apple.\n@page Apricot\n"
                                     "An apricot.\n@page Banana\nA banana.\n@page Not found\n"
                                     "@as not-found\nNothing of that name.\n");

TEST(LookupInIndex, PrefixesIgnoringCaseAndTheFirstLinkInTableOrder) {
  Finding f(kFruit);
  ASSERT_EQ(f.machine.start(), 0);
  const struct {
    const char* name;
    const char* page;  // null: not found
  } cases[] = {
      {"apple", "Pie"},  // "Apple pie" comes first in the table
      {"APPLE P", "Pie"},   {"Apr", "Apricot"},
      {"banana", "Banana"}, {"Apple pie and more", nullptr},  // longer than every link
      {"cherry", nullptr},  {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::int16_t found = lookupInIndex(c.name, false);
    const std::int16_t expected = c.page != nullptr ? pageNamed(c.page) : pgNotFound;
    EXPECT_EQ(found, expected) << c.name;
  }
  EXPECT_EQ(backtrackCount(), 2) << "a lookup without highlight pushes nothing";
}

TEST(LookupInIndex, ADatabaseWithoutAnIndexNeverFindsATopic) {
  // The same links on an ordinary page: without -7 they are not an index.
  Finding f("@page Home\n@as home\n{Apple -> Apple}\n@page Apple\nAn apple.\n");
  ASSERT_EQ(f.machine.start(), 0);
  EXPECT_EQ(lookupInIndex("Apple", false), pgNotFound);
  EXPECT_EQ(lookupInIndex("Apple", true), pgNotFound);
  EXPECT_EQ(backtrackCount(), 2);
}

TEST(LookupInIndex, WithHighlightPushesTheIndexPageAndTheWidenedLinkRectangle) {
  Finding f(kFruit);
  ASSERT_EQ(f.machine.start(), 0);
  // "Banana" stands on index line 3 at column 6; the 80 x 25 window's text
  // starts at row 2, column 1, and the short index does not scroll.
  ASSERT_EQ(lookupInIndex("ban", true), pageNamed("Banana"));
  ASSERT_EQ(backtrackCount(), 3);
  const BacktrackEntry& entry = backtrackCurrent();
  EXPECT_EQ(entry.pageNumber, pgIndex);
  EXPECT_EQ(entry.linkIndex, 3);
  EXPECT_EQ(entry.scrollTop, 3);
  EXPECT_EQ(entry.transition, kTransitionZoom);
  EXPECT_EQ(entry.highlightRect, (ui::Rect{6, 4, 14, 6}));
}

// The start database, one too large for the page buffer and one that is a
// text file (both skipped), then two that know the topic: the first wins.
// The extensions fix the list's order ("Qdb H! Hlp TXT"); a database is
// one whatever its extension.
struct Shelf {
  explicit Shelf(Finding& f) {
    std::string lines;
    for (int i = 0; i < 400; ++i) lines += "A long line of the big page, to make it need memory.\n";
    f.put("big.h!", compile(withIndex("Big", "{Zebra -> Z}\n", "@page Z\n" + lines)));
    f.put("notes.txt", "Zebra\r\nnotes\r\n");
    f.put("zoo.hlp", compile(withIndex("Zoo", "{Zebra -> Stripes}\n", "@page Stripes\nZebra.\n")));
    f.put("more.txt", compile(withIndex("More", "{Zebra -> Z}\n", "@page Z\nAnother.\n")));
    buildFileList(false);
    EXPECT_GE(findFileEntry("notes.txt (text)"), 0);
    const int big = findFileEntry("Big");
    EXPECT_GE(big, 0);
    if (big >= 0) context::session().settings.bufferSize = fileEntryMemory(big) - 1;
  }
};

TEST(LookupEverywhere, SkipsTheCurrentTextFilesAndTooLargeDatabasesAndEndsInTheLastTried) {
  Finding f(kFruit);
  ASSERT_EQ(f.machine.start(), 0);
  Shelf shelf(f);
  EXPECT_EQ(lookupEverywhere("zeb", false), pageNamed("Stripes"));
  EXPECT_EQ(currentTitle(), "Zoo");
  // The first database that has the topic wins, whichever follows.
  EXPECT_EQ(lookupEverywhere("apple", false), pageNamed("Pie"));
  EXPECT_EQ(currentTitle(), "Fruit");

  EXPECT_EQ(lookupEverywhere("nothing", false), pgNotFound);
  EXPECT_EQ(currentTitle(), "More") << "the database tried last stays open";
  EXPECT_EQ(openTitle(), "More");
}

TEST(LookupEverywhere, AFileThatNoLongerOpensIsSkippedAndTheViewerKeepsADatabase) {
  Finding f(kFruit);
  ASSERT_EQ(f.machine.start(), 0);
  const std::string broken =
      f.put("broken.hlp", compile(withIndex("Broken", "{Zebra -> Z}\n", "@page Z\nGone.\n")));
  buildFileList(false);
  ASSERT_GE(findFileEntry("Broken"), 0);
  std::ofstream(broken, std::ios::trunc) << "not a database any more";
  EXPECT_EQ(lookupEverywhere("zebra", false), pgNotFound);
  EXPECT_EQ(currentTitle(), "Fruit");
  EXPECT_EQ(openTitle(), "Fruit");
}

TEST(TopicSearch, TheDialogThenHereThenEverywhereAndBackWhenNothingIsFound) {
  const struct {
    const char* what;
    const char* typed;  // null: Esc
    const char* page;   // the result's page in the database then current
    const char* database;
    int pushed;  // entries above the two permanent ones afterwards
  } cases[] = {
      {"found here", "banana", "Banana", "Fruit", 0},
      {"found in another database", "zebra", "Stripes", "Zoo", 1},
      {"found nowhere", "quince", nullptr, "Fruit", 0},
      {"cancelled", nullptr, nullptr, "Fruit", 0},
  };
  for (const auto& c : cases) {
    Finding f(kFruit);
    ASSERT_EQ(f.machine.start(), 0);
    Shelf shelf(f);
    std::strcpy(context::session().keyword, "a keyword longer than the field");
    std::int16_t result = 0;
    f.machine.pc().start([&result] { result = topicSearch(); });
    EXPECT_TRUE(f.shows("Search All Databases")) << c.what;
    EXPECT_TRUE(f.shows("Indexed Topic: a keyword longer th ")) << c.what;
    EXPECT_TRUE(f.shows(" [Enter=Search] ")) << c.what;
    EXPECT_TRUE(f.shows(" [Esc=Cancel] ")) << c.what;
    if (c.typed != nullptr) {
      f.type(c.typed);
      f.keys({"enter"});
    } else {
      f.keys({"esc"});
    }
    ASSERT_TRUE(f.machine.pc().finished()) << c.what;
    EXPECT_EQ(currentTitle(), c.database) << c.what;
    if (c.typed == nullptr) {
      EXPECT_EQ(result, cmdBacktrack) << c.what;
      EXPECT_STREQ(context::session().keyword, "a keyword longer than the field") << c.what;
    } else {
      EXPECT_EQ(result, c.page != nullptr ? pageNamed(c.page) : pgNotFound) << c.what;
      EXPECT_STREQ(context::session().keyword, c.typed) << c.what;
    }
    EXPECT_EQ(backtrackCount(), 2 + c.pushed) << c.what;
    if (c.pushed != 0) {
      EXPECT_EQ(backtrackCurrent().pageNumber, pgHome) << c.what;
      EXPECT_EQ(backtrackCurrent().databaseId, findFileEntry("Fruit")) << c.what;
    }
  }
}

TEST(StartupLookup, ASessionThatStartsWithALookup) {
  const struct {
    const char* what;
    const char* keyword;
    const char* shown;     // the first page's title border text
    const char* database;  // current afterwards
    int result;            // of the session, once it ended
  } cases[] = {
      {"found in the current database", "APRICOT", "┤Apricot├", "Fruit", -1},
      {"found in another database", "ZEBRA", "┤Stripes├", "Zoo", -1},
      {"found nowhere: the not-found page", "QUINCE", "┤Not found├", "Fruit", -1},
  };
  for (const auto& c : cases) {
    Finding f(kFruit);
    ASSERT_EQ(f.machine.start(), 0);
    Shelf shelf(f);
    std::strcpy(context::session().keyword, c.keyword);
    f.session(cmdTopicSearch);
    EXPECT_FALSE(f.machine.pc().finished()) << c.what;
    EXPECT_TRUE(f.shows(c.shown)) << c.what << "\n" << f.machine.screen();
    EXPECT_EQ(currentTitle(), c.database) << c.what;
  }
}

TEST(StartupLookup, EscFromTheTopicComesBackToTheIndexWithTheLinkSelected) {
  Finding f(kFruit);
  ASSERT_EQ(f.machine.start(), 0);
  std::strcpy(context::session().keyword, "BANANA");
  f.session(cmdTopicSearch);
  ASSERT_TRUE(f.shows("┤Banana├"));
  f.keys({"esc"});
  EXPECT_TRUE(f.shows("┤Fruit index├"));
  EXPECT_EQ(viewer::pageKeys().linkCursor, 3);
  f.keys({"esc"});
  EXPECT_TRUE(f.shows("┤Fruit home├"));
}

TEST(StartupLookup, FoundNowhereWithoutANotFoundPageEndsTheSessionWithSeven) {
  Finding f(withIndex("Plain", "{Apple -> Apple}\n", "@page Apple\nAn apple.\n"));
  ASSERT_EQ(f.machine.start(), 0);
  std::strcpy(context::session().keyword, "QUINCE");
  f.session(cmdTopicSearch);
  ASSERT_TRUE(f.machine.pc().finished());
  EXPECT_EQ(f.result, 7);
}

TEST(LookupLinkText, TheFollowedLinksTextIsLookedUpInTheOtherDatabasesOnly) {
  // "Apple" is a topic here too, but the link looks elsewhere.
  Finding f(withIndex("Orchard", "{Apple -> Apple}\n",
                      "@page Apple\nHere.\n@page Other\n@as not-found\nNot here.\n") +
            "@page Links\n{Zebra -> !lookup} and {Apple -> !lookup}\n");
  ASSERT_EQ(f.machine.start(), 0);
  f.put("zoo.hlp", compile(withIndex("Zoo", "{Zebra -> Stripes}\n{Apple -> Fruit}\n",
                                     "@page Stripes\nZebra.\n@page Fruit\nZoo apples.\n")));
  const std::int16_t links = pageNamed("Links");
  f.session(links);
  f.keys({"enter"});
  EXPECT_TRUE(f.shows("┤Stripes├"));
  EXPECT_STREQ(context::session().keyword, "Zebra");
  f.keys({"esc"});
  EXPECT_EQ(currentTitle(), "Orchard");
  f.keys({"tab", "enter"});
  EXPECT_TRUE(f.shows("┤Fruit├")) << "the current database is not searched";
  EXPECT_EQ(currentTitle(), "Zoo");
}

}  // namespace
}  // namespace mirvo::navigation::test
