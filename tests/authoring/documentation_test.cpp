// The worked example of the source-format reference compiles as written, and
// the examples of its error section are the messages the parser gives.
#include <gtest/gtest.h>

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

TEST(Documentation, TheWorkedExampleCompiles) {
  std::string example = blockAfter(reference(), "## Worked example");
  ASSERT_NE(example.find("@page Welcome"), std::string::npos);
  Picture teapot;
  teapot.width = 8;
  teapot.height = 1;
  teapot.planes = 4;
  teapot.bytesPerRow = 1;
  teapot.rows = {0xC1, 0xFF, 0, 0, 0};  // one blue row: plane 0 only
  std::string png, problem;
  ASSERT_TRUE(pictureToPng(teapot, png, problem));
  testing::MemoryFiles files;
  files.files["teapot.png"] = png;
  Diagnostics d;
  std::string bytes = testing::compileText(example, d, {}, files);
  EXPECT_FALSE(bytes.empty()) << d.format() << example;
  EXPECT_TRUE(d.all().empty()) << d.format();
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
