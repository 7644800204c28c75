// Finding databases and text files, the file list's entries, switching to
// an entry, and the file-list page.
#include "navigation/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "navigation/navigation_fixture.h"
#include "vocabulary/commands.h"

namespace mirvo::test {
namespace {

using navigation::fileEntryCount;
using navigation::fileEntryName;

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (int i = 0; i < fileEntryCount(); ++i) out.emplace_back(fileEntryName(i));
  return out;
}

// For comparisons that should not depend on the order in which a directory yields its files.
std::vector<std::string> sortedNames() {
  std::vector<std::string> out = names();
  std::sort(out.begin(), out.end());
  return out;
}

class FileListTest : public NavigationTest {
 protected:
  FileListTest() : NavigationTest() {}
  // Builds a file of exactly `size` bytes, all 'x' except for `ending` written over them at
  // `lineEnd`. With text(1000, 255) the carriage return is byte 255 and the line feed byte 256,
  // counted from 0. An offset at or past the size gives a file with no line end, and the final cut
  // removes what an ending at the very edge would add.
  std::string text(std::size_t size, std::size_t lineEnd, const char* ending = "\r\n") {
    std::string bytes(size, 'x');
    if (lineEnd < size) bytes.replace(lineEnd, std::strlen(ending), ending);
    return bytes.substr(0, size);
  }
};

// The files come in pairs around each limit: 40000 bytes is listed and 40001 is not, a line end at
// offset 100 is seen and one at 255 is not. A bare line feed also counts as a line end. An empty
// file, a .qdb with the wrong content and a valid database under another extension are left out.
TEST_F(FileListTest, DatabasesAndTextFilesAlongTheSearchPath) {
  put("a/one.qdb", smallDatabase("One"));
  put("b/two.hlp", smallDatabase("Two"));
  put("a/largest.txt", text(40000, 100));
  put("a/toolarge.txt", text(40001, 100));
  put("a/late.txt", text(1000, 255));  // the line end lies past the 255 bytes read
  put("a/unix.txt", text(300, 10, "\n"));
  put("a/empty.txt", "");
  put("a/garbage.qdb", "not a database at all");
  put("b/other.dat", smallDatabase("Not searched"));
  // One directory ends in a slash and the other does not; both forms must work.
  navigation::setSearchPath((directory + "a/;" + directory + "b").c_str());

  navigation::buildFileList(false);
  EXPECT_EQ(sortedNames(),
            (std::vector<std::string>{"One", "Two", "largest.txt (text)", "unix.txt (text)"}));
  const int one = navigation::findFileEntry("ONE");
  ASSERT_GE(one, 0);
  EXPECT_EQ(navigation::fileEntryPath(one), directory + "a/one.qdb");
  EXPECT_EQ(navigation::fileEntryKind(one), navigation::kKindDatabase);
  const int largest = navigation::findFileEntry("largest.txt (text)");
  EXPECT_EQ(navigation::fileEntryKind(largest), navigation::kKindText);
  // A text needs its size plus a sixteenth: 40000 + 2500 = 42500. That is also the largest need in
  // the whole list, checked at the end.
  EXPECT_EQ(navigation::fileEntryMemory(largest), 40000 + 40000 / 16);
  std::uint16_t size = 0;
  ASSERT_EQ(kernel::kdbProbe((directory + "a/one.qdb").c_str(), &size, nullptr),
            kernel::KdbResult::ok);
  EXPECT_EQ(navigation::fileEntryMemory(one), size);
  EXPECT_EQ(navigation::largestNeed(), 42500);
}

class PathSearchTest : public NavigationTest {
 protected:
  PathSearchTest() : NavigationTest({"PATH=/nonexistent:{dir}path"}) {}
};

TEST_F(PathSearchTest, ThePathIsSearchedOnlyWhileNothingIsFound) {
  put("search/here.qdb", smallDatabase("Here"));
  put("path/here-too.qdb", smallDatabase("Here too"));
  put("path/there.hlp", smallDatabase("There"));
  struct Case {
    std::string searchPath;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {directory + "search", {"Here"}},
      // The first extension finds a file along the PATH; the next one then
      // searches the search path alone.
      {directory + "nothing", {"Here too"}},
      {"", {"Here too"}},
  };
  for (const Case& c : cases) {
    // Each row has to start with nothing found, because entries left by the row before would
    // decide whether the PATH is searched.
    navigation::clearFileList();
    navigation::setSearchPath(c.searchPath.c_str());
    navigation::buildFileList(false);
    EXPECT_EQ(names(), c.expected) << c.searchPath;
  }
}

// The titles differ only in letter case and count as equal. Directory a comes first in the search
// path, so its file keeps the place.
TEST_F(FileListTest, TheFirstOfTwoEqualTitlesIsListed) {
  put("a/first.qdb", smallDatabase("Same"));
  put("b/second.qdb", smallDatabase("SAME"));
  navigation::setSearchPath((directory + "a;" + directory + "b").c_str());
  navigation::buildFileList(false);
  ASSERT_EQ(names(), std::vector<std::string>{"Same"});
  EXPECT_EQ(navigation::fileEntryPath(0), directory + "a/first.qdb");
}

TEST_F(FileListTest, ExtensionItemsAreCutToFourCharacters) {
  put("a.qdbx", smallDatabase("Four"));
  put("b.yz", smallDatabase("Rest"));
  put("c.qdb", smallDatabase("Three"));
  put("d.hlp", smallDatabase("After a comma"));
  navigation::setSearchPath(directory.c_str());
  // The first item is cut to QDBX and the remaining YZ becomes an item of its own, while the
  // blanks after the comma are skipped. Plain .qdb is therefore not searched, and "Three" is
  // missing below. The names are compared unsorted, since they follow the order of the items.
  navigation::setExtensionList("QDBXYZ,  hlp");
  navigation::buildFileList(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"Four", "Rest", "After a comma"}));
}

