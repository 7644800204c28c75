// The viewer proper, the same for the stand-alone program and the resident
// pop-up: it starts and stops over one database, runs a session from a first
// page and drives everything through one command loop over page numbers and
// command codes (vocabulary/commands.h). Each handler returns the next
// value, usually cmdBacktrack to come back to the page it was called from.
//
// Needs the kernel for pages, the toolkit for drawing and input, navigation
// for backtracking, history and the file list, configuration for settings.
// The session's state lives in context/session_context.h, where the modules
// below the viewer read it; the viewer installs its services there.
// Results are ViewerResult: the shared result codes that the start-up
// messages know and the process exits with.
#pragma once

#include <cstdint>

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "kernel/kdb.h"

namespace mirvo::viewer {

using context::kKeywordSize;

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

// What the lookup hot key's pop-up uses to take the word at the
// application's cursor into the keyword (at most `maximum` characters).
using WordCapture = void (*)(char* out, int maximum);
void setWordCapture(WordCapture capture);

// The start-up's settings, which every pop-up starts the viewer with.
void setPopUpSettings(const config::ViewerSettings* settings);

// The viewer's services for the modules below it (context/session_context.h);
// startViewer installs them, so a test of the viewer may call it earlier.
void installViewerServices();

// The viewer layer's reset (a new run in tests): forgets the viewer's state,
// its layout, page keys, page mouse and setup items, then resets the layers
// below it (output::outputReset).
void viewerReset();

}  // namespace mirvo::viewer
