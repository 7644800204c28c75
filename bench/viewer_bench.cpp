// From a key to the frame on the terminal, for following a link on a large
// compressed database: loading the target page (seek, expand, parse), the
// layout, drawing the frame's title border, the text lines and the scroll
// bar into video memory, and presenting the frame as the terminal face does
// (the diff against the last frame, cursor moves, SGR and UTF-8). The zoom
// is off: it is meant to take its time. bench/viewer_vs_less.sh measures
// the same through tmux beside `less`.
//
// The database comes from a seeded generator: 300 pages of 60 lines of
// English-like text with links between them, compiled with compression.
// Counters: bytes (written to the terminal per frame), pages (in the
// database), db_bytes (its size) and hash (of the frames' bytes, so that a
// fast wrong answer shows).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/database_writer.h"
#include "authoring/diagnostics.h"
#include "authoring/source_parser.h"
#include "config/colors.h"
#include "config/viewer_settings.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "kernel/near_heap.h"
#include "navigation/backtrack.h"
#include "navigation/file_list.h"
#include "navigation/history.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/video.h"
#include "platform/host/headless_pc.h"
#include "platform/host/terminal_render.h"
#include "viewer/page_layout.h"
#include "viewer/session.h"
#include "viewer/viewer_internal.h"
#include "vocabulary/commands.h"

