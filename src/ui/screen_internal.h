// The screen layer's state: one record.
#pragma once

#include <cstdint>

#include "ui/screen.h"

namespace mirvo::ui {

struct ScreenState {
  VideoInfo info;
  std::uint16_t videoSegment = 0;  // 0: detection has not run yet
  std::uint16_t snowCheck = 0;     // non-zero: video accesses wait for the retrace
  Rect clipRect{0, 0, 79, 24};
  Rect pageArea{0, 0, 79, 24};  // the page text area, set by the page layout
};

extern ScreenState screenState;

}  // namespace mirvo::ui
