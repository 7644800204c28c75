// A fixed block of host bytes that starts zeroed without writing them: the
// system hands out pages nobody wrote as zeros, so the pages a program never
// writes take no room (the PC's memory, the video adapter's planes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace mirvo::platform {

class ZeroedBytes {
 public:
  explicit ZeroedBytes(std::size_t size)
      : bytes_(static_cast<std::uint8_t*>(std::calloc(size, 1))), size_(size) {
    if (bytes_ == nullptr) throw std::bad_alloc();
  }

  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

  // Every byte zero again. Only the pages that hold something are written:
  // a page still zero stays untouched.
  void clear() {
    constexpr std::size_t kPage = 4096;
    for (std::size_t at = 0; at < size_; at += kPage) {
      const std::size_t length = size_ - at < kPage ? size_ - at : kPage;
      std::uint8_t* page = bytes_.get() + at;
      if (page[0] != 0 || std::memcmp(page, page + 1, length - 1) != 0)
        std::memset(page, 0, length);
    }
  }

 private:
  struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<std::uint8_t[], Free> bytes_;
  std::size_t size_;
};

}  // namespace mirvo::platform
