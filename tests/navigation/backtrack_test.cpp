// The backtrack stack: its limits, what an entry records, and popping back
// into another database.
#include "navigation/backtrack.h"

#include <gtest/gtest.h>

#include "navigation/navigation_fixture.h"
#include "vocabulary/commands.h"

namespace mirvo::test {
namespace {

using navigation::backtrackCount;
using navigation::backtrackCurrent;
using navigation::backtrackPop;
using navigation::backtrackPush;

// Starts each test with database "One" open, so a push made before any switch belongs to it.
class BacktrackTest : public NavigationTest {
 protected:
  void SetUp() override { openAtHome(put("one.qdb", smallDatabase("One", 3))); }

  // Popping makes the removed entry the current one, so this gives the page just taken off, not
  // the one beneath it.
  std::int16_t pop() {
    backtrackPop();
    return backtrackCurrent().pageNumber;
  }
};

TEST_F(BacktrackTest, AFullStackDropsItsOldestOrdinaryEntryAndNeverFallsBelowTheBottom) {
  // These two go in first and must outlast the overflow: 17 pushes leave 16 entries, with page 1
  // gone but cmdExit and pgHome still at the bottom.
  backtrackPush(cmdExit, -1, 0, navigation::kTransitionPlain, nullptr);
  backtrackPush(pgHome, -1, 0, navigation::kTransitionPlain, nullptr);
  // Fifteen ordinary pages: the seventeenth push in all drops page 1.
  for (std::int16_t page = 1; page <= 15; ++page) {
    backtrackPush(page, 0, 0, navigation::kTransitionPlain, nullptr);
  }
  EXPECT_EQ(backtrackCount(), navigation::kBacktrackCapacity);

  std::vector<std::int16_t> popped;
  // Two pops more than there are entries: once the stack is empty, cmdExit keeps coming back.
  for (int i = 0; i < 18; ++i) popped.push_back(pop());
  const std::vector<std::int16_t> expected = {
      15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, pgHome, cmdExit, cmdExit, cmdExit};
  EXPECT_EQ(popped, expected);
  EXPECT_EQ(backtrackCount(), 0);
}

TEST_F(BacktrackTest, AnEntryKeepsLinkScrollTransitionAndRectangle) {
  const ui::Rect rect{4, 6, 20, 8};
  backtrackPush(2, 3, 17, navigation::kTransitionZoom, &rect);
  backtrackPush(3, -1, 0, navigation::kTransitionBrowseNext, nullptr);
  EXPECT_EQ(backtrackCurrent().pageNumber, 3);
  // A push without a rectangle records an empty one, not the zoom's rectangle from the push
  // before.
  EXPECT_EQ(backtrackCurrent().highlightRect, ui::Rect{});

  backtrackPop();
  // Held as a reference across the next pop on purpose: the same object then shows page 2, so
  // callers who need the old values must copy them first.
  const navigation::BacktrackEntry& entry = backtrackCurrent();
  EXPECT_EQ(entry.pageNumber, 3);
  backtrackPop();
  EXPECT_EQ(entry.pageNumber, 2);
  EXPECT_EQ(entry.linkIndex, 3);
  EXPECT_EQ(entry.scrollTop, 17);
  EXPECT_EQ(entry.transition, navigation::kTransitionZoom);
  EXPECT_EQ(entry.highlightRect, rect);
  EXPECT_EQ(entry.databaseId, navigation::findFileEntry("One"));
}

TEST_F(BacktrackTest, PoppingAnEntryOfAnotherDatabaseMakesThatOneCurrent) {
  const std::string two = put("two.qdb", smallDatabase("Two"));
  // Pushed while "One" is current, so the entry carries that database's id and not the id of
  // "Two", which is added next.
  backtrackPush(2, 0, 0, navigation::kTransitionPlain, nullptr);
  const int id = navigation::addFileEntry("Two", two.c_str(), 4000, navigation::kKindDatabase);
  ASSERT_EQ(navigation::switchToFileEntry(id), 0);
  EXPECT_STREQ(context::session().currentDatabase.title, "Two");

  backtrackPop();
  EXPECT_EQ(backtrackCurrent().pageNumber, 2);
  EXPECT_STREQ(context::session().currentDatabase.title, "One");
  // The title alone could be stale; loading a page shows that the kernel has a database open
  // again.
  EXPECT_EQ(kernel::kdbLoadPage(2), kernel::KdbResult::ok);
}

TEST_F(BacktrackTest, ADatabaseThatCannotBeRecordedLeavesTheViewerWhenPopped) {
  // A full file list without the current database's title.
  for (int i = 0; navigation::fileEntryCount() < navigation::kFileListCapacity; ++i) {
    // Numbered names keep the entries distinct, so the list really fills up and has no place left
    // for "One".
    const std::string name = "Other " + std::to_string(i);
    ASSERT_GE(navigation::addFileEntry(name.c_str(), "x.qdb", 100, navigation::kKindDatabase), 0);
  }
  backtrackPush(2, 1, 0, navigation::kTransitionPlain, nullptr);
  backtrackPop();
  // Page 2 cannot be returned to without a database id, so the pop yields cmdExit with id -1, and
  // the open database stays as it was.
  EXPECT_EQ(backtrackCurrent().pageNumber, cmdExit);
  EXPECT_EQ(backtrackCurrent().databaseId, -1);
  EXPECT_STREQ(context::session().currentDatabase.title, "One");
}

TEST_F(BacktrackTest, WithoutHeapNothingIsRecorded) {
  // Takes 16-byte blocks until the heap refuses, leaving too little for the push to record
  // anything.
  std::vector<void*> blocks;
  while (void* block = kernel::nearHeapAllocate(kernel::nearHeap(), 16)) blocks.push_back(block);
  backtrackPush(2, 0, 0, navigation::kTransitionPlain, nullptr);
  EXPECT_EQ(backtrackCount(), 0);
  // Popping the empty stack must leave the count at 0 and not take it below.
  backtrackPop();
  EXPECT_EQ(backtrackCount(), 0);
  for (void* block : blocks) kernel::nearHeapFree(kernel::nearHeap(), block);

  // The earlier failure leaves no lasting mark: with the heap freed, the same push succeeds.
  backtrackPush(2, 0, 0, navigation::kTransitionPlain, nullptr);
  EXPECT_EQ(backtrackCount(), 1);
}

}  // namespace
}  // namespace mirvo::test
