// The heap the toolkit takes its blocks from (save-under areas, database
// menu labels and bars, list pages). The start-up points it at the viewer's
// near heap; unbound, the host's allocator serves. A null result means the
// heap is exhausted (the near heap has already reported it); each caller
// says what it does then.
#pragma once

#include <cstddef>

namespace mirvo::ui {

struct UiHeap {
  void* (*allocate)(std::size_t bytes) = nullptr;
  void (*release)(void* block) = nullptr;
  void* (*resize)(void* block, std::size_t bytes) = nullptr;
};

void uiSetHeap(const UiHeap& heap);
const UiHeap& uiHeap();  // the bound heap (the host's when unbound)
void* uiAlloc(std::size_t bytes);
void uiFree(void* block);
void* uiResize(void* block, std::size_t bytes);

}  // namespace mirvo::ui