namespace {

using namespace mirvo;

constexpr int kPages = 300;
constexpr int kLines = 60;

struct Random {
  std::uint32_t state = 2024;
  std::uint32_t next(std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  }
};

const char* const kWords[] = {
    "the",    "of",     "and",     "to",      "a",       "in",      "is",     "that",
    "for",    "it",     "as",      "with",    "was",     "on",      "be",     "by",
    "page",   "link",   "window",  "text",    "line",    "screen",  "viewer", "topic",
    "index",  "search", "colour",  "button",  "cursor",  "memory",  "file",   "database",
    "shows",  "reads",  "follows", "returns", "between", "through", "every",  "another",
    "simple", "number", "special", "command", "history", "printer", "option", "keyboard",
};

std::string pageName(int n) {
  return "Topic number " + std::to_string(n);
}

// The source, and the same text as a plain file for `less`.
std::string makeSource(std::string* plain) {
  Random random;
  std::string s = "@title The Large Manual\n@shortname Large\n@set DisableZoom = 1\n";
  for (int p = 0; p < kPages; ++p) {
    s += "@page " + pageName(p) + "\n";
    if (p == 0) s += "@as home\n";
    for (int l = 0; l < kLines; ++l) {
      std::string line;
      while (line.size() < 66) {
        if (!line.empty()) line += ' ';
        line += kWords[random.next(sizeof kWords / sizeof kWords[0])];
      }
      std::string source = line;
      if (l % 6 == 1) {
        const int target = static_cast<int>(random.next(kPages));
        source += " {see " + std::to_string(target) + " -> " + pageName(target) + "}";
        line += " see " + std::to_string(target);
      }
      s += source + "\n";
      if (plain != nullptr) *plain += line + "\n";
    }
  }
  return s;
}

struct Viewer {
  Viewer()
      : directory(std::filesystem::temp_directory_path() /
                  ("mirvo-viewer-bench-" + std::to_string(::getpid()))),
        machine(options(directory.string())),
        heap(kernel::kNearHeapSize) {
    kernel::nearHeapSetup(kernel::nearHeap(), heap.data(), heap.data() + heap.size());
    navigation::clearFileList();
    navigation::backtrackReset();
    authoring::Diagnostics diagnostics;
    authoring::ParseOptions parse;
    const std::string source = makeSource(nullptr);
    parse.readFile = [&source](const std::string&) -> std::optional<std::string> { return source; };
    const authoring::Database database = authoring::parseSources({"large.mvs"}, diagnostics, parse);
    std::string bytes;
    if (diagnostics.hasErrors() || !authoring::writeDatabase(database, {}, bytes, diagnostics)) {
      error = diagnostics.format();
      return;
    }
    databaseBytes = bytes.size();
    std::ofstream(directory / "large.qdb", std::ios::binary)
        .write(bytes.data(), static_cast<long>(bytes.size()));
    config::ViewerSettings s;
    s.colors = config::defaultColors;
    s.windowRows = 25;
    s.windowColumns = 80;
    s.optionFlags = config::kOptMouseIgnore;
    s.bufferSize = 65500;
    s.pageBuffer = dos::dosAllocate(s.bufferSize);
    std::strcpy(s.databaseName, "large.qdb");
    const int started = viewer::resultCode(viewer::startViewer(s));
    if (started != 0) error = "the viewer did not start: " + std::to_string(started);
    navigation::backtrackPush(cmdExit, -1, 0, 0, nullptr);
    navigation::backtrackPush(pgHome, -1, 0, 0, nullptr);
    context::copyCurrentPage();
    viewer::drawFrame();
  }
  ~Viewer() {
    (void)viewer::stopViewer();
    // The lists live in this heap, which goes with the machine.
    navigation::clearFileList();
    navigation::backtrackReset();
    navigation::visitedReset();
    kernel::nearHeap() = kernel::NearHeap{};
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  static platform::HeadlessOptions options(const std::string& dir) {
    std::filesystem::create_directories(dir);
    platform::HeadlessOptions o;
    o.mouse = false;
    o.dosConfig.currentDirectory = dir;
    return o;
  }

  // Following a link: the target loads, and the page is laid out and drawn.
  void follow(int page) {
    (void)kernel::kdbLoadPage(static_cast<std::uint16_t>(page));
    context::copyCurrentPage();
    viewer::layout().scrollTop = 0;
    viewer::computeLayout();
    viewer::openingTransition();
    viewer::drawPage();
  }

  void present(std::string& out) {
    out.clear();
    renderer.render(platform::videoScreen(machine.pc()), platform::MousePointer{}, out);
  }

  std::filesystem::path directory;
  platform::HeadlessPc machine;
  std::vector<std::uint8_t> heap;
  platform::TerminalRenderer renderer{platform::TerminalCaps{}};
  std::size_t databaseBytes = 0;
  std::string error;
};

std::uint64_t hashOf(const std::string& bytes, std::uint64_t h) {
  for (const char c : bytes) h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
  return h;
}

void BM_FollowLinkToFrame(benchmark::State& state) {
  Viewer v;
  if (!v.error.empty()) {
    state.SkipWithError(v.error.c_str());
    return;
  }
  std::string out;
  v.present(out);  // the first, full frame
  std::uint64_t hash = 14695981039346656037ull;
  std::size_t bytes = 0;
  int page = 1;
  for (auto _ : state) {
    v.follow(page);
    v.present(out);
    bytes += out.size();
    hash = hashOf(out, hash);
    page = (page * 7 + 3) % kPages;
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["pages"] = kPages;
  state.counters["db_bytes"] = static_cast<double>(v.databaseBytes);
  state.counters["hash"] = static_cast<double>(hash % 1000000);
}
BENCHMARK(BM_FollowLinkToFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadPageOnly(benchmark::State& state) {
  Viewer v;
  if (!v.error.empty()) {
    state.SkipWithError(v.error.c_str());
    return;
  }
  int page = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kernel::kdbLoadPage(static_cast<std::uint16_t>(page)));
    page = (page * 7 + 3) % kPages;
  }
}
BENCHMARK(BM_LoadPageOnly)->Unit(benchmark::kMicrosecond);

void BM_DrawPageOnly(benchmark::State& state) {
  Viewer v;
  if (!v.error.empty()) {
    state.SkipWithError(v.error.c_str());
    return;
  }
  (void)kernel::kdbLoadPage(5);
  context::copyCurrentPage();
  for (auto _ : state) viewer::drawPage();
}
BENCHMARK(BM_DrawPageOnly)->Unit(benchmark::kMicrosecond);

// Writes the plain text `less` is given by bench/viewer_vs_less.sh, and the
// source of the same database, when asked: viewer_bench --write-texts DIR.
bool writeTexts(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--write-texts") != 0) return false;
  std::string plain;
  const std::string source = makeSource(&plain);
  std::ofstream(std::string(argv[2]) + "/large.mvs") << source;
  std::ofstream(std::string(argv[2]) + "/large.txt") << plain;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (writeTexts(argc, argv)) return 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
