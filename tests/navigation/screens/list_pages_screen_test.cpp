// The history list and the file list as the viewer shows them on an 80×25
// screen, after a link was followed from the home page.
#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/viewer_machine.h"

namespace mirvo::viewer::test {
namespace {

constexpr const char* kSource = R"(@title Screens
@shortname Screens
@page Welcome
@as home
The first page. Follow {the second page -> Second} from here.
@page Second
The second page.
)";

class ListPagesScreen : public ::testing::Test {
 protected:
  ListPagesScreen() : machine(kSource) {
    const std::string root = machine.directory() + "/";
    writeFile(root + "b/other.qdb", compile("@title Another database\n@page Home\n@as home\nx\n"));
    writeFile(root + "c/notes.txt", "Some notes.\r\n");
    // One file a directory, so the order of the list is known.
    const std::string path = root + ";" + root + "b;" + root + "c";
    navigation::setSearchPath(path.c_str());
    EXPECT_EQ(machine.start(), 0);
    machine.pc().start([this] { result = resultCode(runSession(pgHome)); });
    machine.pc().key("enter");  // to the second page
    machine.pc().run();
  }

  static void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) machine.pc().key(name);
    machine.pc().run();
  }

  ViewerMachine machine;
  int result = -1;
};

TEST_F(ListPagesScreen, History) {
  keys({"f8"});
  EXPECT_TRUE(mirvo::test::matchesGolden("navigation-history-list", machine.screen()));
  // Choosing the older entry shows it.
  keys({"down", "enter"});
  EXPECT_EQ(context::session().currentPage.pageNumber, 0);
  keys({"f10"});
  EXPECT_TRUE(machine.pc().finished());
  EXPECT_EQ(result, 0);
}

TEST_F(ListPagesScreen, Files) {
  keys({"f9"});
  EXPECT_TRUE(mirvo::test::matchesGolden("navigation-file-list", machine.screen()));
  keys({"down", "enter"});
  EXPECT_STREQ(context::session().currentDatabase.title, "Another database");
  keys({"esc"});
  EXPECT_STREQ(context::session().currentDatabase.title, "Screens");
  keys({"f10"});
  EXPECT_TRUE(machine.pc().finished());
}

}  // namespace
}  // namespace mirvo::viewer::test
