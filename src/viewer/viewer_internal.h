// The viewer's own state record, shared by the session, the page layout and
// the page keys; what the modules below see of the session is in
// context/session_context.h. One instance, defined in session.cpp.
#pragma once

#include <cstdint>

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "viewer/session.h"

namespace mirvo::viewer {

inline constexpr int kPopUpPathSize = 64;  // a request's database path: at most 63 characters

struct ViewerState {
  bool mousePresent = false;
  std::int16_t sessionFirstPage = 0;
  std::uint32_t resizeSeen = 0;  // videoResizeCount when last laid out
  std::uint16_t screenRows = 0;  // the screen's size then
  std::uint16_t screenColumns = 0;
  bool showingInternalError = false;  // the box's own report is not shown again
  // The pop-up's: the start-up's settings, the word capture, a request's path.
  const config::ViewerSettings* popUpSettings = nullptr;
  WordCapture wordCapture = nullptr;
  char popUpPath[kPopUpPathSize] = {};
};

ViewerState& viewerState();

// The "* Internal Error *" box, in black on light grey whatever the scheme,
// until a key or a click.
void showInternalErrorBox(const char* message);
// The message box of a command that a later release brings.
void showNotAvailable();
// Called while waiting for input: when the terminal changed size, the window
// takes the new size and the page is drawn again. True when it redrew.
bool followScreenResize();

}  // namespace mirvo::viewer
