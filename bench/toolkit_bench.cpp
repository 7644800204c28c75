// The toolkit's hot paths: saving and restoring a whole screen (coded and
// plain), and drawing a pull-down with its save and restore, on the
// headless PC. Reports times only, and the coded size as a counter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kernel/near_heap.h"
#include "platform/host/headless_pc.h"
#include "ui/menus.h"
#include "ui/menus_internal.h"
#include "ui/screen.h"
#include "ui/ui_heap.h"
#include "ui/ui_settings.h"
#include "ui/windows.h"

namespace {

using namespace mirvo;
using namespace mirvo::ui;

// Times screen saves, restores and menu drawing on a simulated PC filled with seeded text. The
// toolkit calls take no machine argument, so a Machine must be built before them and outlive the
// timed loop: its constructor resets the video and gives the near heap the vector's storage, which
// must not be resized afterwards. Each pass saves an area, restores it and frees the block, so the
// next pass starts from the same screen.
struct Machine {
  explicit Machine(std::uint16_t rows, std::uint16_t columns)
      : pc({.rows = rows,
            .columns = columns,
            .keyboard = false,
            .timer = false,
            .mouse = false,
            .dos = false}),
        heap(mirvo::kernel::kNearHeapSize) {
    vidReset();
    mirvo::kernel::nearHeapSetup(mirvo::kernel::nearHeap(), heap.data(), heap.data() + heap.size());
    // A screen of text: words of letters on a few attributes, seeded.
    std::mt19937 random(7);
    for (int row = 0; row < vidRows(); ++row) {
      for (int column = 0; column < vidColumns(); ++column) {
        const bool blank = random() % 6 == 0;
        vidPutChar(blank ? ' ' : static_cast<std::uint8_t>('a' + random() % 26), row, column,
                   row == 0 || row == vidRows() - 1 ? 0x70 : 0x1F);
      }
    }
  }
  mirvo::platform::HeadlessPc pc;
  std::vector<std::uint8_t> heap;
};

void saveAndRestoreScreen(benchmark::State& state) {
  Machine machine(static_cast<std::uint16_t>(state.range(0)),
                  static_cast<std::uint16_t>(state.range(1)));
  vidSetSnow(static_cast<std::uint16_t>(state.range(2)));
  // The corners are inclusive: 25 rows of 80 columns give right 79 and bottom 24.
  const Rect all{0, 0, static_cast<std::uint8_t>(vidColumns() - 1),
                 static_cast<std::uint8_t>(vidRows() - 1)};
  std::uint32_t bytes = 0;
  for (auto _ : state) {
    SaveBlock* block = vidSaveArea(all);
    if (block == nullptr) {
      state.SkipWithError("no heap for the screen");
      // SkipWithError does not leave the loop by itself, and the lines below need a block.
      break;
    }
    // Read before the block is freed. It is the size of one save, not a sum over the passes.
    bytes = block->dataLength;
    vidRestore(block);
    uiFree(block);
  }
  state.counters["bytes"] = bytes;
}
BENCHMARK(saveAndRestoreScreen)->Args({25, 80, 0})->Args({25, 80, 1})->Args({50, 80, 0});

void openAndCloseAPullDown(benchmark::State& state) {
  Machine machine(25, 80);
  menuResetTable();
  for (auto _ : state) {
    const Rect box = menuBox(5);
    // Saves three columns and one row more than the frame's rectangle below: a box ending at
    // column 30, row 10 is saved to 34, 12 and framed to 31, 11. Anything drawn outside the saved
    // area would outlast the restore.
    SaveBlock* block = vidSaveArea(Rect{box.left, box.top, static_cast<std::uint8_t>(box.right + 4),
                                        static_cast<std::uint8_t>(box.bottom + 2)});
    vidFrameShadow(Rect{box.left, box.top, static_cast<std::uint8_t>(box.right + 1),
                        static_cast<std::uint8_t>(box.bottom + 1)},
                   0x70, 0x08);
    menuDrawBar(menuId(5, 0));
    if (block != nullptr) vidRestore(block);
    uiFree(block);
  }
}
BENCHMARK(openAndCloseAPullDown);

}  // namespace

BENCHMARK_MAIN();
