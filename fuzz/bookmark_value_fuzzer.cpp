// Any bytes as a bookmark's stored value (as the configuration file gives
// it: at most 62 characters, cut at the first NUL): the parser either
// refuses it or answers a name inside the value, and a value it accepts
// keeps its form when written back as the viewer writes it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "navigation/bookmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using mirvo::navigation::kBookmarkValueLength;
  using mirvo::navigation::parseBookmarkValue;
  std::string value(reinterpret_cast<const char*>(data),
                    size < kBookmarkValueLength ? size : kBookmarkValueLength);
  value = value.c_str();  // the engine's strings end at a NUL
  std::uint16_t page = 0;
  std::uint16_t scrollTop = 0;
  const char* name = nullptr;
  if (!parseBookmarkValue(value.c_str(), &page, &scrollTop, &name)) return 0;
  if (name < value.c_str() || name > value.c_str() + value.size()) std::abort();
  const std::string written = std::to_string(page) + "," + std::to_string(scrollTop) + "," + name;
  std::uint16_t page2 = 0;
  std::uint16_t scrollTop2 = 0;
  const char* name2 = nullptr;
  if (!parseBookmarkValue(written.c_str(), &page2, &scrollTop2, &name2)) std::abort();
  if (page2 != page || scrollTop2 != scrollTop || std::strcmp(name2, name) != 0) std::abort();
  return 0;
}
