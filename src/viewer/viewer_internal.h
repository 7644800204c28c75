// The viewer's state record, shared by the session, the page layout and the
// page keys. One instance, defined in session.cpp.
#pragma once

#include <cstdint>

#include "config/viewer_settings.h"
#include "kernel/kdb.h"
#include "viewer/session.h"

namespace mirvo::viewer {

inline constexpr int kPageNameSize = 63;  // at most 62 characters

struct ViewerState {
  config::ViewerSettings settings;  // the viewer's own copy
  std::uint8_t viewerFlags = 0;
  std::uint8_t runFlags = 0;
  bool ready = false;
  bool mousePresent = false;
  std::int16_t sessionFirstPage = 0;
  kernel::PageInfo currentPage;
  char pageName[kPageNameSize] = {};  // currentPage.name points here
  kernel::DatabaseInfo currentDatabase;
  char keyword[kKeywordSize] = {};
  std::uint32_t resizeSeen = 0;  // videoResizeCount when last laid out
  std::uint16_t screenRows = 0;  // the screen's size then
  std::uint16_t screenColumns = 0;
};

ViewerState& viewerState();

// Copies the kernel's page information into currentPage (name included).
void copyCurrentPage();
// The "* Internal Error *" box, in black on light grey whatever the scheme,
// until a key or a click.
void showInternalErrorBox(const char* message);
// The message box of a command that a later release brings.
void showNotAvailable();
// Called while waiting for input: when the terminal changed size, the window
// takes the new size and the page is drawn again. True when it redrew.
bool followScreenResize();

}  // namespace mirvo::viewer
