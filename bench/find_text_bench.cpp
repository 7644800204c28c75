// A full-text search that finds nothing, across the largest compressed
// database the format allows (as many pages as the 65500-byte memory limit
// admits), beside `grep -i -F` over the same text as a plain file.
// bench/find_text_vs_grep_less.sh adds the same search in the real viewer
// and in `less`, each through tmux.
//
// The viewer's search runs as the user starts it (Find Again with a text
// already entered): the progress box, every page loaded and expanded, every
// line decoded and scanned without regard to case, the keyboard polled
// between pages, then the "Text not found." box, which the next key closes
// (the headless PC lets the program wait 2000 polls there first; the
// `wait` case measures that alone). The text is made by a seeded generator,
// so every run searches the same file. Counters: pages, text_bytes (the
// plain file's size) and result (the command the search answered: -4 for
// not found); the viewer's case also times the viewer and grep once more
// each and prints their ratio (x_grep). The expression case does the same
// with a regular expression ("/qz(qz)+q") beside `grep -i -E`.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/viewer_settings.h"
#include "dos/dos.h"
#include "fastest.h"
#include "kernel/database_writer.h"
#include "kernel/kdb.h"
#include "kernel/near_heap.h"
#include "navigation/backtrack.h"
#include "navigation/bookmarks.h"
#include "navigation/file_list.h"
#include "navigation/history.h"
#include "navigation/text_search.h"
#include "platform/host/headless_pc.h"
#include "synthetic_text.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "viewer/page_layout.h"
#include "viewer/session.h"
#include "vocabulary/commands.h"

