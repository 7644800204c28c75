/*
 * Keeps one shared fake whose callbacks record what they are asked and answer from the test's
 * script, while databases and pages go through the real navigation and kernel code. Installing it
 * resets navigation and hooks the page services into the context; the entry table offers start,
 * stop and session to the main line. Tests call installFakeViewer first and set their scripts
 * afterwards, because installing replaces the whole fake.
 */
#include "support/fake_viewer.h"

#include "navigation/file_list.h"
#include "navigation/navigation_reset.h"
#include "vocabulary/commands.h"

namespace mirvo::test {

namespace {

FakeViewer fake;

// The lines come from the kernel's current page, not from the argument, so the caller must have
// loaded that page. Recording precedes the script, which can therefore inspect it.
std::int16_t showPage(std::int16_t page) {
  fake.shownPages.push_back(page);
  fake.shownLines = currentPageLines();
  return fake.onShowPage ? fake.onShowPage(page) : cmdBacktrack;
}

void setColours(const ui::ColorScheme&, bool redraw) {
  if (redraw) ++fake.redraws;
}

// Settings are stored before the checks, so a failed start still leaves them in the session. The
// fake counts as started only after every step succeeded.
viewer::ViewerResult startViewer(const config::ViewerSettings& settings) {
  using viewer::ViewerResult;
  if (fake.started) return ViewerResult::alreadyStarted;
  context::session().settings = settings;
  if (settings.databaseName[0] == '\0') return ViewerResult::noDatabaseName;
  std::uint16_t size = 0;
  const kernel::KdbResult probed = kernel::kdbProbe(settings.databaseName, &size, nullptr);
  if (probed != kernel::KdbResult::ok) return viewer::viewerResult(probed);
  if (settings.bufferSize < size) return ViewerResult::noMemory;
  const int opened = navigation::openDatabase(settings.databaseName);
  if (opened != 0) return static_cast<ViewerResult>(opened);
  std::int16_t home = pgHome;
  (void)kernel::kdbRedirect(pgHome, &home);
  // Must precede the cast below, which would turn -1 into page 65535.
  if (home < 0) return ViewerResult::notFound;
  const kernel::KdbResult loaded = kernel::kdbLoadPage(static_cast<std::uint16_t>(home));
  if (loaded != kernel::KdbResult::ok) return viewer::viewerResult(loaded);
  context::copyCurrentPage();
  fake.started = true;
  return ViewerResult::ok;
}

viewer::ViewerResult stopViewer() {
  if (!fake.started) return viewer::ViewerResult::notStarted;
  (void)kernel::kdbClose();
  fake.started = false;
  return viewer::ViewerResult::ok;
}

viewer::ViewerResult runSession(std::int16_t first) {
  fake.sessionFirstPages.push_back(first);
  return static_cast<viewer::ViewerResult>(fake.onRunSession ? fake.onRunSession(first) : 0);
}

int popUpEntry() {
  return 0;
}

}  // namespace

FakeViewer& fakeViewer() {
  return fake;
}

void installFakeViewer() {
  navigation::navigationReset();
  // Assigned in place, so references from fakeViewer() stay valid.
  fake = FakeViewer{};
  fake.window.textHeight = 21;
  context::ViewerServices services;
  services.window = &fake.window;
  services.setColours = setColours;
  services.showPage = showPage;
  context::installViewerServices(services);
}

startup::ViewerEntry fakeViewerEntry() {
  return startup::ViewerEntry{startViewer,
                              stopViewer,
                              runSession,
                              popUpEntry,
                              [](const config::ViewerSettings*) {},
                              [](viewer::WordCapture) {}};
}

// Returns an empty list without page information, and the lines read so far if one fails.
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
