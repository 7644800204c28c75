// The test kit's viewer: a headless PC with a database compiled from a
// source written in the test (or given as bytes) in the test's own
// directory, a fresh near heap, every layer's state forgotten
// (viewer::viewerReset) and the page buffer allocated through DOS. Options
// choose the screen, the adapter, the window, a mouse in use, the
// configuration file in the test's directory, and anything else of the PC.
// Starting pushes the two permanent backtrack entries as the start-up does;
// the test then draws pages as the session does and scripts keys and the
// mouse on the program thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "authoring/database_writer.h"
#include "authoring/diagnostics.h"
#include "authoring/source_parser.h"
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
#include "support/golden.h"
#include "support/temp_dir.h"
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
#include "viewer/viewer_internal.h"
#include "vocabulary/commands.h"

namespace mirvo::viewer::test {

// The colour scheme of colour screens.
inline constexpr ui::ColorScheme kColours = {0x1F, 0x1E, 0x7F, 0x1D, 0x1C, 0x10, 0x3E, 0x30, 0x3F,
                                             0x1F, 0x1F, 0x1F, 0x1F, 0x70, 0x71, 0x71, 0x70, 0x71,
                                             0x71, 0x78, 0x0F, 0x08, 0x00, 0x00, 0x00};

inline std::string compile(const std::string& source) {
  authoring::Diagnostics diagnostics;
  authoring::ParseOptions options;
  options.readFile = [&source](const std::string&) -> std::optional<std::string> { return source; };
  const authoring::Database database = authoring::parseSources({"t.mvs"}, diagnostics, options);
  std::string bytes;
  if (diagnostics.hasErrors() || !authoring::writeDatabase(database, {}, bytes, diagnostics)) {
    ADD_FAILURE() << diagnostics.format();
    return {};
  }
  return bytes;
}

// A fresh directory for the test `name` (its "/" made "_").
inline std::string directoryFor(std::string name) {
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return mirvo::test::makeTempDirectory("mirvo-viewer-" + name);
}

using Shape = std::function<void(platform::HeadlessOptions&)>;

struct MachineOptions {
  std::uint16_t rows = 25;
  std::uint16_t columns = 80;
  std::uint16_t optionFlags = 0;
  std::uint8_t windowTop = 0;
  std::uint8_t windowLeft = 0;
  std::uint8_t windowRows = 0;                    // 0: the screen's rows
  std::uint8_t windowColumns = 0;                 // 0: the screen's columns
  bool mouse = false;                             // a mouse driver, and the mouse in use
  std::optional<platform::AdapterClass> adapter;  // the headless PC's VGA when empty
  // The configuration file is MIRVO.INI in the test's directory, and what a
  // save would show is kept in savedMessages() instead of a box.
  bool configHere = false;
  Shape shape;  // anything else of the PC
};

// The options of the page-mouse and setup tests: the mouse in use and the
// configuration file in the test's directory.
inline MachineOptions mouseOptions() {
  MachineOptions o;
  o.mouse = true;
  o.configHere = true;
  return o;
}

// A database file's bytes, for a machine that opens an existing database.
struct DatabaseBytes {
  std::string bytes;
};

inline DatabaseBytes readDatabase(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return DatabaseBytes{std::string(std::istreambuf_iterator<char>(in), {})};
}

// What a save would show, kept instead of a box that waits for a key.
inline std::vector<std::string>& savedMessages() {
  static std::vector<std::string> messages;
  return messages;
}

class ViewerMachine {
 public:
  using Shape = test::Shape;
  explicit ViewerMachine(const std::string& source, MachineOptions o = {})
      : ViewerMachine(DatabaseBytes{compile(source)}, std::move(o)) {}
  explicit ViewerMachine(const DatabaseBytes& database, MachineOptions o = {})
      : directory_(directoryFor(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        machine_(options(o, directory_)),
        heapArea_(kernel::kNearHeapSize) {
    forget();
    kernel::nearHeapSetup(kernel::nearHeap(), heapArea_.data(),
                          heapArea_.data() + heapArea_.size());
    write("t.qdb", database.bytes);
    settings.colors = kColours;
    settings.windowTop = o.windowTop;
    settings.windowLeft = o.windowLeft;
    settings.windowRows = static_cast<std::uint8_t>(o.windowRows != 0 ? o.windowRows : o.rows);
    settings.windowColumns =
        static_cast<std::uint8_t>(o.windowColumns != 0 ? o.windowColumns : o.columns);
    settings.optionFlags =
        static_cast<std::uint16_t>(o.optionFlags | (o.mouse ? 0 : config::kOptMouseIgnore));
    settings.bufferSize = 65500;
    settings.pageBuffer = dos::dosAllocate(std::uint32_t{settings.bufferSize} + dos::kBlockOffset);
    std::strcpy(settings.databaseName, "t.qdb");
    if (o.configHere) {
      ui::strCopy(config::configState().path, "MIRVO.INI");
      config::configState().createDirectory = false;
      savedMessages().clear();
      previousHook_ = config::setConfigMessageHook([](const config::ConfigMessage& message) {
        savedMessages().push_back(std::string(message.row1) + "|" +
                                  (message.row2 != nullptr ? message.row2 : ""));
      });
      hooked_ = true;
    }
    if (o.mouse) (void)ui::mouInit();
  }
  ~ViewerMachine() {
    (void)stopViewer();
    if (hooked_) config::setConfigMessageHook(previousHook_);
    forget();
    kernel::nearHeap() = kernel::NearHeap{};
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  // Starts the viewer and pushes the two permanent entries.
  int start() {
    const int result = resultCode(startViewer(settings));
    navigation::backtrackPushPermanent();
    return result;
  }

  // Starts, keeps the user's screen and draws page `page` (after the
  // redirect) in its frame with the link cursor on its first visible link,
  // without the opening transition. 0 when all went well.
  int startShowing(std::int16_t page = pgHome) {
    const int result = resultCode(startViewer(settings));
    if (result != 0) return result;
    navigation::backtrackPushPermanent();
    if (ui::winSaveScreen() != 0) return 4;
    showWithCursor(page);
    return 0;
  }

  // Starts and loads `page` (after the redirect) with the frame and the page
  // drawn, as the page display leaves it before a command runs. 0 when all
  // went well.
  int startLoaded(std::int16_t page = pgHome) {
    const int started = resultCode(startViewer(settings));
    if (started != 0) return started;
    navigation::backtrackPushPermanent();
    return load(page);
  }
  int load(std::int16_t page) {
    std::int16_t target = page;
    (void)kernel::kdbRedirect(page, &target);
    if (kernel::kdbLoadPage(static_cast<std::uint16_t>(target)) != kernel::KdbResult::ok) return 7;
    context::copyCurrentPage();
    computeLayout();
    drawFrame();
    drawPage();
    return 0;
  }

  // Loads page `page` (after the redirect) and shows it with the frame, as
  // the session does, on the program thread; the test then scripts keys.
  void show(std::int16_t page, std::int16_t* result) {
    machine_.start([page, result] {
      std::int16_t target = page;
      (void)kernel::kdbRedirect(page, &target);
      if (kernel::kdbLoadPage(static_cast<std::uint16_t>(target)) != kernel::KdbResult::ok) return;
      context::copyCurrentPage();
      computeLayout();
      drawFrame();
      *result = showPage(target);
    });
  }

  // Draws page `page` as startShowing does.
  void showWithCursor(std::int16_t page) {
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
  // keeping every other answer in `events`. The menu bar's press is left to
  // the menus, which follow it until the button is up; here it is only
  // waited out.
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

  // Presses the keys, then lets the program run until it waits again.
  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) machine_.key(name);
    machine_.run();
  }

  // Files in the test's directory (the PC's current directory).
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
  std::string configText() const { return read("MIRVO.INI"); }
  bool configExists() const { return exists("MIRVO.INI"); }

  platform::HeadlessPc& pc() { return machine_; }
  std::string screen() const { return machine_.screen(); }
  const std::string& directory() const { return directory_; }
  int bells() { return machine_.face().bells(); }

  config::ViewerSettings settings;
  std::vector<int> events;

 private:
  static platform::HeadlessOptions options(const MachineOptions& o, const std::string& dir) {
    platform::HeadlessOptions h;
    h.rows = o.rows;
    h.columns = o.columns;
    h.mouse = o.mouse;
    if (o.adapter) h.adapter = *o.adapter;
    h.dosConfig.currentDirectory = dir;
    if (o.shape) o.shape(h);
    return h;
  }
  static void forget() { viewerReset(); }

  std::string directory_;
  platform::HeadlessPc machine_;
  std::vector<std::uint8_t> heapArea_;
  config::ConfigMessageHook previousHook_ = nullptr;
  bool hooked_ = false;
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

// The characters of one screen row.
inline std::string rowText(int row, int column = 0, int count = -1) {
  if (count < 0) count = ui::vidColumns() - column;
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::uint8_t c = 0;
    std::uint8_t a = 0;
    ui::vidGetCell(row, column + i, &c, &a);
    text += static_cast<char>(c);
  }
  return text;
}

inline std::uint8_t attributeAt(int row, int column) {
  std::uint8_t c = 0;
  std::uint8_t a = 0;
  ui::vidGetCell(row, column, &c, &a);
  return a;
}

}  // namespace mirvo::viewer::test
