// The terminal renderer: a full redraw (what a page change costs), one
// changed cell (typing) and an unchanged screen (every idle; also with the
// terminal's hyperlinks on and addresses on five rows), with the bytes
// written per frame as a counter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/host/terminal_render.h"

namespace {

using mirvo::platform::MousePointer;
using mirvo::platform::TerminalCaps;
using mirvo::platform::TerminalColors;
using mirvo::platform::TerminalRenderer;
using mirvo::platform::VideoScreen;

// Times the renderer on seeded screens of character and attribute pairs. Each benchmark fills a
// Frame, gives the renderer the same size, and renders into one string cleared before each call,
// so the string's size is that frame's bytes. The renderer remembers the last frame across
// iterations, so the small-change benchmarks render once before the timed loop. A Frame's screen
// points into its own cells: do not resize the vector or copy the Frame.
struct Frame {
  std::vector<std::uint8_t> cells;
  VideoScreen screen;
  Frame(int rows, int columns, std::uint32_t seed)
      : cells(static_cast<std::size_t>(rows) * columns * 2) {
    std::mt19937 random(seed);
    // Text in runs of a few attributes, as a page with links and a menu bar has.
    std::uint8_t attribute = 0x1F;
    for (std::size_t i = 0; i < cells.size(); i += 2) {
      if (random() % 12 == 0) attribute = static_cast<std::uint8_t>(random());
      // The remainder is 0 to 0xDE, so characters run from 0x20 to 0xFE, with no control codes
      // below the blank.
      cells[i] = static_cast<std::uint8_t>(0x20 + random() % 0xDF);
      cells[i + 1] = attribute;
    }
    screen.cells = cells.data();
    screen.rows = static_cast<std::uint16_t>(rows);
    screen.columns = static_cast<std::uint16_t>(columns);
  }
};

TerminalCaps capsFor(TerminalColors colors) {
  TerminalCaps caps;
  caps.colors = colors;
  return caps;
}

void fullRedraw(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int columns = static_cast<int>(state.range(1));
  const auto colors = static_cast<TerminalColors>(state.range(2));
  Frame first(rows, columns, 1), second(rows, columns, 2);
  TerminalRenderer renderer(capsFor(colors));
  renderer.setSize(static_cast<std::uint16_t>(rows), static_cast<std::uint16_t>(columns));
  std::string out;
  std::size_t bytes = 0;
  bool flip = false;
  // The two frames come from different seeds and take turns; rendering one of them twice running
  // would measure the unchanged case instead.
  for (auto _ : state) {
    out.clear();
    renderer.render(flip ? first.screen : second.screen, MousePointer{}, out);
    bytes += out.size();
    flip = !flip;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(fullRedraw)
    ->Args({25, 80, static_cast<int>(TerminalColors::sixteen)})
    ->Args({25, 80, static_cast<int>(TerminalColors::direct)})
    ->Args({60, 200, static_cast<int>(TerminalColors::sixteen)});

void oneCellChanged(benchmark::State& state) {
  Frame frame(25, 80, 3);
  TerminalRenderer renderer(capsFor(TerminalColors::sixteen));
  renderer.setSize(25, 80);
  std::string out;
  renderer.render(frame.screen, MousePointer{}, out);
  std::size_t bytes = 0;
  std::uint8_t character = 'a';
  for (auto _ : state) {
    // Row 12, column 40, counted from 0: byte 2000, its attribute at 2001 left alone. The
    // character steps on each pass and wraps from 255 to 0, so from the second pass on it differs
    // from the frame before.
    frame.cells[2 * (12 * 80 + 40)] = character++;
    out.clear();
    renderer.render(frame.screen, MousePointer{}, out);
    bytes += out.size();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(oneCellChanged);

void unchanged(benchmark::State& state) {
  Frame frame(25, 80, 4);
  TerminalCaps caps = capsFor(TerminalColors::sixteen);
  caps.hyperlinks = state.range(0) != 0;
  // Rows 2, 7, 12, 17 and 22 get an address from column 10; the longest text, 33 characters, ends
  // at column 42. This comes before the first render, so the timed frames bring nothing new.
  for (int row = 2; caps.hyperlinks && row < 25; row += 5) {
    const std::string text = " see https://example.org/page/" + std::to_string(row) + " ";
    for (std::size_t i = 0; i < text.size(); ++i) {
      frame.cells[2 * (static_cast<std::size_t>(row) * 80 + 10 + i)] =
          static_cast<std::uint8_t>(text[i]);
    }
  }
  TerminalRenderer renderer(caps);
  renderer.setSize(25, 80);
  std::string out;
  renderer.render(frame.screen, MousePointer{}, out);
  for (auto _ : state) {
    out.clear();
    renderer.render(frame.screen, MousePointer{}, out);
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(unchanged)->ArgName("hyperlinks")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
