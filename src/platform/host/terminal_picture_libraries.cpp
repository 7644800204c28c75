/*
 * Opens a picture library by name at run time and fills a table of function pointers from it. The
 * outcome, good or bad, sits in a function-local static, so a library is tried once per process: a
 * failure is logged at that moment, and later callers get the same text back.
 */
#include "platform/host/terminal_picture_libraries.h"

#include <dlfcn.h>

#include "platform/host/terminal_log.h"

namespace mirvo::platform {

namespace {

// What opening one library gave: its functions, or why there are none.
template <typename Library>
struct Opened {
  Library functions;
  bool ok = false;
  std::string problem;
};

// Opens `soname` and finds every function `Library` names (through
// `each`, which calls `find(name, member)` for each one).
template <typename Library, typename Each>
Opened<Library> open(const char* soname, Each each) {
  Opened<Library> opened;
  // RTLD_NOW makes an unresolved symbol fail here, not in a later call. The handle stays open
  // because the pointers found through it need the library mapped.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    opened.problem = why != nullptr ? why : std::string(soname) + " cannot be opened";
  } else {
    opened.ok = true;
    each(opened.functions, [&](const char* name, auto& member) {
      member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(dlsym(handle, name));
      // The first missing name is the one reported, though the lookups go on.
      if (member == nullptr && opened.ok) {
        opened.ok = false;
        opened.problem = std::string(soname) + " has no " + name;
      }
    });
  }
  if (!opened.ok) terminalLog("pictures: %s", opened.problem.c_str());
  return opened;
}

template <typename Library>
const Library* answer(const Opened<Library>& opened, std::string* problem) {
  if (problem != nullptr) *problem = opened.problem;
  return opened.ok ? &opened.functions : nullptr;
}

}  // namespace

// Relies on the lambda's own names `find` and `library`.
#define MIRVO_FIND_FUNCTION(name) find(#name, library.name);

const ChafaLibrary* chafaLibrary(std::string* problem) {
  static const Opened<ChafaLibrary> opened = open<ChafaLibrary>(
      MIRVO_CHAFA_LIBRARY,
      [](ChafaLibrary& library, auto find) { MIRVO_CHAFA_FUNCTIONS(MIRVO_FIND_FUNCTION) });
  return answer(opened, problem);
}

const SixelLibrary* sixelLibrary(std::string* problem) {
  static const Opened<SixelLibrary> opened = open<SixelLibrary>(
      MIRVO_SIXEL_LIBRARY,
      [](SixelLibrary& library, auto find) { MIRVO_SIXEL_FUNCTIONS(MIRVO_FIND_FUNCTION) });
  return answer(opened, problem);
}

#undef MIRVO_FIND_FUNCTION

}  // namespace mirvo::platform
