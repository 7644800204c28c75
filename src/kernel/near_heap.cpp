// Invariants of the near heap (nearHeapCheck verifies 1 and 2):
//  1. Blocks tile the area: the first header is at `first`, each next header
//     follows its block's payload (header + 2 × size bytes), and the walk
//     ends exactly at `limit` + 4, the area's even end.
//  2. Word 1 of every header is kHeapCheckWord.
//  3. A payload pointer handed out lies 4 bytes past a header whose in-use
//     bit is set; free clears that bit and nothing else.
//  4. Free neighbours may sit side by side until the next allocate, resize or
//     largest-free merges them.
//
// The stack check. The stack floor on this platform is the calling thread's
// stack low end (from pthread_getattr_np) plus kStackMargin: the check
// reports when fewer than that many bytes of stack remain.
#include "kernel/near_heap.h"

#include <pthread.h>

#include <cstring>

namespace mirvo::kernel {
namespace {

constexpr std::uintptr_t kStackMargin = 64 * 1024;
constexpr std::size_t kMaxAreaBytes = kHeapHeaderSize + 2 * std::size_t{kHeapSizeMask};

InternalErrorReporter gReporter = nullptr;

std::uint16_t word(const std::uint8_t* at) {
  std::uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}
void setWord(std::uint8_t* at, std::uint16_t value) {
  std::memcpy(at, &value, 2);
}

std::uint16_t sizeOf(const std::uint8_t* header) {
  return word(header) & kHeapSizeMask;
}
bool inUse(const std::uint8_t* header) {
  return (word(header) & kHeapInUseBit) != 0;
}
bool intact(const std::uint8_t* header) {
  return word(header + 2) == kHeapCheckWord;
}
std::uint8_t* next(std::uint8_t* header) {
  return header + kHeapHeaderSize + 2 * std::size_t{sizeOf(header)};
}
void setHeader(std::uint8_t* header, std::uint16_t words, bool used) {
  setWord(header, static_cast<std::uint16_t>((words & kHeapSizeMask) | (used ? kHeapInUseBit : 0)));
  setWord(header + 2, kHeapCheckWord);
}
std::uint8_t* end(const NearHeap& heap) {
  return heap.limit + kHeapHeaderSize;
}
bool ready(const NearHeap& heap) {
  return heap.first != nullptr;
}

// A header is walkable when it is intact and its block ends inside the area.
bool walkable(const NearHeap& heap, std::uint8_t* header) {
  return intact(header) && next(header) <= end(heap);
}

void reportMemoryError() {
  reportInternalError(kInternalMemoryError);
}

// Absorbs every free block that directly follows a free block.
void merge(NearHeap& heap) {
  for (std::uint8_t* h = heap.first; h < heap.limit && walkable(heap, h); h = next(h)) {
    if (inUse(h)) continue;
    for (std::uint8_t* n = next(h); n < heap.limit && walkable(heap, n) && !inUse(n); n = next(h))
      setHeader(h, static_cast<std::uint16_t>(sizeOf(h) + sizeOf(n) + 2), false);
  }
}

// Gives the block exactly `words` words and makes the rest a free block when
// more than a header's worth is left over.
void split(std::uint8_t* header, std::uint16_t words, bool used) {
  const std::uint16_t size = sizeOf(header);
  if (size > words + 2) {
    setHeader(header, words, used);
    setHeader(next(header), static_cast<std::uint16_t>(size - words - 2), false);
  } else {
    setHeader(header, size, used);
  }
}

std::uint16_t wordsFor(std::size_t bytes) {
  const std::size_t words = (bytes + 1) / 2;
  return words > kHeapSizeMask ? kHeapSizeMask : static_cast<std::uint16_t>(words);
}

// The header of a payload the heap handed out, or null (reported) when the
// pointer is not one of ours or its header is damaged.
std::uint8_t* headerOf(NearHeap& heap, void* payload) {
  auto* p = static_cast<std::uint8_t*>(payload);
  if (!ready(heap) || p < heap.first + kHeapHeaderSize || p > end(heap) ||
      !intact(p - kHeapHeaderSize)) {
    reportMemoryError();
    return nullptr;
  }
  return p - kHeapHeaderSize;
}

}  // namespace

InternalErrorReporter setInternalErrorReporter(InternalErrorReporter reporter) {
  const InternalErrorReporter previous = gReporter;
  gReporter = reporter;
  return previous;
}

void reportInternalError(const char* message) {
  if (gReporter != nullptr) gReporter(message);
}

NearHeap& nearHeap() {
  static NearHeap heap;
  return heap;
}

std::uintptr_t nearHeapStackFloor() {
  thread_local std::uintptr_t floor = 0;
  if (floor == 0) {
    pthread_attr_t attributes;
    void* low = nullptr;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      if (pthread_attr_getstack(&attributes, &low, &size) != 0) low = nullptr;
      pthread_attr_destroy(&attributes);
    }
    floor = reinterpret_cast<std::uintptr_t>(low) + kStackMargin;
  }
  return floor;
}

