// The viewer proper, the same for the stand-alone program and the resident
// pop-up: it starts and stops over one database, runs a session from a first
// page and drives everything through one command loop over page numbers and
// command codes (commands.h). Each handler returns the next value, usually
// cmdBacktrack to come back to the page it was called from.
//
// Needs the kernel for pages, the toolkit for drawing and input, navigation
// for backtracking, history and the file list, configuration for settings.
// Results are the shared result codes: 0, the kernel's 3 .. 9, and the
// viewer's 1 (no database name), 4 (page buffer too small), 5 (neither the
// page nor the home page loads), 6 (not started), 8 (already started),
// 10 (window shorter than 8 rows), 241 and 242 (pop-up).
#pragma once

#include <cstdint>

#include "kernel/kdb.h"
#include "ui/color_scheme.h"

namespace mirvo::config {
struct ViewerSettings;
}

namespace mirvo::viewer {

// viewerFlags and runFlags carry the bits of config/viewer_settings.h.
inline constexpr int kKeywordSize = 64;  // at most 63 characters

[[nodiscard]] int startViewer(const config::ViewerSettings& settings);
int stopViewer();
[[nodiscard]] int runSession(std::int16_t first);
[[nodiscard]] int commandLoop(std::int16_t code);
std::int16_t showPage(std::int16_t page);
// Runs one session for the resident kernel's request (KernelLink's
// popUpRequest and requestArgument): 0, an error code, or one of these.
inline constexpr int kPopUpUnknownRequest = 241;
inline constexpr int kPopUpGraphicsMode = 242;
[[nodiscard]] int popUpEntry();

// The viewer's state that the other modules read and change.
config::ViewerSettings& viewerSettings();  // the viewer's own copy
std::uint8_t& viewerFlags();
std::uint8_t& runFlags();
char* keywordBuffer();  // kKeywordSize bytes
kernel::DatabaseInfo& currentDatabase();
kernel::PageInfo& currentPage();
bool viewerReady();

// What the lookup hot key's pop-up uses to take the word at the
// application's cursor into the keyword (at most `maximum` characters).
using WordCapture = void (*)(char* out, int maximum);
void setWordCapture(WordCapture capture);

// The start-up's settings, which every pop-up starts the viewer with.
void setPopUpSettings(const config::ViewerSettings* settings);

// What navigation needs of the page display when it loads a page or makes
// another database current (the page layout's header has the rest).
// Copies the kernel's page information into currentPage, name included.
void copyCurrentPage();
void computeLayout();
void setColours(const ui::ColorScheme& scheme, bool redraw);
// Rows of the page text area in the current layout.
int windowTextHeight();

}  // namespace mirvo::viewer
