// The hot-area module's state: one record, the page's handlers of the
// areas that take a press themselves (null: none set).
#pragma once

#include "ui/hot_area.h"

namespace mirvo::ui {

struct HotAreaState {
  HotAreaHandler repeat = nullptr;  // flag 04h
  HotAreaHandler thumb = nullptr;   // flag 08h
  HotAreaHandler text = nullptr;    // flag 20h
};

extern HotAreaState hotAreaState;

}  // namespace mirvo::ui
