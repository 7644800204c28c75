// A stand-in for the viewer in the navigation and start-up tests, plugged in
// through the two seams the code has for it: the context's viewer services
// (context/session_context.h: showPage, setColours, the page window) and the
// main line's viewer entry (startup/main_line.h). Its startViewer opens the
// start database as the viewer does (through navigation's openDatabase);
// showPage and runSession answer from the test's script and record what
// they were asked. The page display itself is not drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "context/session_context.h"
#include "startup/main_line.h"

namespace mirvo::test {

struct FakeViewer {
  // What showPage returns for a page (default: cmdBacktrack).
  std::function<std::int16_t(std::int16_t page)> onShowPage;
  // What runSession does with its first page (default: returns 0).
  std::function<int(std::int16_t first)> onRunSession;

  std::vector<std::int16_t> shownPages;
  std::vector<std::int16_t> sessionFirstPages;
  std::vector<std::string> shownLines;  // the lines of the last page shown
  bool started = false;
  context::PageWindow window;  // what the modules see of the page window
  int redraws = 0;             // setColours calls that asked for a redraw
};

FakeViewer& fakeViewer();
// Resets navigation and the layers below (navigation::navigationReset),
// forgets what the fake recorded, and installs the fake's services in the
// context.
void installFakeViewer();
// The fake as the main line's viewer (startup::viewerEntry()).
startup::ViewerEntry fakeViewerEntry();

// The decoded lines of the kernel's current page.
std::vector<std::string> currentPageLines();

}  // namespace mirvo::test
