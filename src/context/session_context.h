// The session's context: the one record of what the viewer shows now (its
// copy of the settings, the open database, the current page, the keyword,
// the run-state flags and the page window's geometry) and the few services
// of the page display that the modules below the viewer call. Navigation,
// output and the rest of the middle row read and change the session through
// this header and never include viewer/; the viewer installs its services
// when it starts (viewer/session.h), and a test installs its own.
//
// Before the viewer installs anything, the services do nothing and the page
// window is an empty one, so a module used without a viewer draws nothing.
// Owns no memory; currentPage.name points into the record's pageName.
#pragma once

#include <array>
#include <cstdint>

#include "config/viewer_settings.h"
#include "kernel/kdb.h"
#include "ui/color_scheme.h"
#include "ui/screen.h"

namespace mirvo::context {

inline constexpr int kKeywordSize = 64;   // at most 63 characters
inline constexpr int kPageNameSize = 63;  // at most 62 characters
inline constexpr int kSpanAttributeCount = 8;
inline constexpr int kLineCells = 133;  // one line is fetched through this many cells
inline constexpr std::int16_t kNoLink = -1;

// The page window as the viewer last laid it out: the text area, the scroll
// position and the attributes of the span kinds. The viewer's own layout
// (frame rows, bar and border rectangles) stays private to it.
struct PageWindow {
  ui::Rect textRect;
  std::int16_t textTop = 0;
  std::int16_t textLeft = 0;
  std::int16_t textHeight = 0;
  std::int16_t textWidth = 0;
  std::int16_t scrollTop = 0;
  std::int16_t maxScrollTop = 0;
  std::array<std::uint8_t, kSpanAttributeCount> spanAttributes{};
};

struct SessionContext {
  config::ViewerSettings settings;  // the viewer's own copy
  std::uint8_t viewerFlags = 0;     // kViewer* bits of config/viewer_settings.h
  std::uint8_t runFlags = 0;        // kRun* bits
  bool ready = false;               // the viewer is started
  kernel::DatabaseInfo currentDatabase;
  kernel::PageInfo currentPage;
  char pageName[kPageNameSize] = {};  // currentPage.name points here
  char keyword[kKeywordSize] = {};
};

// What the page display does for the modules below it.
struct ViewerServices {
  PageWindow* window = nullptr;  // the viewer's page window
  void (*computeLayout)() = nullptr;
  void (*setColours)(const ui::ColorScheme& scheme, bool redraw) = nullptr;
  std::int16_t (*showPage)(std::int16_t page) = nullptr;
  std::int16_t (*pageInteraction)(std::int16_t page) = nullptr;
  void (*drawFrame)() = nullptr;
  void (*drawPage)() = nullptr;
  void (*drawScrollBar)() = nullptr;
  int (*delayMs)(int ms) = nullptr;
  bool (*linkVisible)(std::int16_t link) = nullptr;
  ui::Rect (*linkRect)(std::int16_t link) = nullptr;
};

SessionContext& session();
PageWindow& pageWindow();

// A service left null keeps doing nothing.
void installViewerServices(const ViewerServices& services);
// The reset of this layer and those below (a new run in tests): closes the
// kernel's database, forgets the session and the services, and puts back
// the configuration's start values and the toolkit's state
// (config::configResetDefaults, ui::uiReset).
void contextReset();

// Copies the kernel's page information into currentPage, name included.
void copyCurrentPage();

// The services. Each does nothing (and answers cmdBacktrack, 0, false or an
// empty rectangle) until the viewer installs it.
void computeLayout();
void setColours(const ui::ColorScheme& scheme, bool redraw);
// Shows a page and hands back the next page number or command code.
std::int16_t showPage(std::int16_t page);
// The page's own interaction with the user, as showPage ends in it.
std::int16_t pageInteraction(std::int16_t page);
void drawFrame();
void drawPage();
void drawScrollBar();
// Waits `ms` milliseconds of the PC's clock, returning early (1) on a key.
int delayMs(int ms);
// The link is on the screen and inside the text width; its cells.
bool linkVisible(std::int16_t link);
ui::Rect linkRect(std::int16_t link);

}  // namespace mirvo::context
