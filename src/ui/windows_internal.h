// The window module's state: one record.
#pragma once

#include <cstdint>

#include "ui/windows.h"

namespace mirvo::ui {

struct WindowsState {
  SaveBlock* userScreen = nullptr;
  std::uint16_t userCursorShape = 0;
  std::uint16_t userCursorPos = 0;
  std::uint16_t userBrightBackgrounds = 0;  // 1: blinking was off when saved
};

extern WindowsState windowsState;

}  // namespace mirvo::ui
