// A headless PC with DOS over a fresh temporary directory, the near heap,
// a page buffer, the fake session, and navigation's state forgotten; and
// databases compiled from sources written in the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/database_writer.h"
#include "authoring/source_parser.h"
#include "context/session_context.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "kernel/near_heap.h"
#include "navigation/backtrack.h"
#include "navigation/file_list.h"
#include "navigation/history.h"
#include "platform/host/headless_pc.h"
#include "support/fake_viewer.h"
#include "support/temp_dir.h"
#include "ui/button_bar.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace mirvo::test {

// The bytes of a database compiled from `source`; fails the test on errors.
inline std::string compileSource(const std::string& source) {
  authoring::Diagnostics diagnostics;
  authoring::ParseOptions options;
  options.readFile = [&source](const std::string& path) -> std::optional<std::string> {
    if (path == "t.mvs") return source;
    return std::nullopt;
  };
  const authoring::Database database = authoring::parseSources({"t.mvs"}, diagnostics, options);
  std::string bytes;
  EXPECT_FALSE(diagnostics.hasErrors()) << diagnostics.format();
  EXPECT_TRUE(authoring::writeDatabase(database, {}, bytes, diagnostics)) << diagnostics.format();
  return bytes;
}

// A small database: its title, a home page and `pages` more pages named
// "<title> page N", each with a link to the next.
inline std::string smallDatabase(const std::string& title, int pages = 2) {
  std::string source = "@title " + title + "\n@page " + title + " home\n@as home\nWelcome.\n";
  for (int i = 1; i <= pages; ++i) {
    source += "@page " + title + " page " + std::to_string(i) + "\nText of page " +
              std::to_string(i) + ".\n";
  }
  return compileSource(source);
}

// The test's own directory, its path ending in "/".
inline std::string temporaryDirectory() {
  return makeTempDirectory("mirvo-navigation") + "/";
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "{dir}" in an environment string stands for the directory.
inline platform::HeadlessOptions withDirectory(const std::string& directory,
                                               std::vector<std::string> environment = {}) {
  for (std::string& variable : environment) {
    for (auto at = variable.find("{dir}"); at != std::string::npos; at = variable.find("{dir}")) {
      variable.replace(at, 5, directory);
    }
  }
  platform::HeadlessOptions options;
  options.dosConfig.currentDirectory = directory;
  options.dosConfig.programPath = directory + "bin/mirvo";
  options.dosConfig.environment = std::move(environment);
  return options;
}

// Forgets every module state the navigation and start-up tests touch.
inline void forgetModules() {
  installFakeViewer();
}

class NavigationTest : public ::testing::Test {
 protected:
  explicit NavigationTest(std::vector<std::string> environment = {})
      : directory(temporaryDirectory()),
        machine(withDirectory(directory, std::move(environment))),
        heapArea(kernel::kNearHeapSize) {
    kernel::nearHeapSetup(kernel::nearHeap(), heapArea.data(), heapArea.data() + heapArea.size());
    forgetModules();
    context::session().settings.bufferSize = 65500;
    context::session().settings.pageBuffer = dos::dosAllocate(65500 + 12);
    context::session().settings.windowRows = 25;
    context::session().settings.windowColumns = 80;
  }
  ~NavigationTest() override {
    forgetModules();
    EXPECT_TRUE(kernel::nearHeapCheck(kernel::nearHeap()));
    kernel::nearHeap() = kernel::NearHeap{};
    std::filesystem::remove_all(directory);
  }

  // Writes a database into the directory and returns its path.
  std::string put(const std::string& name, const std::string& bytes) {
    writeFile(directory + name, bytes);
    return directory + name;
  }

  // Opens the database as the current one, at its home page.
  void openAtHome(const std::string& path) {
    ASSERT_EQ(navigation::openDatabase(path.c_str()), 0) << path;
    std::int16_t home = -8;
    ASSERT_EQ(kernel::kdbRedirect(-8, &home), kernel::KdbResult::ok);
    ASSERT_EQ(kernel::kdbLoadPage(static_cast<std::uint16_t>(home)), kernel::KdbResult::ok);
    context::copyCurrentPage();
  }

  std::string directory;
  platform::HeadlessPc machine;
  std::vector<std::uint8_t> heapArea;
};

}  // namespace mirvo::test
