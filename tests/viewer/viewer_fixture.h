// A headless PC with a database compiled from a source written in the test,
// opened by the viewer: a fresh near heap, every module's state forgotten,
// the page buffer allocated through DOS, the two permanent backtrack
// entries pushed as the start-up pushes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/database_writer.h"
#include "authoring/diagnostics.h"
#include "authoring/source_parser.h"
#include "config/viewer_settings.h"
#include "dos/dos.h"
#include "kernel/near_heap.h"
#include "navigation/backtrack.h"
#include "navigation/file_list.h"
#include "navigation/history.h"
#include "platform/host/headless_pc.h"
#include "support/golden.h"
#include "ui/button_bar.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/windows.h"
#include "viewer/page_keys.h"
#include "viewer/page_layout.h"
#include "viewer/session.h"
#include "viewer/viewer_internal.h"
#include "vocabulary/commands.h"

namespace mirvo::viewer::test {

// The colour scheme of colour screens.
inline constexpr ui::ColorScheme kColours = {0x1F, 0x1E, 0x7F, 0x1D, 0x1C, 0x10, 0x3E, 0x30, 0x3F,
                                             0x1F, 0x1F, 0x1F, 0x1F, 0x70, 0x71, 0x71, 0x70, 0x71,
                                             0x71, 0x78, 0x0F, 0x08, 0x00, 0x00, 0x00};

// Compiles a source held in memory. The reader returns that text for whatever name it is asked
// for, so "t.mvs" needs no file on disk. On an error the test is marked as failed with the
// diagnostics and an empty string comes back; the test itself goes on.
inline std::string compile(const std::string& source) {
  authoring::Diagnostics diagnostics;
  authoring::ParseOptions options;
  options.readFile = [&source](const std::string&) -> std::optional<std::string> { return source; };
  const authoring::Database database = authoring::parseSources({"t.mvs"}, diagnostics, options);
  std::string bytes;
  // The writer runs only when parsing gave no errors, and it reports into the same diagnostics, so
  // one message covers both steps.
  if (diagnostics.hasErrors() || !authoring::writeDatabase(database, {}, bytes, diagnostics)) {
    ADD_FAILURE() << diagnostics.format();
    return {};
  }
  return bytes;
}

// The process id keeps test programs running at the same time apart. Two machines alive in one
// test would share the directory, and the first one destroyed would remove it for both.
inline std::string directoryFor(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("mirvo-viewer-" + std::string(name) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

struct MachineOptions {
  std::uint16_t rows = 25;
  std::uint16_t columns = 80;
  std::uint16_t optionFlags = 0;
  std::uint8_t windowTop = 0;
  std::uint8_t windowLeft = 0;
  std::uint8_t windowRows = 0;     // 0: the screen's rows
  std::uint8_t windowColumns = 0;  // 0: the screen's columns
};

// A database file's bytes, for a machine that opens an existing database.
struct DatabaseBytes {
  std::string bytes;
};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives empty bytes rather
// than an error.
inline DatabaseBytes readDatabase(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return DatabaseBytes{std::string(std::istreambuf_iterator<char>(in), {})};
}

// Use one machine at a time, inside a running test: it resets the viewer's shared state, takes
// over the one near heap and names its directory after the current test. Between construction and
// start() a test may still change settings, as start() is what hands them to the viewer.
class ViewerMachine {
 public:
  explicit ViewerMachine(const std::string& source, MachineOptions o = {})
      : ViewerMachine(DatabaseBytes{compile(source)}, o) {}
  explicit ViewerMachine(const DatabaseBytes& database, MachineOptions o = {})
      : directory_(directoryFor(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        machine_(options(o, directory_)),
        heapArea_(kernel::kNearHeapSize) {
    forget();
    // The near heap works inside heapArea_, so that vector must not be resized while the machine
    // lives.
    kernel::nearHeapSetup(kernel::nearHeap(), heapArea_.data(),
                          heapArea_.data() + heapArea_.size());
    {
      // The block closes the stream, so the whole file is on disk before the viewer opens it.
      std::ofstream out(directory_ + "/t.qdb", std::ios::binary);
      out.write(database.bytes.data(), static_cast<std::streamsize>(database.bytes.size()));
    }
    settings.colors = kColours;
    settings.windowTop = o.windowTop;
    settings.windowLeft = o.windowLeft;
    // With windowRows 0 on a screen of 25 rows this gives 25. The field has eight bits, so larger
    // sizes than 255 do not fit.
    settings.windowRows = static_cast<std::uint8_t>(o.windowRows != 0 ? o.windowRows : o.rows);
    settings.windowColumns =
        static_cast<std::uint8_t>(o.windowColumns != 0 ? o.windowColumns : o.columns);
    // The mouse is ignored whatever options the test passes.
    settings.optionFlags = static_cast<std::uint16_t>(o.optionFlags | config::kOptMouseIgnore);
    settings.bufferSize = 65500;
    // The size is set first because the allocation reads it, and machine_ already exists by now,
    // so there is a DOS to ask.
    settings.pageBuffer = dos::dosAllocate(settings.bufferSize);
    // A bare name, found because the machine's current directory is the one the file was written
    // to.
    std::strcpy(settings.databaseName, "t.qdb");
  }
  // The viewer stops while its heap and machine still exist. The near heap is then replaced by an
  // empty one, so that it does not point into heapArea_ once that is freed. The error code keeps a
  // failed removal from throwing out of the destructor.
  ~ViewerMachine() {
    (void)stopViewer();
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

  // Loads page `page` (after the redirect) and shows it with the frame, as
  // the session does, on the program thread; the test then scripts keys.
  void show(std::int16_t page, std::int16_t* result) {
    // result must outlive the run. It is written when showPage returns and stays untouched if the
    // page cannot be loaded, so give it a value beforehand that no page result can be mistaken
    // for.
    machine_.start([page, result] {
      // Starts as the page asked for, which therefore stands if the redirect writes nothing.
      std::int16_t target = page;
      (void)kernel::kdbRedirect(page, &target);
      if (kernel::kdbLoadPage(static_cast<std::uint16_t>(target)) != kernel::KdbResult::ok) return;
      context::copyCurrentPage();
      computeLayout();
      drawFrame();
      *result = showPage(target);
    });
  }

  platform::HeadlessPc& pc() { return machine_; }
  std::string screen() const { return machine_.screen(); }
  const std::string& directory() const { return directory_; }

  config::ViewerSettings settings;

 private:
  // Static, because it runs in the constructor's initialiser list, before machine_ exists.
  static platform::HeadlessOptions options(const MachineOptions& o, const std::string& dir) {
    platform::HeadlessOptions h;
    h.rows = o.rows;
    h.columns = o.columns;
    h.mouse = false;
    h.dosConfig.currentDirectory = dir;
    return h;
  }
  static void forget() { viewerReset(); }

  // Keep this order: members are initialised as declared, and machine_ is built from directory_.
  std::string directory_;
  platform::HeadlessPc machine_;
  std::vector<std::uint8_t> heapArea_;
};

// The characters of one screen row.
inline std::string rowText(int row, int column = 0, int count = -1) {
  // A negative count means the rest of the row: from column 27 of 80, that is 53 characters.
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

// Gives the colour byte of a cell, where rowText gives its character.
inline std::uint8_t attributeAt(int row, int column) {
  std::uint8_t c = 0;
  std::uint8_t a = 0;
  ui::vidGetCell(row, column, &c, &a);
  return a;
}

}  // namespace mirvo::viewer::test
