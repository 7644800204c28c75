// The pop-up entry, which the resident kernel calls at every activation: it
// starts the viewer with the start-up settings over the page buffer
// recorded at installation, runs one session for the kernel's request
// (resume, look up the word at the application's cursor, look up a name,
// open a database, show a page) and stops the viewer again. The backtrack
// stack, the visited pages, the session's first page and the keyword live
// on from one activation to the next, so resuming shows the page the user
// left; a stack that a session left below its two permanent entries
// (backtracking past the home page ends a session) gets them back first,
// so that every activation can show the viewer and Esc always leads home
// and out.
#include <algorithm>
#include <cstdio>

#include "config/viewer_settings.h"
#include "dos/dos.h"
#include "navigation/backtrack.h"
#include "platform/machine/pc.h"
#include "resident/startup_code.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"
#include "viewer/viewer_internal.h"
#include "vocabulary/commands.h"

namespace mirvo::viewer {

namespace {

constexpr int kErrorTextSize = 41;  // an error line: at most 40 characters

// Copies a NUL-terminated string from the PC's memory, at most `limit`
// characters.
void readFarString(std::uint32_t farPointer, char* text, int limit) {
  const platform::PcMemory& memory = platform::pc().memory();
  platform::LinearAddress at = platform::RealAddress::fromPacked(farPointer).linear();
  int n = 0;
  for (; n < limit; ++n, at = at.plus(1)) {
    const std::uint8_t c = memory.read8(at);
    if (c == 0) break;
    text[n] = static_cast<char>(c);
  }
  text[n] = '\0';
}

// Marks the viewer resident and not installing, and gives it the page
// buffer recorded at installation.
config::ViewerSettings enterPopUpMode() {
  context::session().viewerFlags |= config::kViewerResident;
  context::session().runFlags &= static_cast<std::uint8_t>(~config::kRunInstall);
  config::ViewerSettings settings = *viewerState().popUpSettings;
  const resident::KernelLink& link = resident::kernelLink();
  settings.pageBuffer = platform::RealAddress{link.pageBufferSegment, dos::kBlockOffset};
  settings.bufferSize = static_cast<std::uint16_t>(
      std::min<std::uint32_t>(std::uint32_t{link.pageBufferParagraphs} * 16, 0xFFFF));
  return settings;
}

// The viewer draws in text modes only (0-3 and 7).
bool applicationInTextMode() {
  ui::vidDetect();
  const std::uint16_t mode = ui::vidMode();
  return mode <= 3 || mode == 7;
}

// "Err <code> ..." in the internal-error box, with a beep.
void reportPopUpError(const char* format, ViewerResult result) {
  char number[8];
  std::snprintf(number, sizeof number, "%d", resultCode(result));
  char message[kErrorTextSize];
  ui::strFormat(message, format, number, nullptr, nullptr, sizeof message);
  showInternalErrorBox(message);
  ui::beepIfAllowed();
}

// Saves the application's screen and sets up the window layer, bright
// backgrounds, the mouse pointer and no text cursor.
void openPopUpScreen() {
  (void)ui::winSaveScreen();
  ui::vidSetBlink(1);
  ui::mouShow();
  ui::vidHideCursor();
}

// The application's screen back, the viewer stopped, the pointer hidden.
void closePopUpScreen() {
  ui::winRestoreScreen(1);
  (void)stopViewer();
  ui::mouHide();
}

// A session that ended by backtracking past the home page popped the
// permanent entries; without them the next resume would end at once and
// a lookup would push over the bottom entry, after which Esc could never
// leave. Puts them back (the viewer resumes at its home page).
void restorePermanentEntries() {
  if (navigation::backtrackCount() < navigation::kBacktrackPermanent) {
    navigation::backtrackPushPermanent();
  }
}

// Request 0: where the user left off; when that page is gone, the home page.
ViewerResult resumeSession() {
  const ViewerResult result = runSession(cmdBacktrack);
  if (result != ViewerResult::notFound) return result;
  navigation::backtrackPushPermanent();
  return runSession(cmdBacktrack);
}

// Request 1: the word under the application's cursor, looked up.
ViewerResult lookUpWordAtCursor() {
  if (viewerState().wordCapture == nullptr) {
    showNotAvailable();
    return runSession(cmdBacktrack);
  }
  viewerState().wordCapture(context::session().keyword, kKeywordSize - 1);
  return runSession(cmdTopicSearch);
}

// Request 2: a name another program gave, looked up.
ViewerResult lookUpName(std::uint32_t name) {
  readFarString(name, context::session().keyword, kKeywordSize - 2);
  return runSession(cmdTopicSearch);
}

// Request 3: another database (path, topic or null, page), then the topic
// looked up or the page shown. The start-up settings name the database
// from now on.
ViewerResult openDatabaseRequest(std::uint32_t record) {
  const platform::PcMemory& memory = platform::pc().memory();
  const platform::LinearAddress at = platform::RealAddress::fromPacked(record).linear();
  readFarString(memory.read32(at), viewerState().popUpPath, kPopUpPathSize - 1);
  const std::uint32_t topic = memory.read32(at.plus(4));
  const auto page = static_cast<std::int16_t>(memory.read16(at.plus(8)));
  config::ViewerSettings& settings = context::session().settings;
  std::snprintf(settings.databaseName, sizeof settings.databaseName, "%s", viewerState().popUpPath);
  const config::ViewerSettings copy = settings;
  (void)stopViewer();
  const ViewerResult started = startViewer(copy);
  if (started != ViewerResult::ok) return started;
  restorePermanentEntries();
  if (topic != 0) return lookUpName(topic);
  return runSession(page);
}

ViewerResult runRequest(std::uint16_t request, std::uint32_t argument) {
  switch (request) {
    case resident::kRequestResume:
      return resumeSession();
    case resident::kRequestWordAtCursor:
      return lookUpWordAtCursor();
    case resident::kRequestName:
      return lookUpName(argument);
    case resident::kRequestDatabase:
      return openDatabaseRequest(argument);
    case resident::kRequestPage:
      return runSession(static_cast<std::int16_t>(argument & 0xFFFF));
    default:
      return ViewerResult::unknownPopUpRequest;
  }
}

}  // namespace

void setPopUpSettings(const config::ViewerSettings* settings) {
  viewerState().popUpSettings = settings;
}

void setWordCapture(WordCapture capture) {
  viewerState().wordCapture = capture;
}

int popUpEntry() {
  if (viewerState().popUpSettings == nullptr) return resultCode(ViewerResult::notStarted);
  const config::ViewerSettings settings = enterPopUpMode();
  if (!applicationInTextMode()) {
    ui::beepIfAllowed();
    return resultCode(ViewerResult::textModeNeeded);
  }
  const resident::KernelLink& link = resident::kernelLink();
  // Opening another database starts the viewer anew, so only the other
  // requests fail here.
  const ViewerResult started = startViewer(settings);
  if (started != ViewerResult::ok && link.popUpRequest != resident::kRequestDatabase) {
    reportPopUpError("Err %1 initializing Viewer.", started);
    return resultCode(started);
  }
  openPopUpScreen();
  if (started == ViewerResult::ok) restorePermanentEntries();
  const ViewerResult result = runRequest(link.popUpRequest, link.requestArgument);
  if (result != ViewerResult::ok) reportPopUpError("Err %1 in hypertext Viewer.", result);
  closePopUpScreen();
  return resultCode(result);
}

}  // namespace mirvo::viewer
