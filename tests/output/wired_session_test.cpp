// The output commands reached through the real command loop: the about
// page, printing to a file, copying to the paste file, and a command page
// on a face that cannot hand the terminal over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "output/output_fixture.h"
#include "viewer/session.h"
#include "vocabulary/commands.h"

namespace mirvo::output::test {
namespace {

TEST(WiredSessionTest, CommandsThroughTheLoop) {
  ViewerMachine m(
      "@title Tea\n@set _cA = By the club\n@page Home\n@as home\nLine 0 {run -> Run}\nLine "
      "1\n@page Run\n@command\n@pageset _rA = Nls\n");
  std::strcpy(m.settings.prnName, "out.prn");
  m.settings.prnLines = 0;
  ASSERT_EQ(m.startLoaded(), 0);
  int result = -1;
  m.pc().start([&result] { result = viewer::resultCode(viewer::runSession(pgHome)); });
  m.keys({"f6"});
  EXPECT_NE(m.screen().find("By the club"), std::string::npos);
  m.keys({"enter"});
  EXPECT_EQ(context::session().currentPage.pageNumber, 0);
  m.keys({"f5"});
  EXPECT_NE(m.read("out.prn").find("Line 1\r\n"), std::string::npos);
  m.keys({"shift+f5", "enter", "down", "enter", "y"});
  EXPECT_EQ(m.read("PASTE.TXT"), "Line 0 run\r\nLine 1\r\n");
  m.keys({"tab", "enter"});
  EXPECT_NE(m.screen().find("Running DOS commands is not available"), std::string::npos);
  m.keys({"enter"});
  EXPECT_EQ(context::session().currentPage.pageNumber, 0);
  m.keys({"f10"});
  EXPECT_TRUE(m.pc().finished());
}

}  // namespace
}  // namespace mirvo::output::test
