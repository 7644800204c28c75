// A headless PC with the toolkit bound to it: a fresh near heap, the option
// word, a colour scheme, the two bars on the top and bottom rows, and every
// module's state forgotten, so each test starts as a new session does.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "demo_screens.h"
#include "kernel/near_heap.h"
#include "platform/host/headless_pc.h"
#include "support/golden.h"
#include "ui/button_bar.h"
#include "ui/color_scheme.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/menus_internal.h"
#include "ui/screen.h"
#include "ui/ui_settings.h"
#include "ui/windows.h"

namespace mirvo::ui::test {

using platform::AdapterClass;
using platform::HeadlessOptions;
using platform::HeadlessPc;

// The viewer's two built-in schemes, as the configuration supplies them.
inline constexpr ColorScheme kColorTable = {0x1F, 0x1E, 0x7F, 0x1D, 0x1C, 0x10, 0x3E, 0x30, 0x3F,
                                            0x1F, 0x1F, 0x1F, 0x1F, 0x70, 0x71, 0x71, 0x70, 0x71,
                                            0x71, 0x78, 0x0F, 0x08, 0x00, 0x00, 0x00};
inline constexpr ColorScheme kMonoTable = {0x07, 0x0F, 0x70, 0x01, 0x0F, 0x07, 0x70, 0xF8, 0x70,
                                           0x07, 0x07, 0x07, 0x07, 0x70, 0x70, 0x70, 0x70, 0x70,
                                           0x70, 0x70, 0x0F, 0x08, 0x00, 0x00, 0x00};

class UiMachine {
 public:
  explicit UiMachine(HeadlessOptions options = {}, const ColorScheme& scheme = kColorTable)
      : machine(options), scheme(scheme), heapArea(kernel::kNearHeapSize) {
    kernel::nearHeapSetup(kernel::nearHeap(), heapArea.data(), heapArea.data() + heapArea.size());
    uiReset();
    menuState.menuDepth = 0;
    uiBindOptions(&options_);
    uiBindScheme(&this->scheme);
    uiSetSettingLookup(nullptr);
    const auto columns = static_cast<std::uint8_t>(vidColumns() - 1);
    const auto rows = static_cast<std::uint8_t>(vidRows() - 1);
    uiSetBars(Rect{0, 0, columns, 0}, Rect{0, rows, columns, rows});
    vidSetClip(Rect{0, 0, columns, rows});
  }
  ~UiMachine() {
    uiBindOptions(nullptr);
    uiBindScheme(nullptr);
    uiSetSettingLookup(nullptr);
    menuState.menuDepth = 0;
    for (char*& text : menuState.databaseTexts) text = nullptr;
    buttonState = ButtonState{};
    kernel::nearHeap() = kernel::NearHeap{};
  }

  void setOptions(std::uint16_t bits) { options_ = bits; }

  // Finds the mouse driver and shows the pointer, as the start-up does.
  void enableMouse() {
    ASSERT_EQ(mouInit(), 1);
    mouShow();
  }
  std::uint16_t& options() { return options_; }

  // A page as the viewer shows one (demo_screens.h).
  void drawPage() { drawDemoPage(scheme); }

  std::string screen() const { return machine.screen(); }

  HeadlessPc machine;
  ColorScheme scheme;

 private:
  std::uint16_t options_ = 0;
  std::vector<std::uint8_t> heapArea;
};

inline std::string cellText(int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::uint8_t c = 0;
    std::uint8_t a = 0;
    vidGetCell(row, column + i, &c, &a);
    text += static_cast<char>(c);
  }
  return text;
}

inline std::uint8_t attributeAt(int row, int column) {
  std::uint8_t c = 0;
  std::uint8_t a = 0;
  vidGetCell(row, column, &c, &a);
  return a;
}

}  // namespace mirvo::ui::test