// The 34 files are more than the list can take, so building must stop at the capacity. On a full
// list a new name gives -1, but the check for a name already listed comes first and still returns
// its index.
TEST_F(FileListTest, TheListHoldsThirtyTwoEntries) {
  for (int i = 0; i < 34; ++i)
    put("db" + std::to_string(i) + ".qdb", smallDatabase("D" + std::to_string(i), 0));
  navigation::setSearchPath(directory.c_str());
  navigation::buildFileList(false);
  EXPECT_EQ(fileEntryCount(), navigation::kFileListCapacity);
  EXPECT_EQ(navigation::addFileEntry("One more", "x", 1, navigation::kKindDatabase), -1);
  // A name already listed is found, not added.
  EXPECT_EQ(navigation::addFileEntry(fileEntryName(3), "y", 1, navigation::kKindDatabase), 3);
}

TEST_F(FileListTest, FindingATitleSearchesOnlyWhenTheListCouldHoldIt) {
  put("a/one.qdb", smallDatabase("One"));
  put("a/two.qdb", smallDatabase("Two"));
  navigation::setSearchPath((directory + "a").c_str());
  // One entry, and it is the one asked for: no search.
  ASSERT_EQ(navigation::addFileEntry("One", "one.qdb", 1, navigation::kKindDatabase), 0);
  // The count staying at 1 shows that no search ran, since a search would have added two.qdb.
  EXPECT_EQ(navigation::findFileEntry("one"), 0);
  EXPECT_EQ(fileEntryCount(), 1);
  // Another title: the search runs (with its progress box) and finds it.
  EXPECT_EQ(navigation::findFileEntry("TWO"), 1);
  EXPECT_EQ(navigation::findFileEntry("Three"), -1);
  EXPECT_EQ(machine.screen().find("Searching"), std::string::npos);  // the box is closed again
}