void nearHeapSetup(NearHeap& heap, void* start, void* areaEnd) {
  heap = NearHeap{};
  auto s = reinterpret_cast<std::uintptr_t>(start);
  auto e = reinterpret_cast<std::uintptr_t>(areaEnd);
  s = (s + 1) & ~std::uintptr_t{1};
  e &= ~std::uintptr_t{1};
  if (start == nullptr || e < s + kHeapHeaderSize) return;
  if (e - s > kMaxAreaBytes) e = s + kMaxAreaBytes;
  heap.first = static_cast<std::uint8_t*>(start) + (s - reinterpret_cast<std::uintptr_t>(start));
  heap.limit = heap.first + (e - s) - kHeapHeaderSize;
  setHeader(heap.first, static_cast<std::uint16_t>((e - s - kHeapHeaderSize) / 2), false);
}

bool nearHeapCheck(NearHeap& heap) {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (here < nearHeapStackFloor()) {
    reportMemoryError();
    return false;
  }
  if (!ready(heap)) return true;
  std::uint8_t* h = heap.first;
  while (h < heap.limit) {
    // A damaged header hides where the next one starts: report it and stop.
    if (!walkable(heap, h)) {
      reportMemoryError();
      return false;
    }
    h = next(h);
  }
  if (h != end(heap)) {
    reportMemoryError();
    return false;
  }
  return true;
}

void* nearHeapAllocate(NearHeap& heap, std::size_t bytes) {
  if (!ready(heap)) return nullptr;
  if (bytes == 0) nearHeapCheck(heap);
  if (bytes > 2 * std::size_t{kHeapSizeMask}) {
    reportMemoryError();
    return nullptr;
  }
  merge(heap);
  const std::uint16_t words = wordsFor(bytes);
  for (std::uint8_t* h = heap.first; h < heap.limit; h = next(h)) {
    if (!walkable(heap, h)) break;
    if (inUse(h) || sizeOf(h) < words) continue;
    split(h, words, true);
    nearHeapCheck(heap);
    return h + kHeapHeaderSize;
  }
  reportMemoryError();
  return nullptr;
}

void nearHeapFree(NearHeap& heap, void* payload) {
  if (payload == nullptr) return;
  std::uint8_t* h = headerOf(heap, payload);
  if (h == nullptr) return;
  setHeader(h, sizeOf(h), false);
}

void* nearHeapResize(NearHeap& heap, void* payload, std::size_t bytes) {
  if (payload == nullptr) return nearHeapAllocate(heap, bytes);
  std::uint8_t* h = headerOf(heap, payload);
  if (h == nullptr) return nullptr;
  if (bytes > 2 * std::size_t{kHeapSizeMask}) {
    reportMemoryError();
    return nullptr;
  }
  merge(heap);
  const std::uint16_t words = wordsFor(bytes);
  const std::uint16_t size = sizeOf(h);
  if (words <= size) {
    split(h, words, true);
    return payload;
  }
  std::uint8_t* n = next(h);
  if (n < heap.limit && walkable(heap, n) && !inUse(n) && size + 2 + sizeOf(n) >= words) {
    setHeader(h, size, false);
    merge(heap);
    split(h, words, true);
    return payload;
  }
  void* moved = nearHeapAllocate(heap, bytes);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, payload, 2 * std::size_t{size});
  nearHeapFree(heap, payload);
  return moved;
}

std::size_t nearHeapLargestFree(NearHeap& heap) {
  if (!ready(heap)) return 0;
  merge(heap);
  std::size_t largest = 0;
  for (std::uint8_t* h = heap.first; h < heap.limit && walkable(heap, h); h = next(h))
    if (!inUse(h) && 2 * std::size_t{sizeOf(h)} > largest) largest = 2 * std::size_t{sizeOf(h)};
  return largest;
}

}  // namespace mirvo::kernel