namespace {

using mirvo::testing::FixtureDatabase;
using mirvo::testing::FixturePage;
namespace kernel = mirvo::kernel;
using mirvo::bench::fastest;

constexpr std::uint16_t kBlockSize = 65500;
constexpr const char* kMissing = "qzqzq";
constexpr const char* kMissingExpression = "/qz(qz)+q";
constexpr std::uint32_t kSeed = 2026;

const char* const kWords[] = {
    "the",    "of",     "and",     "to",     "a",        "in",     "is",     "that",
    "for",    "it",     "as",      "with",   "page",     "link",   "press",  "key",
    "window", "file",   "text",    "line",   "menu",     "screen", "select", "option",
    "memory", "viewer", "topic",   "index",  "search",   "help",   "print",  "colour",
    "button", "mouse",  "cursor",  "scroll", "database", "find",   "again",  "bookmark",
    "return", "escape", "history", "list",   "previous", "next",   "home",   "title",
};

FixtureDatabase makeDatabase(int pages, std::string* plain) {
  FixtureDatabase db;
  db.title = "Find Benchmark";
  db.compressed = true;
  db.redirects = {{-8, 0}};
  mirvo::bench::SyntheticText text(kSeed, kWords);
  plain->clear();
  for (int p = 0; p < pages; ++p) {
    FixturePage page;
    page.name = "Topic " + std::to_string(p);
    const int lines = 16 + static_cast<int>(text.next(16));
    for (int l = 0; l < lines; ++l) {
      std::string line = text.line(56, 20);
      if (text.next(4) == 0) mirvo::bench::capitalise(line);
      *plain += line;
      *plain += '\n';
      page.lines.push_back(std::move(line));
    }
    db.pages.push_back(std::move(page));
  }
  return db;
}

// The file and its plain text, written once.
struct Files {
  std::filesystem::path directory;
  int pages = 0;
  std::size_t textBytes = 0;
  ~Files() {
    if (!directory.empty()) std::filesystem::remove_all(directory);
  }
};

// The largest page count whose database the sizing rule still accepts.
int writeLargest(const std::filesystem::path& directory, std::string* plain) {
  const std::string path = (directory / "large.qdb").string();
  int pages = 14000;
  int best = 0;
  std::string bestBytes;
  std::string bestPlain;
  for (int attempt = 0; attempt < 12 && pages > 0; ++attempt) {
    std::string text;
    const std::string bytes = mirvo::testing::writeDatabase(makeDatabase(pages, &text));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    std::uint16_t size = 0;
    const bool fits = kernel::kdbProbe("large.qdb", &size, nullptr) == kernel::KdbResult::ok;
    if (fits) {
      best = pages;
      bestBytes = bytes;
      bestPlain = std::move(text);
      if (kBlockSize - size < 64) break;
      pages += (kBlockSize - size) / 8 + 1;
    } else {
      if (best > 0 && pages - best <= 1) break;
      pages = best > 0 ? (best + pages) / 2 : pages * 3 / 4;
    }
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bestBytes;
  *plain = std::move(bestPlain);
  return best;
}

mirvo::platform::HeadlessOptions machineOptions(const std::filesystem::path& directory) {
  mirvo::platform::HeadlessOptions options;
  options.mouse = false;
  options.dosConfig.currentDirectory = directory.string();
  return options;
}

const Files& files() {
  static Files f;
  if (!f.directory.empty()) return f;
  char pattern[] = "/tmp/mirvo-find-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) std::abort();
  f.directory = pattern;
  mirvo::platform::HeadlessPc pc(machineOptions(f.directory));
  std::string plain;
  f.pages = writeLargest(f.directory, &plain);
  f.textBytes = plain.size();
  std::ofstream(f.directory / "large.txt", std::ios::binary) << plain;
  return f;
}

// A PC runs one program, so each benchmark takes a fresh one with the
// viewer started over the file.
struct Machine {
  explicit Machine(const Files& f) : pc(machineOptions(f.directory)) {
    kernel::nearHeapSetup(kernel::nearHeap(), heap.data(), heap.data() + heap.size());
    mirvo::navigation::backtrackReset();
    mirvo::viewer::layoutReset();
    settings.colors = {0x1F, 0x1E, 0x7F, 0x1D, 0x1C, 0x10, 0x3E, 0x30, 0x3F, 0x1F, 0x1F, 0x1F, 0x1F,
                       0x70, 0x71, 0x71, 0x70, 0x71, 0x71, 0x78, 0x0F, 0x08, 0x00, 0x00, 0x00};
    settings.windowRows = 25;
    settings.windowColumns = 80;
    settings.optionFlags = mirvo::config::kOptMouseIgnore;
    settings.bufferSize = kBlockSize;
    settings.pageBuffer = mirvo::dos::dosAllocate(kBlockSize);
    std::strcpy(settings.databaseName, "large.qdb");
    ready = f.pages > 0 && mirvo::viewer::startViewer(settings) == mirvo::viewer::ViewerResult::ok;
    if (ready) {
      mirvo::navigation::backtrackPush(mirvo::cmdExit, -1, 0, 0, nullptr);
      mirvo::navigation::backtrackPush(mirvo::pgHome, -1, 0, 0, nullptr);
    }
  }
  ~Machine() {
    if (ready) (void)mirvo::viewer::stopViewer();
    // Everything that points into this PC's heap lets go of it.
    mirvo::navigation::backtrackReset();
    mirvo::navigation::visitedReset();
    mirvo::navigation::clearFileList();
    mirvo::navigation::clearBookmarks();
    mirvo::ui::menuResetTable();
    kernel::nearHeap() = kernel::NearHeap{};
  }
  // Runs `program` on the PC, answering each wait for a key with Enter.
  void answerEachWait(std::function<void()> program) {
    pc.start(std::move(program));
    while (!pc.finished()) {
      pc.key("enter");
      pc.run();
    }
  }

  std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kernel::kNearHeapSize);
  mirvo::platform::HeadlessPc pc;
  mirvo::config::ViewerSettings settings;
  bool ready = false;
};

// grep with `mode` (-F or -E) counting the lines of the plain text that hold
// `text`, its output dropped.
std::string grepCommand(const Files& f, const char* mode, const char* text) {
  return std::string("grep -i ") + mode + " -c '" + text + "' " +
         (f.directory / "large.txt").string() + " > /dev/null";
}

// The viewer's search for the missing text, as the user starts it, from
// page `first` on (a search goes on from where it stands to the last page).
std::int16_t searchOnce(std::int16_t first = 0, const char* text = kMissing) {
  mirvo::navigation::FindState& find = mirvo::navigation::findState();
  find = mirvo::navigation::FindState{};
  find.findPage = first;
  std::strcpy(find.findText, text);
  return mirvo::navigation::findAgain();
}

// Whether the viewer opened the file; the benchmark is skipped when not.
bool opened(benchmark::State& state, const Machine& m) {
  if (!m.ready) state.SkipWithError("cannot open the benchmark database");
  return m.ready;
}

// The search over the last 1/16, 1/4 and all of the pages: the cost grows
// with the pages searched (us_per_page stays the same).
void BM_ViewerFindsNothingInPart(benchmark::State& state) {
  const Files& f = files();
  Machine m(f);
  if (!opened(state, m)) return;
  const int pages = f.pages / static_cast<int>(state.range(0));
  const auto first = static_cast<std::int16_t>(f.pages - pages);
  double seconds = 0;
  m.answerEachWait([&state, &seconds, first] {
    for (auto _ : state) seconds += fastest(1, [first] { (void)searchOnce(first); });
  });
  state.counters["pages"] = pages;
  state.counters["us_per_page"] =
      seconds * 1e6 / static_cast<double>(state.iterations()) / std::max(pages, 1);
}
BENCHMARK(BM_ViewerFindsNothingInPart)
    ->Arg(16)
    ->Arg(4)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The viewer's search for `text` over every page as the benchmark's
// iterations (result: the command it answered), then, beside the peer in the
// same run, the fastest of three more searches and of three runs of
// `grepCommand`, and the viewer's time over grep's. False when the viewer
// could not open the file (the benchmark skipped).
bool searchBesideGrep(benchmark::State& state, const Files& f, const char* text,
                      const std::string& grepCommand) {
  Machine m(f);
  if (!opened(state, m)) return false;
  std::int16_t result = 0;
  double viewer = 0;
  m.answerEachWait([&state, &result, &viewer, text] {
    for (auto _ : state) result = searchOnce(0, text);
    viewer = fastest(3, [text] { (void)searchOnce(0, text); });
  });
  const double grep = fastest(3, [&grepCommand] { (void)std::system(grepCommand.c_str()); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.textBytes));
  state.counters["result"] = result;
  state.counters["viewer_ms"] = viewer * 1e3;
  state.counters["grep_ms"] = grep * 1e3;
  state.counters["x_grep"] = grep > 0 ? viewer / grep : 0;
  return true;
}

void BM_ViewerFindsNothing(benchmark::State& state) {
  const Files& f = files();
  if (!searchBesideGrep(state, f, kMissing, grepCommand(f, "-F", kMissing))) return;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * f.pages);
  state.counters["pages"] = f.pages;
  state.counters["text_bytes"] = static_cast<double>(f.textBytes);
}
BENCHMARK(BM_ViewerFindsNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the headless PC adds to each search above: the box's wait for a key.
void BM_ViewerFindsNothing_wait(benchmark::State& state) {
  Machine m(files());
  m.answerEachWait([&state] {
    for (auto _ : state) (void)mirvo::ui::kbdWaitKeyOrClick();
  });
}
BENCHMARK(BM_ViewerFindsNothing_wait)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same walk with a regular expression that matches nothing (each line
// through regexec), beside `grep -i -E` with the same expression.
void BM_ViewerExpressionFindsNothing(benchmark::State& state) {
  const Files& f = files();
  (void)searchBesideGrep(state, f, kMissingExpression,
                         grepCommand(f, "-E", kMissingExpression + 1));
}
BENCHMARK(BM_ViewerExpressionFindsNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepFindsNothing(benchmark::State& state) {
  const Files& f = files();
  const std::string command = grepCommand(f, "-F", kMissing);
  int status = 0;
  for (auto _ : state) status = std::system(command.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.textBytes));
  state.counters["text_bytes"] = static_cast<double>(f.textBytes);
  state.counters["exit_status"] = WEXITSTATUS(status);  // 1: no line matched
}
BENCHMARK(BM_GrepFindsNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes the database and its plain text for the tmux comparison, when
// asked: find_text_bench --write-texts DIR.
bool writeTexts(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--write-texts") != 0) return false;
  const Files& f = files();
  for (const char* name : {"large.qdb", "large.txt"}) {
    std::filesystem::copy_file(f.directory / name, std::filesystem::path(argv[2]) / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  return f.pages > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-texts") == 0)
    return writeTexts(argc, argv) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
