// Browsing in page-number order over the pages that are not read on their
// own.
#include <gtest/gtest.h>

#include "navigation/history.h"
#include "navigation/navigation_fixture.h"
#include "vocabulary/commands.h"

namespace mirvo::test {
namespace {

// Pages 0 .. 7: a note, a title page and a command page stand between
// pages 1 and 5; page 7 is a note at the end.
constexpr const char* kSource = R"(@title Browse
@page Zero
@as home
Zero.
@page One
One.
@page A note
@note
A note.
@page A title
@titlepage
Title.
@page A command
@command
@run C echo
@page Five
Five.
@page Six
Six.
@page Last note
@note
The end.
)";

class BrowseTest : public NavigationTest {
 protected:
  void SetUp() override { openAtHome(put("browse.qdb", compileSource(kSource))); }

  void at(std::int16_t page) {
    if (page >= 0) {
      ASSERT_EQ(kernel::kdbLoadPage(static_cast<std::uint16_t>(page)), kernel::KdbResult::ok);
      context::copyCurrentPage();
    } else {
      context::session().currentPage.pageNumber = page;
    }
  }
};

TEST_F(BrowseTest, StepsOverNotesTitlesAndCommandsAndBeepsAtTheEnds) {
  struct Case {
    std::int16_t start;
    bool next;
    std::int16_t expected;
    bool beeps;
  };
  const Case cases[] = {
      {0, true, 1, false},
      {1, true, 5, false},
      {5, true, 6, false},
      {6, true, 6, true},  // only a note follows
      {5, false, 1, false},
      {1, false, 0, false},
      {0, false, 0, true},
      {cmdHistoryList, true, cmdHistoryList, true},
      {cmdFileList, false, cmdFileList, true},
  };
  for (const Case& c : cases) {
    at(c.start);
    const int bells = machine.face().bells();
    const std::int16_t result = c.next ? navigation::browseNext() : navigation::browsePrev();
    EXPECT_EQ(result, c.expected) << c.start << (c.next ? " next" : " previous");
    EXPECT_EQ(machine.face().bells() - bells, c.beeps ? 1 : 0) << c.start;
    if (c.start >= 0) {
      // The kernel's page and the viewer's copy are the page returned.
      kernel::PageInfo info;
      ASSERT_EQ(kernel::kdbGetPageInfo(&info), kernel::KdbResult::ok);
      EXPECT_EQ(info.pageNumber, c.expected);
      EXPECT_EQ(context::session().currentPage.pageNumber, c.expected);
    }
  }
}

}  // namespace
}  // namespace mirvo::test
