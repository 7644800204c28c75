// The viewer over a database compiled from a source written in the test, on
// a headless PC whose DOS the test shapes (printer, environment, the exec
// hook), with a page loaded and laid out as the session leaves it before a
// command runs. Files the test reads or writes live in the PC's current
// directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "kernel/kdb.h"
#include "output/output_internal.h"
#include "viewer/viewer_fixture.h"

namespace mirvo::output::test {

using viewer::test::compile;
using viewer::test::directoryFor;
using viewer::test::rowText;

class OutputMachine {
 public:
  using Shape = std::function<void(platform::HeadlessOptions&)>;

  explicit OutputMachine(const std::string& source, const Shape& shape = {},
                         std::uint16_t optionFlags = 0)
      : directory_(directoryFor((std::string("output-") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name())
                                    .c_str())),
        machine_(options(shape, directory_)),
        heapArea_(kernel::kNearHeapSize) {
    forget();
    kernel::nearHeapSetup(kernel::nearHeap(), heapArea_.data(),
                          heapArea_.data() + heapArea_.size());
    write("t.qdb", compile(source));
    settings.colors = viewer::test::kColours;
    settings.windowRows = 25;
    settings.windowColumns = 80;
    settings.optionFlags = static_cast<std::uint16_t>(optionFlags | config::kOptMouseIgnore);
    settings.bufferSize = 65500;
    settings.pageBuffer = dos::dosAllocate(std::uint32_t{settings.bufferSize} + 12);
    std::strcpy(settings.databaseName, "t.qdb");
  }
  ~OutputMachine() {
    (void)viewer::stopViewer();
    forget();
    kernel::nearHeap() = kernel::NearHeap{};
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  // Starts the viewer, pushes the two permanent entries and loads `page`
  // (after the redirect) with the frame drawn, as the page display leaves
  // it. 0 when all went well.
  int start(std::int16_t page = pgHome) {
    const int started = viewer::resultCode(viewer::startViewer(settings));
    if (started != 0) return started;
    navigation::backtrackReset();
    navigation::backtrackPush(cmdExit, -1, 0, navigation::kTransitionPlain, nullptr);
    navigation::backtrackPush(pgHome, -1, 0, navigation::kTransitionPlain, nullptr);
    return load(page);
  }
  int load(std::int16_t page) {
    std::int16_t target = page;
    (void)kernel::kdbRedirect(page, &target);
    if (kernel::kdbLoadPage(static_cast<std::uint16_t>(target)) != kernel::KdbResult::ok) return 7;
    context::copyCurrentPage();
    viewer::computeLayout();
    viewer::drawFrame();
    viewer::drawPage();
    return 0;
  }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(directory_ + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(const std::string& name) const {
    std::ifstream in(directory_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const {
    return std::filesystem::exists(directory_ + "/" + name);
  }

  platform::HeadlessPc& pc() { return machine_; }
  std::string screen() const { return machine_.screen(); }
  const std::string& directory() const { return directory_; }
  int bells() { return machine_.face().bells(); }
  // Runs `program` on the PC's thread, then the keys, until it waits again.
  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) machine_.key(name);
    machine_.run();
  }

  config::ViewerSettings settings;

 private:
  static platform::HeadlessOptions options(const Shape& shape, const std::string& dir) {
    platform::HeadlessOptions h;
    h.mouse = false;
    h.dosConfig.currentDirectory = dir;
    if (shape) shape(h);
    return h;
  }
  static void forget() { viewer::viewerReset(); }

  std::string directory_;
  platform::HeadlessPc machine_;
  std::vector<std::uint8_t> heapArea_;
};

// The current page's decoded lines.
inline std::vector<std::string> pageLines() {
  std::vector<std::string> lines;
  kernel::PageInfo info;
  if (kernel::kdbGetPageInfo(&info) != kernel::KdbResult::ok) return lines;
  char text[140];
  for (std::uint16_t i = 0; i < info.lineCount; ++i) {
    if (kernel::kdbGetLine(i, sizeof text, text) != kernel::KdbResult::ok) break;
    lines.emplace_back(text);
  }
  return lines;
}

}  // namespace mirvo::output::test
