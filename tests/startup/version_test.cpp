// One version everywhere: the usage text, both programs' --version and the
// manual pages name the project's version.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "mirvo_version.h"
#include "startup/messages.h"

namespace mirvo::startup {
namespace {

// Runs the command through the shell and collects its standard output in chunks of up to 256
// bytes. A pipe that cannot be opened gives an empty string, and the exit status is not reported.
std::string outputOf(const std::string& command) {
  std::string text;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[256];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  ::pclose(pipe);
  return text;
}

// A file that cannot be opened also yields an empty string, so the search in the test then fails
// and names the page.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Version, EveryPlaceNamesTheProjectsVersion) {
  const std::string version = kVersion;
  ASSERT_FALSE(version.empty());
  char usage[1400];
  usageText(nullptr, usage, sizeof usage);
  EXPECT_NE(std::string(usage).find("Hypertext Viewer Version " + version + "\r\n"),
            std::string::npos);
  const std::string bin = std::string(MIRVO_BINARY_DIR) + "/bin/";
  // The whole output is compared, so an extra line or a missing newline fails too.
  EXPECT_EQ(outputOf(bin + "mirvo --version"), "mirvo " + version + "\n");
  EXPECT_EQ(outputOf(bin + "mirvoc --version"), "mirvoc " + version + "\n");
  for (const char* page : {"/docs/mirvo.1", "/docs/mirvoc.1"}) {
    const std::string text = fileText(std::string(MIRVO_SOURCE_DIR) + page);
    // The quotes belong to the search: they keep a longer version with the same beginning from
    // matching. Both pages must say "mirvo", even the one for mirvoc.
    EXPECT_NE(text.find("\"mirvo " + version + "\""), std::string::npos) << page;
  }
}

}  // namespace
}  // namespace mirvo::startup
