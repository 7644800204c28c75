// A viewer over a database compiled from a source written in the test, on a
// headless PC with a mouse driver, the mouse in use and the configuration
// file in the test's own directory. The page is drawn as the session draws
// it, without the opening transition; the test then runs page pieces on
// the program thread and scripts keys and the mouse.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/viewer_settings.h"
#include "dos/dos.h"
#include "kernel/near_heap.h"
#include "navigation/backtrack.h"
#include "navigation/file_list.h"
#include "navigation/history.h"
#include "navigation/text_search.h"
#include "platform/devices/mouse_driver.h"
#include "platform/host/headless_pc.h"
#include "ui/button_bar.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/ui_settings.h"
#include "ui/windows.h"
#include "viewer/page_keys.h"
#include "viewer/page_layout.h"
#include "viewer/page_mouse.h"
#include "viewer/session.h"
#include "viewer/setup_commands.h"
#include "viewer/viewer_fixture.h"
#include "viewer/viewer_internal.h"

namespace mirvo::viewer::test {

// What a save would show, kept instead of a box that waits for a key.
inline std::vector<std::string>& savedMessages() {
  static std::vector<std::string> messages;
  return messages;
}

struct PageMachineOptions {
  std::uint16_t rows = 25;
  std::uint16_t columns = 80;
  std::uint16_t optionFlags = 0;
  bool mouse = true;
};

class PageMachine {
 public:
  explicit PageMachine(const std::string& source, PageMachineOptions o = {})
      : directory_(directoryFor(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        machine_(options(o, directory_)),
        heapArea_(kernel::kNearHeapSize) {
    forget();
    kernel::nearHeapSetup(kernel::nearHeap(), heapArea_.data(),
                          heapArea_.data() + heapArea_.size());
    {
      const std::string bytes = compile(source);
      std::ofstream out(directory_ + "/t.qdb", std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    settings.colors = kColours;
    settings.windowRows = static_cast<std::uint8_t>(o.rows);
    settings.windowColumns = static_cast<std::uint8_t>(o.columns);
    settings.optionFlags =
        static_cast<std::uint16_t>(o.optionFlags | (o.mouse ? 0 : config::kOptMouseIgnore));
    settings.bufferSize = 65500;
    settings.pageBuffer = dos::dosAllocate(settings.bufferSize);
    std::strcpy(settings.databaseName, "t.qdb");
    config::configResetDefaults();
    ui::strCopy(config::configState().path, "MIRVO.INI");
    config::configState().createDirectory = false;
    savedMessages().clear();
    previousHook_ = config::setConfigMessageHook([](const config::ConfigMessage& message) {
      savedMessages().push_back(std::string(message.row1) + "|" +
                                (message.row2 != nullptr ? message.row2 : ""));
    });
    setupReset();
    navigation::findState() = navigation::FindState{};
    if (o.mouse) (void)ui::mouInit();
  }
  ~PageMachine() {
    (void)stopViewer();
    config::setConfigMessageHook(previousHook_);
    // The viewer bound the toolkit to its state; the next test's toolkit
    // starts unbound.
    ui::uiBindOptions(nullptr);
    ui::uiBindScheme(nullptr);
    ui::uiSetShortNameHook(nullptr);
    ui::uiSetMenuRefreshHook(nullptr);
    ui::uiSetSettingLookup(nullptr);
    forget();
    kernel::nearHeap() = kernel::NearHeap{};
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  // Starts the viewer, pushes the two permanent entries, keeps the user's
  // screen and draws page `page` (after the redirect) in its frame.
  int start(std::int16_t page = pgHome) {
    const int result = resultCode(startViewer(settings));
    if (result != 0) return result;
    navigation::backtrackReset();
    navigation::backtrackPush(cmdExit, -1, 0, navigation::kTransitionPlain, nullptr);
    navigation::backtrackPush(pgHome, -1, 0, navigation::kTransitionPlain, nullptr);
    if (ui::winSaveScreen() != 0) return 4;
    show(page);
    return 0;
  }

  void show(std::int16_t page) {
    std::int16_t target = page;
    (void)kernel::kdbRedirect(page, &target);
    if (kernel::kdbLoadPage(static_cast<std::uint16_t>(target)) != kernel::KdbResult::ok) {
      ADD_FAILURE() << "page " << page << " does not load";
      return;
    }
    context::copyCurrentPage();
    context::session().currentPage.pageNumber = target;
    layout().scrollTop = 0;
    computeLayout();
    drawFrame();
    drawPage();
    pageKeys().linkCursor = firstVisibleLink();
    (void)kernel::kdbGetLink(pageKeys().linkCursor, &pageKeys().currentLink);
    drawLinkCursor(pageKeys().linkCursor, true);
  }

  // Runs readPageMouseEvent on the program thread until it answers `last`,
  // keeping every other answer. The menu bar's press is left to the menus,
  // which follow it until the button is up; here it is only waited out.
  void readEvents(int last) {
    events.clear();
    machine_.start([this, last] {
      for (;;) {
        const int event = readPageMouseEvent(pageKeys().linkCursor);
        if (event == last) return;
        events.push_back(event);
        if (event == kMouseMenuBar) ui::mouWaitRelease();
      }
    });
  }

  platform::HeadlessPc& pc() { return machine_; }
  std::string screen() const { return machine_.screen(); }
  const std::string& directory() const { return directory_; }
  std::string configText() const {
    std::ifstream in(directory_ + "/MIRVO.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool configExists() const { return std::filesystem::exists(directory_ + "/MIRVO.INI"); }

  config::ViewerSettings settings;
  std::vector<int> events;

 private:
  static platform::HeadlessOptions options(const PageMachineOptions& o, const std::string& dir) {
    platform::HeadlessOptions h;
    h.rows = o.rows;
    h.columns = o.columns;
    h.mouse = o.mouse;
    h.dosConfig.currentDirectory = dir;
    return h;
  }
  static void forget() { viewerReset(); }

  std::string directory_;
  platform::HeadlessPc machine_;
  std::vector<std::uint8_t> heapArea_;
  config::ConfigMessageHook previousHook_ = nullptr;
};

// A page of `lines` numbered lines, each with a link to the home page on
// every fifth line.
inline std::string longPage(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "Line " + std::to_string(i);
    if (i % 5 == 0) text += " {back -> Home}";
    text += "\n";
  }
  return text;
}

}  // namespace mirvo::viewer::test
