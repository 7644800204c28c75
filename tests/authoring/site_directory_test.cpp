/*
 * Runs replaceDirectory against a real temporary directory and judges it by what is on disk
 * afterwards. SetUp makes a fresh directory for each test, path() names targets inside it, and
 * listing() and read() show the result. A missing, empty or earlier written target must be filled;
 * a refused one must give a message and leave the tree as it was.
 */
#include "authoring/site_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace mirvo::authoring {
namespace {

namespace fs = std::filesystem;

class SiteDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = mirvo::test::makeTempDirectory("mirvoc-site");
    // A fatal failure here keeps the test body from running, where an empty dir_ would turn path()
    // into names relative to the working directory.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string read(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, so a match with non-empty text also
    // proves that the file exists.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every name in the test's directory and below, sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      out.push_back(fs::relative(e.path(), dir_).string());
    // Directory iteration has no fixed order, so the names are sorted before tests compare them.
    // '.' sorts before letters, which puts site/.mirvoc-site ahead of site/index.html.
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
};

TEST_F(SiteDirectory, CreatesAndReplacesAnEarlierSiteWhole) {
  std::string problem;
  ASSERT_TRUE(replaceDirectory(path("site"), {{"index.html", "one"}, {"old.png", "p"}}, problem))
      << problem;
  EXPECT_EQ(listing(), (std::vector<std::string>{"site", "site/.mirvoc-site", "site/index.html",
                                                 "site/old.png"}));
  EXPECT_EQ(read(path("site/index.html")), "one");
  // A trailing slash names the same directory; the old files go.
  ASSERT_TRUE(replaceDirectory(path("site") + "/", {{"index.html", "two"}}, problem)) << problem;
  EXPECT_EQ(listing(), (std::vector<std::string>{"site", "site/.mirvoc-site", "site/index.html"}));
  EXPECT_EQ(read(path("site/index.html")), "two");
  EXPECT_EQ(fs::status(path("site")).permissions() & fs::perms::others_read,
            fs::perms::others_read);
}

TEST_F(SiteDirectory, AnEmptyDirectoryIsTaken) {
  // This directory has no .mirvoc-site entry, yet it is accepted because it holds nothing that
  // could be lost.
  fs::create_directory(path("empty"));
  std::string problem;
  ASSERT_TRUE(replaceDirectory(path("empty"), {{"a.html", "a"}}, problem)) << problem;
  EXPECT_EQ(read(path("empty/a.html")), "a");
}

TEST_F(SiteDirectory, RefusesWhatItDidNotWriteAndLeavesItAsItWas) {
  fs::create_directory(path("mine"));
  std::ofstream(path("mine/letter.txt")) << "keep me";
  std::ofstream(path("file")) << "a file";
  fs::create_directory_symlink(path("mine"), path("link"));
  struct Case {
    std::string target;
    std::vector<SiteFile> files;
    const char* message;
  };
  // The first five rows fail on the target, the last three on the file list. The duplicate
  // index.html reports that the file exists.
  const Case cases[] = {
      {path("mine"), {{"index.html", "x"}}, "holds files that mirvoc did not write"},
      {path("file"), {{"index.html", "x"}}, "exists and is not a directory"},
      {path("link"), {{"index.html", "x"}}, "symbolic link"},
      {path("none/site"), {{"index.html", "x"}}, "there is no directory"},
      {dir_.string() + "/.", {{"index.html", "x"}}, "name the directory"},
      {path("new"), {{"../escape.html", "x"}}, "'../escape.html' is not a plain file name"},
      {path("new"), {{"index.html", "x"}, {"index.html", "y"}}, "index.html: File exists"},
      {path("new"), {{".mirvoc-site", "x"}}, "not a plain file name"},
  };
  const std::vector<std::string> before = listing();
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(replaceDirectory(c.target, c.files, problem)) << c.target;
    EXPECT_NE(problem.find("cannot write '" + c.target + "': "), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
    // Nothing changed, and no temporary directory was left behind.
    EXPECT_EQ(listing(), before) << c.target;
  }
  // listing() compares names only, so the content needs its own check.
  EXPECT_EQ(read(path("mine/letter.txt")), "keep me");
}

}  // namespace
}  // namespace mirvo::authoring
