// A picture page on the VGA: from the page to the picture on the screen
// (the mode switch, the text lines, every row decoded and written plane by
// plane through the map mask into the A000h window), and back from the key
// to the text mode. The picture fills the screen: 640 × 480 pixels in four
// planes, its rows a seeded mix of runs and literal bytes (about 12 stored
// bytes a plane row, so that the page fits in the memory block).
//
// Counters: show_ms and back_ms (the mean of each part; the headless PC's
// wait for the key, the `wait` counter, is inside show_ms), rows (pixel rows
// drawn), and hash (of the planes, so that a fast wrong picture shows).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "dos/dos.h"
#include "kernel/database_writer.h"
#include "kernel/kdb.h"
#include "kernel/near_heap.h"
#include "navigation/backtrack.h"
#include "navigation/bookmarks.h"
#include "navigation/file_list.h"
#include "navigation/history.h"
#include "platform/devices/video.h"
#include "platform/host/headless_pc.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "viewer/page_layout.h"
#include "viewer/picture_pages.h"
#include "viewer/session.h"
#include "vocabulary/commands.h"

namespace {

using mirvo::testing::FixtureDatabase;
using mirvo::testing::FixturePage;
using mirvo::testing::FixturePicture;
namespace kernel = mirvo::kernel;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kBlockSize = 65500;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPlanes = 4;
constexpr int kRowBytes = kWidth / 8;

// One plane row: runs of a byte and stretches of literals, PCX-coded.
std::string codedRow(std::uint32_t& seed) {
  auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  std::string out;
  int left = kRowBytes;
  while (left > 0) {
    if (next(4) != 0) {
      const int run = std::min(left, 1 + static_cast<int>(next(63)));
      out += static_cast<char>(0xC0 | run);
      out += static_cast<char>(next(256));
      left -= run;
    } else {
      const auto byte = static_cast<std::uint8_t>(next(256));
      if (byte >= 0xC0) out += static_cast<char>(0xC1);
      out += static_cast<char>(byte);
      --left;
    }
  }
  return out;
}

FixtureDatabase pictureDatabase(int height) {
  FixtureDatabase db;
  db.title = "Picture Benchmark";
  db.redirects = {{-8, 0}};
  FixturePage home;
  home.name = "Home";
  home.lines = {"A text page."};
  FixturePage picture;
  picture.name = "The Picture";
  picture.flags = mirvo::kPagePicture;
  picture.lines = {"A line over the picture.", "Another one."};
  FixturePicture p;
  p.placement = "CC";
  p.width = kWidth;
  p.height = static_cast<std::uint16_t>(height);
  p.planes = kPlanes;
  p.rowBytes = kRowBytes;
  std::uint32_t seed = 7;
  for (int row = 0; row < height * kPlanes; ++row) p.rows += codedRow(seed);
  picture.pictures.push_back(std::move(p));
  db.pages = {home, picture};
  return db;
}

struct Machine {
  explicit Machine(int height = kHeight) : directory(makeDirectory()), pc(options(directory)) {
    kernel::nearHeapSetup(kernel::nearHeap(), heap.data(), heap.data() + heap.size());
    mirvo::navigation::backtrackReset();
    mirvo::viewer::layoutReset();
    std::ofstream(directory / "pictures.qdb", std::ios::binary)
        << mirvo::testing::writeDatabase(pictureDatabase(height));
    settings.colors = {0x1F, 0x1E, 0x7F, 0x1D, 0x1C, 0x10, 0x3E, 0x30, 0x3F, 0x1F, 0x1F, 0x1F, 0x1F,
                       0x70, 0x71, 0x71, 0x70, 0x71, 0x71, 0x78, 0x0F, 0x08, 0x00, 0x00, 0x00};
    settings.windowRows = 25;
    settings.windowColumns = 80;
    settings.optionFlags = mirvo::config::kOptMouseIgnore;
    settings.bufferSize = kBlockSize;
    settings.pageBuffer = mirvo::dos::dosAllocate(kBlockSize);
    std::strcpy(settings.databaseName, "pictures.qdb");
    ready = mirvo::viewer::resultCode(mirvo::viewer::startViewer(settings)) == 0;
    if (ready) {
      mirvo::navigation::backtrackPush(mirvo::cmdExit, -1, 0, 0, nullptr);
      mirvo::navigation::backtrackPush(mirvo::pgHome, -1, 0, 0, nullptr);
    }
  }
  ~Machine() {
    if (ready) (void)mirvo::viewer::stopViewer();
    mirvo::navigation::backtrackReset();
    mirvo::navigation::visitedReset();
    mirvo::navigation::clearFileList();
    mirvo::navigation::clearBookmarks();
    mirvo::ui::menuResetTable();
    kernel::nearHeap() = kernel::NearHeap{};
    std::filesystem::remove_all(directory);
  }
  static std::filesystem::path makeDirectory() {
    char pattern[] = "/tmp/mirvo-picture-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    return pattern;
  }
  static mirvo::platform::HeadlessOptions options(const std::filesystem::path& directory) {
    mirvo::platform::HeadlessOptions o;
    o.adapter = mirvo::platform::AdapterClass::vga;
    o.mouse = false;
    o.dosConfig.currentDirectory = directory.string();
    return o;
  }

