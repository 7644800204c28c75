/*
 * Supplies the viewer functions that navigation calls, backed by one session object that tests
 * script and read. Starting opens the database through navigation, loads its home page and copies
 * the kernel's page record into that object. Showing a page or running a session first records its
 * argument, then answers from the test's callback or a default. Resetting replaces the whole
 * object, scripts and recordings included, but makes no kernel call, so a database that is open
 * there has to be closed separately.
 */
#include "navigation/fake_session.h"

#include <cstring>

#include "navigation/file_list.h"
#include "viewer/session.h"
#include "vocabulary/commands.h"

namespace mirvo::test {

namespace {
FakeSession session;
}  // namespace

FakeSession& fakeSession() {
  return session;
}

void resetFakeSession() {
  session = FakeSession{};
}

std::vector<std::string> currentPageLines() {
  std::vector<std::string> lines;
  kernel::PageInfo info;
  if (kernel::kdbGetPageInfo(&info) != kernel::KdbResult::ok) return lines;
  for (std::uint16_t i = 0; i < info.lineCount; ++i) {
    char text[256];
    if (kernel::kdbGetLine(i, sizeof text, text) != kernel::KdbResult::ok) break;
    lines.emplace_back(text);
  }
  return lines;
}

}  // namespace mirvo::test

namespace mirvo::viewer {

using test::session;

ViewerResult startViewer(const config::ViewerSettings& settings) {
  if (session.started) return ViewerResult::alreadyStarted;
  // Stored before any check, so a refused start still leaves these settings in the session.
  session.settings = settings;
  if (settings.databaseName[0] == '\0') return ViewerResult::noDatabaseName;
  std::uint16_t size = 0;
  const kernel::KdbResult probed = kernel::kdbProbe(settings.databaseName, &size, nullptr);
  if (probed != kernel::KdbResult::ok) return viewerResult(probed);
  // The probed size may equal the buffer size; only a larger one is refused, before anything is
  // opened.
  if (session.settings.bufferSize < size) return ViewerResult::noMemory;
  const int opened = navigation::openDatabase(settings.databaseName);
  if (opened != 0) return static_cast<ViewerResult>(opened);
  std::int16_t home = pgHome;
  (void)kernel::kdbRedirect(pgHome, &home);
  if (home < 0) return ViewerResult::notFound;
  const kernel::KdbResult loaded = kernel::kdbLoadPage(static_cast<std::uint16_t>(home));
  if (loaded != kernel::KdbResult::ok) return viewerResult(loaded);
  copyCurrentPage();
  session.started = true;
  return ViewerResult::ok;
}

ViewerResult stopViewer() {
  if (!session.started) return ViewerResult::notStarted;
  (void)kernel::kdbClose();
  session.started = false;
  return ViewerResult::ok;
}

ViewerResult runSession(std::int16_t first) {
  session.sessionFirstPages.push_back(first);
  return static_cast<ViewerResult>(session.onRunSession ? session.onRunSession(first) : 0);
}

ViewerResult commandLoop(std::int16_t) {
  return ViewerResult::ok;
}

std::int16_t showPage(std::int16_t page) {
  session.shownPages.push_back(page);
  session.shownLines = test::currentPageLines();
  return session.onShowPage ? session.onShowPage(page) : cmdBacktrack;
}

int popUpEntry() {
  return 0;
}

config::ViewerSettings& viewerSettings() {
  return session.settings;
}
std::uint8_t& viewerFlags() {
  return session.viewerFlags;
}
std::uint8_t& runFlags() {
  return session.runFlags;
}
char* keywordBuffer() {
  return session.keyword;
}
kernel::DatabaseInfo& currentDatabase() {
  return session.database;
}
kernel::PageInfo& currentPage() {
  return session.page;
}
bool viewerReady() {
  return session.started;
}

void setPopUpSettings(const config::ViewerSettings*) {}
void setWordCapture(WordCapture) {}

// The main line's word capture waits between the characters it takes.
int delayMs(int) {
  return 0;
}

void copyCurrentPage() {
  // On failure the previous copy stays as it was.
  if (kernel::kdbGetPageInfo(&session.page) != kernel::KdbResult::ok) return;
  // The name moves into the session's own buffer and the pointer is turned to it, so the copy does
  // not depend on the kernel's storage. At most 63 characters are written; the last byte keeps its
  // initial zero and ends a longer name.
  std::strncpy(session.pageName, session.page.name != nullptr ? session.page.name : "",
               sizeof session.pageName - 1);
  session.page.name = session.pageName;
}

void computeLayout() {}

void setColours(const ui::ColorScheme&, bool redraw) {
  if (redraw) ++session.redraws;
}

int windowTextHeight() {
  return session.textHeight;
}

}  // namespace mirvo::viewer