// The steps build on each other: every switch starts from the state the one before left, in the
// session as well as in the kernel.
TEST_F(FileListTest, SwitchingToAnEntry) {
  const std::string one = put("one.qdb", smallDatabase("One"));
  const std::string two = put("two.qdb", smallDatabase("Two", 5));
  const std::string notes = put("notes.txt", "line one\r\nline two\r\n");
  put("broken.qdb", smallDatabase("Broken"));
  navigation::setSearchPath(directory.c_str());
  navigation::buildFileList(false);
  openAtHome(one);
  const int idTwo = navigation::findFileEntry("Two");
  const int idNotes = navigation::findFileEntry("notes.txt (text)");
  const int idBroken = navigation::findFileEntry("Broken");
  ASSERT_GE(idTwo, 0);
  ASSERT_GE(idNotes, 0);
  ASSERT_GE(idBroken, 0);

  EXPECT_EQ(navigation::switchToFileEntry(idTwo), 0);
  EXPECT_STREQ(context::session().currentDatabase.title, "Two");
  // The title above comes from the session's copy; loading a page asks the kernel itself.
  EXPECT_EQ(kernel::kdbLoadPage(5), kernel::KdbResult::ok);

  // A text file stands as the current "database"; the kernel keeps Two.
  EXPECT_EQ(navigation::switchToFileEntry(idNotes), 0);
  EXPECT_STREQ(context::session().currentDatabase.title, "notes.txt (text)");
  EXPECT_EQ(context::session().currentDatabase.path, notes);
  EXPECT_EQ(context::session().currentDatabase.version, navigation::kKindText);
  EXPECT_EQ(context::session().currentDatabase.pageCount, 1);

  // Too large for the page buffer.
  context::session().settings.bufferSize =
      static_cast<std::uint16_t>(navigation::fileEntryMemory(idTwo) - 1);
  // One byte less than the entry needs is enough to refuse it, with cmdBacktrack as the result
  // instead of an error number.
  EXPECT_EQ(navigation::switchToFileEntry(idTwo), cmdBacktrack);
  context::session().settings.bufferSize = 65500;
  // An id outside the list gives 7.
  EXPECT_EQ(navigation::switchToFileEntry(99), 7);

  // A database spoilt since it was listed: said in a box (until Enter);
  // the one open before stays open.
  ASSERT_EQ(navigation::switchToFileEntry(idTwo), 0);
  // Overwritten only after the list was built, so the entry still exists and the failure comes
  // when the file is opened.
  writeFile(directory + "broken.qdb", "spoilt");
  int switched = 0;
  // The message box waits for a key, so the switch runs inside the machine. It must still be
  // unfinished while the box is up, and `switched` is read only once Enter has let it end.
  machine.start([&] { switched = navigation::switchToFileEntry(idBroken); });
  EXPECT_NE(machine.screen().find("File 'broken.qdb' not found or not a hypertext file."),
            std::string::npos)
      << machine.screen();
  ASSERT_FALSE(machine.finished());
  machine.key("enter");
  machine.run();
  ASSERT_TRUE(machine.finished());
  EXPECT_NE(switched, 0);
  // Both views are checked, because a failed switch must leave the kernel's open database and the
  // session's record of it in agreement.
  kernel::DatabaseInfo open;
  ASSERT_EQ(kernel::kdbGetDatabaseInfo(&open), kernel::KdbResult::ok);
  EXPECT_STREQ(open.title, "Two");
  EXPECT_STREQ(context::session().currentDatabase.title, "Two");
}

