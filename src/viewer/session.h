// The viewer proper, the same for the stand-alone program and the resident
// pop-up: it starts and stops over one database, runs a session from a first
// page and drives everything through one command loop over page numbers and
// command codes (commands.h). Each handler returns the next value, usually
// cmdBacktrack to come back to the page it was called from.
//
// Needs the kernel for pages, the toolkit for drawing and input, navigation
// for backtracking, history and the file list, configuration for settings.
// Results are ViewerResult: the shared result codes that the start-up
// messages know and the process exits with.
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

// The kernel's results keep their numbers (KdbResult); the viewer adds its
// own beside them, some sharing a number and so a message.
enum class ViewerResult : int {
  ok = 0,
  noDatabaseName = 1,
  badChunk = 3,
  noMemory = 4,    // also: the page buffer is smaller than the database needs
  fileError = 5,   // also: neither the page nor the home page loads
  notStarted = 6,  // also the kernel's "no database"
  notFound = 7,
  alreadyStarted = 8,  // also the kernel's "buffer too small"
  wrongVersion = 9,
  windowTooShort = 10,  // fewer than 8 rows
  unknownPopUpRequest = 241,
  textModeNeeded = 242,  // the pop-up found the screen in a graphics mode
};
constexpr ViewerResult viewerResult(kernel::KdbResult result) {
  return static_cast<ViewerResult>(result);
}
// The number, for the messages and the exit code.
constexpr int resultCode(ViewerResult result) {
  return static_cast<int>(result);
}

[[nodiscard]] ViewerResult startViewer(const config::ViewerSettings& settings);
ViewerResult stopViewer();
[[nodiscard]] ViewerResult runSession(std::int16_t first);
[[nodiscard]] ViewerResult commandLoop(std::int16_t code);
std::int16_t showPage(std::int16_t page);
// The pop-up's whole visit; its result is a ViewerResult's number.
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
