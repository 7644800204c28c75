// A stand-in for the viewer's session in the navigation and start-up tests:
// it keeps the viewer's shared state as the real session does, opens the
// start database as startViewer does (through navigation's openDatabase),
// and answers showPage and runSession from the test's script, recording
// what it was asked. The page display itself is not drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/viewer_settings.h"
#include "kernel/kdb.h"

namespace mirvo::test {

struct FakeSession {
  // What showPage returns for a page (default: cmdBacktrack).
  std::function<std::int16_t(std::int16_t page)> onShowPage;
  // What runSession does with its first page (default: returns 0).
  std::function<int(std::int16_t first)> onRunSession;

  std::vector<std::int16_t> shownPages;
  std::vector<std::int16_t> sessionFirstPages;
  std::vector<std::string> shownLines;  // the lines of the last page shown
  bool started = false;
  config::ViewerSettings settings;
  std::uint8_t viewerFlags = 0;
  std::uint8_t runFlags = 0;
  char keyword[64] = {};
  kernel::DatabaseInfo database;
  kernel::PageInfo page;
  char pageName[64] = {};
  int textHeight = 21;
  int redraws = 0;
};

FakeSession& fakeSession();
void resetFakeSession();

// The decoded lines of the kernel's current page.
std::vector<std::string> currentPageLines();

}  // namespace mirvo::test