// A missing file gives 5 and a page buffer that is too small gives 4.
TEST_F(FileListTest, OpeningADatabase) {
  const std::string one = put("one.qdb", smallDatabase("One"));
  EXPECT_EQ(navigation::openDatabase((directory + "missing.qdb").c_str()), 5);
  context::session().settings.bufferSize = 100;
  EXPECT_EQ(navigation::openDatabase(one.c_str()), 4);
  context::session().settings.bufferSize = 65500;
  EXPECT_EQ(navigation::openDatabase(one.c_str()), 0);
  EXPECT_STREQ(context::session().currentDatabase.title, "One");
  EXPECT_EQ(context::session().currentDatabase.path, one);
  // Opening does not load a page, so the page name is empty until a caller loads one.
  EXPECT_STREQ(context::session().currentPage.name, "");
}

class FileListPageTest : public NavigationTest {
 protected:
  void SetUp() override {
    put("one.qdb", smallDatabase("One"));
    put("two.qdb", smallDatabase("Two"));
    put("notes.txt", "line one\r\n");
    navigation::setSearchPath(directory.c_str());
    openAtHome(directory + "one.qdb");
  }
  // The content between the panel's left part and its right part.
  std::string content(std::size_t line) const {
    // Drops the first 3 columns of the line and keeps the next 68. A line that was not shown makes
    // at() throw, which fails the test.
    return fakeViewer().shownLines.at(line).substr(3, 68);
  }
  // Four columns come before the name, with the mark in the second when the entry is current. The
  // name may take at most 64 columns, since the padding count is unsigned.
  std::string choiceLine(const std::string& name, bool current) const {
    std::string line = (current ? std::string(" \xFB  ") : std::string("    ")) + name;
    return line + std::string(68 - line.size(), ' ');
  }
};

TEST_F(FileListPageTest, ListsEveryEntryWithTheCurrentOneChecked) {
  EXPECT_EQ(navigation::showFileList(), cmdBacktrack);
  ASSERT_EQ(fakeViewer().shownPages, std::vector<std::int16_t>{cmdFileList});
  std::vector<std::string> shown;
  for (std::size_t line = 3; line < 3 + 2 * 3; line += 2) shown.push_back(content(line));
  // Three entries and 21 rows of text: double-spaced.
  for (std::size_t line = 4; line < 3 + 2 * 3; line += 2)
    EXPECT_EQ(content(line), std::string(68, ' '));
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> expected = {choiceLine("One", true), choiceLine("Two", false),
                                       choiceLine("notes.txt (text)", false)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(content(9), std::string(68, '\xC4'));
  EXPECT_EQ(content(10).substr(0, 13), "<< Go Back >>");

  // A short window: single-spaced.
  fakeViewer().window.textHeight = 14;
  EXPECT_EQ(navigation::showFileList(), cmdBacktrack);
  EXPECT_EQ(content(6), std::string(68, '\xC4'));
}

TEST_F(FileListPageTest, ChoosingAnEntryOpensItAtItsHomePage) {
  // Looking up a title fills the list, so the ids are known before the page is first shown.
  const int two = navigation::findFileEntry("Two");
  const int notes = navigation::findFileEntry("notes.txt (text)");
  struct Case {
    int choice;
    std::int16_t expected;
    const char* current;
  };
  // The rows run in order and share the session: after the text file is chosen, going back leaves
  // it current. The last row uses the first number past the entries, which is returned unchanged
  // and switches nothing.
  const Case cases[] = {
      {two, pgHome, "Two"},
      {notes, cmdTextFile, "notes.txt (text)"},
      {cmdBacktrack, cmdBacktrack, "notes.txt (text)"},
      {navigation::findFileEntry("One"), pgHome, "One"},
      {fileEntryCount(), static_cast<std::int16_t>(fileEntryCount()), "One"},
  };
  for (const Case& c : cases) {
    // The script answers with the row's choice, as if the reader had picked it on the page.
    fakeViewer().onShowPage = [&c](std::int16_t) { return static_cast<std::int16_t>(c.choice); };
    EXPECT_EQ(navigation::showFileList(), c.expected) << c.choice;
    EXPECT_STREQ(context::session().currentDatabase.title, c.current) << c.choice;
  }
}

}  // namespace
}  // namespace mirvo::test
