// The heap the toolkit takes its blocks from (save-under areas, database
// menu labels and bars, list pages): the viewer's near heap. A null result
// means the heap is exhausted (the near heap has already reported it); each
// caller says what it does then.
#pragma once

#include <cstddef>

namespace mirvo::ui {

void* uiAlloc(std::size_t bytes);
void uiFree(void* block);
void* uiResize(void* block, std::size_t bytes);

}  // namespace mirvo::ui
