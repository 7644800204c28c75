// Splitting the command line, on a DOS tail and on the shell's arguments.
#include "startup/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvo::startup {
namespace {

// Argument 0, the program name's place, is left out, so the expected lists hold only what follows
// it. The count includes that place and must be at least 1: a count of 3 gives two strings, a
// count of 1 gives none.
std::vector<std::string> arguments(const CommandLine& line) {
  return std::vector<std::string>(line.argument + 1, line.argument + line.count);
}

TEST(CommandLine, SplitsATailByTheRule) {
  struct Case {
    const char* tail;
    std::vector<std::string> expected;
  } cases[] = {
      {"\"two words\" /Q", {"two words", "/Q"}},
      {"one two", {"one", "two"}},
      {"/B/Q", {"/B", "/Q"}},
      {"/M=C:\\A", {"/M=C:\\A"}},
      {"  \"open quote", {"open quote"}},
      {"/", {"/"}},
      {"a b c d e f g h i", {"a", "b", "c", "d", "e", "f", "g"}},  // 8 with argument 0
      {"", {}},
  };
  for (const Case& test : cases) {
    CommandLine line;
    // A tail carries no program name, so slot 0 is counted as taken before the split adds to the
    // line. That is why nine words leave only seven, "a" to "g".
    line.count = 1;
    splitCommandTail(test.tail, line);
    EXPECT_EQ(arguments(line), test.expected) << "tail: " << test.tail;
  }
}

// A slash inside a word starts a new option until an "=" is met: "/b/M=/tmp/a/b" gives "/b" and
// "/M=/tmp/a/b", the value's slashes untouched.
TEST(CommandLine, SplitsTheShellsArgumentsFurtherButKeepsValuesAndQuotedWords) {
  struct Case {
    std::vector<const char*> argv;
    std::vector<std::string> expected;
  } cases[] = {
      {{"mirvo", "/b/h"}, {"/b", "/h"}},
      {{"mirvo", "/M=/usr/share/mirvo/tour.qdb", "/q"}, {"/M=/usr/share/mirvo/tour.qdb", "/q"}},
      {{"mirvo", "/b/M=/tmp/a/b"}, {"/b", "/M=/tmp/a/b"}},
      {{"mirvo", "two words", "/q"}, {"two words", "/q"}},
      {{"mirvo", "printf"}, {"printf"}},
  };
  for (const Case& test : cases) {
    CommandLine line;
    splitHostArguments(static_cast<int>(test.argv.size()), test.argv.data(), line);
    EXPECT_STREQ(line.argument[0], "mirvo");
    EXPECT_EQ(arguments(line), test.expected) << "first: " << test.argv[1];
  }
}

}  // namespace
}  // namespace mirvo::startup
