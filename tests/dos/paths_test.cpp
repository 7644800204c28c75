// The path functions: directory, file name and base name parts, list
// elements, and adding directories to a search list.
#include <cstring>
#include <string>

#include "dos/dos.h"
#include "platform/emudos_fixture.h"

namespace mirvo::dos {
namespace {

TEST(PathParts, DirectoryFileNameAndBaseName) {
  const struct {
    const char* path;
    const char* directory;
    const char* fileName;
    const char* baseName;
  } cases[] = {
      {"/usr/share/mirvo/manual.qdb", "/usr/share/mirvo/", "manual.qdb", "manual"},
      {"manual.qdb", "", "manual.qdb", "manual"},
      {"C:\\MIRVO\\HELP.QDB", "C:\\MIRVO\\", "HELP.QDB", "HELP"},
      {"books/", "books/", "", ""},
      {"/", "/", "", ""},
      {"", "", "", ""},
      {"a:b", "", "a:b", "a:b"},  // ":" is no drive here
      {"/x/archive.tar.gz", "/x/", "archive.tar.gz", "archive.tar"},
      {"/home/u/.mirvorc", "/home/u/", ".mirvorc", ".mirvorc"},
      {"/bin/mirvo", "/bin/", "mirvo", "mirvo"},
      {"/d/a-very-long-database-name.qdb", "/d/", "a-very-long-database-name.qdb",
       "a-very-long-database-name"},
  };
  for (const auto& c : cases) {
    char out[256];
    pathDirectory(c.path, out, sizeof out);
    EXPECT_STREQ(out, c.directory) << c.path;
    pathFileName(c.path, out, sizeof out);
    EXPECT_STREQ(out, c.fileName) << c.path;
    pathBaseName(c.path, out, sizeof out);
    EXPECT_STREQ(out, c.baseName) << c.path;
  }
  char small[5];
  pathFileName("/x/manual.qdb", small, sizeof small);
  EXPECT_STREQ(small, "manu");  // cut to the buffer
}

TEST(PathList, NextElementConsumesTheSeparator) {
  const struct {
    const char* list;
    const char* element;
    int consumed;
  } cases[] = {
      {"/a;/b", "/a", 3}, {"/a:/b", "/a", 3}, {"/last", "/last", 5},
      {";/b", "", 1},     {"", "", 0},        {"/dir/;", "/dir/", 6},
  };
  for (const auto& c : cases) {
    char out[64];
    EXPECT_EQ(pathNextElement(c.list, out, sizeof out), c.consumed) << c.list;
    EXPECT_STREQ(out, c.element) << c.list;
  }
  // Walking a whole list.
  const char* list = "/one;/two:/three";
  std::string joined;
  char out[64];
  for (int used; (used = pathNextElement(list, out, sizeof out)) > 0; list += used) {
    joined += std::string("[") + out + "]";
  }
  EXPECT_EQ(joined, "[/one][/two][/three]");
}

class PathAdd : public platform::DosFixture {};

TEST_F(PathAdd, AddsOnceWithSeparatorsAndWithinTheMaximum) {
  boot();
  const std::string here = directory().string() + "/";
  const struct {
    const char* before;
    const char* directory;
    std::size_t maximum;  // the list's buffer size
    std::string after;
  } cases[] = {
      {"", "/usr/share/mirvo/", 128, "/usr/share/mirvo/"},
      {"/a/", "/b", 128, "/a/;/b/"},               // a trailing separator is added
      {"/a/;", "/b/", 128, "/a/;/b/"},             // the list already ends in ";"
      {"/Data/;/b/", "/data", 128, "/Data/;/b/"},  // present, ignoring case
      {"/x/:/y/", "/Y/", 128, "/x/:/y/"},
      {"/a/", "", 1024, "/a/;" + here},   // empty: the current directory
      {"/a/", "/bcd/", 10, "/a/;/bcd/"},  // 9 characters and the NUL fit
      {"/a/", "/bcd/", 9, "/a/"},         // 9 would reach the maximum: dropped
  };
  for (const auto& c : cases) {
    char list[1024];
    std::strcpy(list, c.before);
    pathAddDirectory(list, c.maximum, c.directory);
    EXPECT_EQ(std::string(list), c.after) << c.before << " + " << c.directory;
  }
}

}  // namespace
}  // namespace mirvo::dos
