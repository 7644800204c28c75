// The worked example of the source-format reference compiles as written, and
// the examples of its error section are the messages the parser gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "authoring/picture.h"
#include "authoring/source_fixture.h"

namespace mirvo::authoring {
namespace {

std::string reference() {
  auto text = readHostFile(std::string(MIRVO_SOURCE_DIR) + "/docs/source-format.md");
  EXPECT_TRUE(text.has_value());
  return text.value_or("");
}

// The indented block (4 spaces) that follows a heading.
std::string blockAfter(const std::string& text, const std::string& heading) {
  std::size_t at = text.find(heading);
  if (at == std::string::npos) return {};
  std::istringstream in(text.substr(at + heading.size()));
  std::string line, block;
  bool started = false;
  while (std::getline(in, line)) {
    if (line.rfind("    ", 0) == 0) {
      block += line.substr(4) + "\n";
      started = true;
    } else if (started && !line.empty()) {
      break;
    } else if (started) {
      block += "\n";
    }
  }
  return block;
}

// A program file of that name on the PATH: what a command page can run
// whatever the shell (a builtin alone, such as `type`, is not enough).
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Exactly as printed, beside the files of docs/ (the picture it names is
// there): no message at all, the title box is square on the screen, and the
// command page's commands are programs of this system's shell.
TEST(Documentation, TheWorkedExampleCompilesAsPrinted) {
  const std::string example = blockAfter(reference(), "## Worked example");
  ASSERT_NE(example.find("@page Welcome"), std::string::npos);
  const std::string path = std::string(MIRVO_SOURCE_DIR) + "/docs/tea.mvs";
  ParseOptions options;
  options.readFile = [&](const std::string& name) -> std::optional<std::string> {
    if (name == path) return example;
    return readHostFile(name);
  };
  Diagnostics d;
  Database db = parseSources({path}, d, options);
  std::string bytes;
  ASSERT_FALSE(d.hasErrors()) << d.format() << example;
  ASSERT_TRUE(writeDatabase(db, {}, bytes, d)) << d.format();
  EXPECT_TRUE(d.all().empty()) << d.format();

  // The box's lines are as wide as each other on the screen.
  const Page& welcome = db.pages.at(0);
  std::vector<std::size_t> widths;
  for (const std::string& line : welcome.lines) {
    const char corner = static_cast<char>(0xC9), side = static_cast<char>(0xBA),
               bottom = static_cast<char>(0xC8);
    if (!line.empty() && (line[0] == corner || line[0] == side || line[0] == bottom))
      widths.push_back(line.size());
  }
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths[0], widths[1]);
  EXPECT_EQ(widths[1], widths[2]);

  // Each command's program is a program file here.
  int commands = 0;
  for (const Page& page : db.pages) {
    for (const Setting& s : page.settings) {
      if (s.name.rfind("_r", 0) != 0) continue;
      const std::string command = s.value.substr(1);
      const std::string program = command.substr(0, command.find(' '));
      EXPECT_TRUE(!program.empty() && program.find('/') == std::string::npos && onPath(program))
          << "'" << program << "' is not a program here";
      ++commands;
    }
  }
  EXPECT_GE(commands, 1);
}

TEST(Documentation, TheErrorExamplesAreTheParsersMessages) {
  std::string text = reference();
  std::string block = blockAfter(text, "## Errors");
  // Each documented message must be one the parser can give: check the texts.
  for (const char* phrase : {"unknown directive '@pgae'; did you mean '@page'?",
                             "no page is named 'Instalation'; did you mean 'Installation'?",
                             "this '{' opens a span that is never closed; close it with '}' or "
                             "write '{{' for a literal brace"}) {
    EXPECT_NE(block.find(phrase), std::string::npos) << phrase;
    Diagnostics d;
    (void)testing::parseText(
        "@page Home\n@as home\n@page Installation\n@pgae\n{Instalation}\nx {open\n", d);
    EXPECT_NE(d.format().find(phrase), std::string::npos) << phrase << "\n" << d.format();
  }
}

}  // namespace
}  // namespace mirvo::authoring

namespace mirvo::authoring {
namespace {

// The Markdown section's example messages are the converter's.
TEST(Documentation, TheMarkdownMessagesAreTheConvertersMessages) {
  const std::string block =
      blockAfter(reference(), "Every message names the Markdown file, line and column:");
  ASSERT_FALSE(block.empty());
  testing::MemoryFiles files;
  files.files["guide.md"] =
      "# Guide\n\nMilk or \xE2\x80\x94 lemon.\n\n## Install\n\n\n\n\n\n\nSee [it](#instal).\n";
  Diagnostics d;
  (void)parseSources({"guide.md"}, d, files.options());
  std::istringstream lines(block);
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    EXPECT_NE(d.format().find(line), std::string::npos) << line << "\ngot:\n" << d.format();
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

}  // namespace
}  // namespace mirvo::authoring
