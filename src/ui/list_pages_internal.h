// The list builder's state: one record (one list is built at a time).
#pragma once

#include <cstdint>

#include "ui/list_pages.h"

namespace mirvo::ui {

struct ListState {
  int listWidth = 68;  // W: window columns - 12
  int windowColumns = 80;
  int textHeight = 21;
  kernel::LinkInfo* listLinks = nullptr;  // the kind goes in `attribute`
  kernel::LinkInfo* listHighlights = nullptr;
  char* listText = nullptr;
  std::uint32_t writePosition = 0;
  std::uint32_t blockEnd = 0;  // size of listText
  int maxLinks = 0;
  int maxHighlights = 0;
  int listLineCount = 0;
  int listLinkCount = 0;
  int listHighlightCount = 0;
};

extern ListState listState;

// The closing lines of listEnd (bottom edge, shadow, margin, and with `fill`
// margins down to the text area's height): 0, or 4 when the block cannot grow.
int listWriteEnd(int fill);

}  // namespace mirvo::ui