  std::filesystem::path directory;
  std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kernel::kNearHeapSize);
  mirvo::platform::HeadlessPc pc;
  mirvo::config::ViewerSettings settings;
  bool ready = false;
};

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

void BM_PicturePageShownAndBack(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  Machine m(height);
  if (!m.ready) {
    state.SkipWithError("cannot open the benchmark database");
    return;
  }
  // The program shows the page again and again; each time it waits for a
  // key this thread takes the time, and the key takes it back to text.
  Clock::time_point showStart;
  Clock::time_point backEnd;
  std::uint64_t hash = 0;
  bool going = true;
  m.pc.start([&] {
    while (going) {
      if (kernel::kdbLoadPage(1) != kernel::KdbResult::ok) return;
      mirvo::context::copyCurrentPage();
      showStart = Clock::now();
      (void)mirvo::viewer::showPicturePage(1, false);
      backEnd = Clock::now();
    }
  });
  double show = 0;
  double back = 0;
  for (auto _ : state) {
    // The picture is on the screen and the program waits for the key.
    const Clock::time_point shown = Clock::now();
    show += msBetween(showStart, shown);
    const mirvo::platform::VideoScreen screen = mirvo::platform::videoScreen(m.pc.pc());
    hash = 0;
    for (int plane = 0; plane < 4 && screen.graphics; ++plane)
      for (int at = 0; at < kRowBytes * kHeight; at += 997)
        hash = hash * 31 + screen.planes[plane][at];
    const Clock::time_point key = Clock::now();
    m.pc.key("enter");
    m.pc.run();
    back += msBetween(key, backEnd);
  }
  going = false;
  m.pc.key("enter");
  m.pc.run();
  const double n = static_cast<double>(state.iterations());
  state.counters["show_ms"] = show / n;
  state.counters["back_ms"] = back / n;
  state.counters["rows"] = height;
  state.counters["hash"] = static_cast<double>(hash % 1000003u);
}
// 30, 120 and 480 rows: the time to show grows with the rows drawn.
BENCHMARK(BM_PicturePageShownAndBack)
    ->Arg(kHeight / 16)
    ->Arg(kHeight / 4)
    ->Arg(kHeight)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the headless PC adds to show_ms: its wait for a key.
void BM_PicturePageShownAndBack_wait(benchmark::State& state) {
  Machine m;
  m.pc.start([&state] {
    for (auto _ : state) (void)mirvo::ui::kbdWaitKeyOrClick();
  });
  while (!m.pc.finished()) {
    m.pc.key("enter");
    m.pc.run();
  }
}
BENCHMARK(BM_PicturePageShownAndBack_wait)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
