// Bookmarks: their labels and stored values, the configuration file made
// when there is none, reading the values back (the forms accepted and
// refused), databases sharing a title sharing their bookmarks, and placing
// and going to one with the keys during a session.
#include "navigation/finding/finding_fixture.h"

namespace mirvo::navigation::test {
namespace {

// Walks the menu table up to its end mark; null means that no item has this id.
const char* menuText(int id) {
  for (const ui::MenuItem* item = ui::menuTable(); item->id != ui::kMenuTableEnd; ++item) {
    if (item->id == id) return item->text;
  }
  return nullptr;
}

int entry(int k) {
  return bookmarkSlotItem(k);
}

// Makes page `name` of the current database the current page.
void showPageNamed(const std::string& name) {
  // The lookup loads pages in the kernel as it goes, so the wanted page is loaded again and then
  // copied to the session. setBookmark is given only a slot and a scroll position, and takes the
  // page from what is current.
  const std::int16_t page = pageNamed(name);
  ASSERT_GE(page, 0) << name;
  ASSERT_EQ(kernel::kdbLoadPage(static_cast<std::uint16_t>(page)), kernel::KdbResult::ok);
  context::copyCurrentPage();
}

// Pages are numbered from 0 in source order, so Home is 0, Short 1 and the long name 2, the
// numbers expected in the stored values.
const std::string kMarks =
    "@title Marks\n@page Home\n@as home\nHome.\n@page Short\nA page.\n"
    "@page Thirty characters in this name\nA page with a long name.\n";

TEST(Bookmarks, PlacingBuildsTheLabelAndWritesTheValueCreatingTheFile) {
  Finding f(kMarks);
  ASSERT_EQ(f.machine.start(), 0);
  const struct {
    int k;
    const char* page;
    std::int16_t scrollTop;
    int result;
    const char* label;  // null: nothing stored
    const char* line;   // in the file
  } cases[] = {
      {1, "Short", 0, 0, " &1 Short", "bkmk1=1,0,Short"},
      {2, "Thirty characters in this name", 7, 0, " &2 Thirty characters in...",
       "bkmk2=2,7,Thirty characters in..."},
      {9, "Home", 3, 0, " &9 Home", "bkmk9=0,3,Home"},
      {0, "Home", 0, 3, nullptr, "bkmk0="},
      {10, "Home", 0, 3, nullptr, "bkmk10="},
  };
  for (const auto& c : cases) {
    showPageNamed(c.page);
    EXPECT_EQ(setBookmark(c.k, c.scrollTop), c.result) << c.k;
    if (c.label != nullptr) {
      EXPECT_STREQ(bookmarkLabel(c.k), c.label) << c.k;
      EXPECT_EQ(std::strlen(bookmarkLabel(c.k)), std::strlen(c.label)) << c.k;
      EXPECT_STREQ(menuText(entry(c.k)), c.label) << c.k;
      EXPECT_EQ(ui::menuIsDisabled(entry(c.k)), 0) << c.k;
      EXPECT_EQ(ui::menuCommand(entry(c.k)), pageNamed(c.page)) << c.k;
      EXPECT_NE(f.configText().find(std::string(c.line) + "\r\n"), std::string::npos) << c.k;
    } else {
      EXPECT_EQ(f.configText().find(c.line), std::string::npos) << c.k;
    }
  }
  EXPECT_EQ(std::strlen(bookmarkLabel(2)), static_cast<std::size_t>(kBookmarkLabelLength));
  // Three bookmarks were stored but only one message came, from the save that created the file.
  EXPECT_EQ(savedMessages(), "Configuration saved in:\n") << "the file was made once";
  EXPECT_NE(f.configText().find("[Viewer Global]"), std::string::npos);
  EXPECT_NE(f.configText().find("[Marks]"), std::string::npos);
  EXPECT_STREQ(menuText(entry(5)), kUnusedBookmark);
  EXPECT_NE(ui::menuIsDisabled(entry(5)), 0);

  // As the next run reads them.
  clearBookmarks();
  EXPECT_FALSE(bookmarkUsed(1));
  EXPECT_NE(ui::menuIsDisabled(entry(1)), 0);
  // The slots were emptied first, so what follows can come only from the file. The shortened name
  // is read back as it stands and is not shortened a second time.
  loadBookmarks();
  EXPECT_STREQ(bookmarkLabel(2), " &2 Thirty characters in...");
  EXPECT_EQ(bookmarkScrollTop(2), 7);
  EXPECT_EQ(bookmarkPage(9), pageNamed("Home"));
  EXPECT_EQ(bookmarkScrollTop(9), 3);
  EXPECT_FALSE(bookmarkUsed(5));
}

TEST(Bookmarks, LoadingAcceptsTheValuesFormAndIgnoresTheRest) {
  Finding f(kMarks);
  // Written before the machine starts, since opening the database is what reads it.
  f.put("MIRVO.INI",
        "[Marks]\r\n"
        "bkmk1=  12 ,  3 , Some page\r\n"
        "bkmk2=12,3 Some page\r\n"
        "bkmk3=0x1A,2,Hex page\r\n"
        "bkmk4=abc,1,name\r\n"
        "bkmk5=5,,name\r\n"
        "bkmk6=7,1,\r\n"
        "bkmk7=4,5,A very long page name that goes on and on\r\n"
        "bkmk8=12 , 3\r\n"
        "[Other]\r\n"
        "bkmk9=1,2,Elsewhere\r\n");
  ASSERT_EQ(f.machine.start(), 0);  // opening the database loads its bookmarks
  // Blanks around the numbers and the name are dropped, and 0x1A is read as 26. An empty name is
  // accepted when its comma is there, as in slot 6, while slot 8 has no second comma and is
  // refused. Slot 7 keeps 20 characters of its name and gets the dots.
  const struct {
    int k;
    std::int16_t page;  // -1: ignored
    std::int16_t scrollTop;
    const char* label;
  } cases[] = {
      {1, 12, 3, " &1 Some page"}, {2, -1, 0, nullptr},  // no second comma
      {3, 26, 2, " &3 Hex page"},  {4, -1, 0, nullptr},  // no page number
      {5, -1, 0, nullptr},                               // no scroll position
      {6, 7, 1, " &6 "},           {7, 4, 5, " &7 A very long page nam..."},
      {8, -1, 0, nullptr},  // no name part at all
      {9, -1, 0, nullptr},  // another database's
  };
  for (const auto& c : cases) {
    // An ignored value leaves the slot unused, with -1 as its page and its menu entry disabled.
    EXPECT_EQ(bookmarkUsed(c.k), c.page >= 0) << c.k;
    EXPECT_EQ(bookmarkPage(c.k), c.page) << c.k;
    if (c.label == nullptr) {
      EXPECT_STREQ(menuText(entry(c.k)), kUnusedBookmark) << c.k;
      EXPECT_NE(ui::menuIsDisabled(entry(c.k)), 0) << c.k;
      continue;
    }
    EXPECT_EQ(bookmarkScrollTop(c.k), c.scrollTop) << c.k;
    EXPECT_STREQ(bookmarkLabel(c.k), c.label) << c.k;
    EXPECT_EQ(ui::menuIsDisabled(entry(c.k)), 0) << c.k;
    // Goes from the menu entry's id back to the slot number; 0 stands for no bookmark, which is
    // why slots start at 1.
    EXPECT_EQ(bookmarkForCommand(entry(c.k)), c.k) << c.k;
  }
  EXPECT_EQ(bookmarkForCommand(entry(2)), 0) << "an empty slot";
  EXPECT_EQ(bookmarkForCommand(0x602), 0);
  EXPECT_EQ(bookmarkForCommand(0x60C), 0);
  EXPECT_NE(f.configText().find("bkmk2=12,3 Some page"), std::string::npos) << "nothing rewritten";
}

TEST(Bookmarks, DatabasesWithOneTitleShareOneSet) {
  Finding f("@title Shared\n@page Home\n@as home\nOne.\n@page Inside\nText.\n");
  const std::string twin =
      f.put("twin.hlp", compile("@title shared\n@page Start\n@as home\nTwo.\n@page Inside\n"));
  const std::string other =
      f.put("other.hlp", compile("@title Other\n@page Start\n@as home\nThree.\n"));
  ASSERT_EQ(f.machine.start(), 0);
  showPageNamed("Inside");
  ASSERT_EQ(setBookmark(4, 0), 0);

  // Closes the kernel's database before opening the next. Opening also brings in the bookmarks
  // stored under the new title, which the checks after each call rely on.
  const auto open = [](const std::string& path) {
    (void)kernel::kdbClose();
    ASSERT_EQ(openDatabase(path.c_str()), 0) << path;
  };
  open(other);
  EXPECT_FALSE(bookmarkUsed(4)) << "another title";
  showPageNamed("Start");
  // Uses slot 4 again under another title, so the two sets would overwrite each other if they were
  // not kept apart.
  ASSERT_EQ(setBookmark(4, 0), 0);
  EXPECT_STREQ(bookmarkLabel(4), " &4 Start");
  open(twin);
  EXPECT_STREQ(bookmarkLabel(4), " &4 Inside") << "the same title in another letter case";
  open(other);
  EXPECT_STREQ(bookmarkLabel(4), " &4 Start");
}

TEST(Bookmarks, CtrlF3PlacesAndAlt3GoesBackToThePageAndScrollPosition) {
  std::string source = "@title Long\n@page Home\n@as home\n";
  // Sixty lines are more than the window shows, so Page Down has somewhere to scroll and the saved
  // position is not 0.
  for (int i = 0; i < 60; ++i) source += "Line " + std::to_string(i) + "\n";
  source += "@page Next\nThe next page.\n";
  Finding f(source);
  ASSERT_EQ(f.machine.start(), 0);
  f.session(pgHome);
  f.keys({"pgdn"});
  const std::int16_t scrolled = viewer::layout().scrollTop;
  ASSERT_GT(scrolled, 0);
  f.keys({"ctrl+f3"});
  EXPECT_STREQ(bookmarkLabel(3), " &3 Home");
  EXPECT_EQ(bookmarkScrollTop(3), scrolled);
  // Leaves the page, so that coming back must restore both the page and its scroll position.
  f.keys({"+"});
  ASSERT_TRUE(f.shows("┤Next├"));
  f.keys({"alt+3"});
  EXPECT_TRUE(f.shows("┤Home├"));
  EXPECT_EQ(viewer::layout().scrollTop, scrolled);
  f.keys({"alt+4"});  // an empty slot does nothing
  EXPECT_TRUE(f.shows("┤Home├"));
  f.keys({"esc"});
  EXPECT_TRUE(f.shows("┤Next├")) << "Esc returns to the page that was left";
}

}  // namespace
}  // namespace mirvo::navigation::test
