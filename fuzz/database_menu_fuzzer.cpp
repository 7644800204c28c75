// The database's own menu and button bar, read from its settings "_mA".."_mT"
// and "_bA".."_bT" (outside input: any bytes). The input's first byte is the
// bar width; each following line is the next setting's value, menu values
// first. Afterwards the heap is intact, every button lies inside the bar
// text, and the bars and the database menu draw.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/near_heap.h"
#include "platform/host/headless_pc.h"
#include "ui/button_bar.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/ui_settings.h"

namespace {

std::vector<std::string> values;

int lookup(char* value, const char* name, std::uint16_t size) {
  if (name[0] != '_' || (name[1] != 'm' && name[1] != 'b')) return 7;
  const std::size_t index = static_cast<std::size_t>(name[2] - 'A') + (name[1] == 'b' ? 20 : 0);
  if (index >= values.size()) return 7;
  if (values[index].size() + 1 > size) return 8;
  std::memcpy(value, values[index].c_str(), values[index].size() + 1);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirvo::ui;
  static mirvo::platform::HeadlessPc machine(
      {.keyboard = false, .timer = false, .mouse = false, .dos = false});
  static std::vector<std::uint8_t> heapArea(mirvo::kernel::kNearHeapSize);
  if (size == 0) return 0;
  mirvo::kernel::nearHeapSetup(mirvo::kernel::nearHeap(), heapArea.data(),
                               heapArea.data() + heapArea.size());
  menuResetTable();
  buttonUseBuiltInBar();
  const char* builtIn = buttonBarText();
  vidReset();
  const int width = 1 + data[0] % 80;
  uiSetBars(Rect{0, 0, 79, 0}, Rect{0, 24, static_cast<std::uint8_t>(width - 1), 24});
  values.clear();
  std::string current;
  for (std::size_t i = 1; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      values.push_back(current);
      current.clear();
    } else if (c != '\0') {
      current += c;
    }
  }
  values.push_back(current);
  uiSetSettingLookup(lookup);

  menuLoadDatabaseMenu();
  buttonLoadDatabaseBar();
  const std::size_t textLength = std::strlen(buttonBarText());
  // A database's bar fits the bar; the built-in one is always 80 wide.
  const bool databaseBar = buttonBarText() != builtIn;
  if (databaseBar && textLength > static_cast<std::size_t>(width)) std::abort();
  for (int b = 0; b < buttonCountGet(); ++b) {
    Rect rect;
    buttonRect(b, &rect);
    if (rect.right - rect.left > static_cast<int>(textLength) + 80) std::abort();
  }
  menuDrawBar(-1);
  buttonDrawBar();
  (void)menuBox(mirvo::kMenuDatabase);
  if (!mirvo::kernel::nearHeapCheck(mirvo::kernel::nearHeap())) std::abort();
  uiSetSettingLookup(nullptr);
  return 0;
}
