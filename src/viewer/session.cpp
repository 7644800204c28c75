// The viewer session: starting and stopping over a database, the session
// from its first page, the command loop over page numbers and command codes,
// showing one page (title pages, note pages, ordinary pages). The resident
// copy's pop-up entry is in pop_up_entry.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/viewer_settings.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "kernel/near_heap.h"
#include "navigation/backtrack.h"
#include "navigation/file_list.h"
#include "navigation/history.h"
#include "navigation/lookup.h"
#include "output/command_pages.h"
#include "output/output_reset.h"
#include "platform/devices/video.h"
#include "platform/machine/pc.h"
#include "resident/critical_error.h"
#include "resident/startup_code.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/ui_settings.h"
#include "ui/windows.h"
#include "viewer/command_table.h"
#include "viewer/page_keys.h"
#include "viewer/page_layout.h"
#include "viewer/page_mouse.h"
#include "viewer/picture_pages.h"
#include "viewer/setup_commands.h"
#include "viewer/viewer_internal.h"
#include "vocabulary/commands.h"

namespace mirvo::viewer {

namespace {

using kernel::KdbResult;

// Session state shared with other viewer code through viewerState(). stopViewer leaves it alone,
// so sessionFirstPage is still there when a later runSession(0) asks for it; viewerReset puts
// everything back to its defaults.
ViewerState state;

// startViewer turns down a window below this height: 7 rows fail, 8 pass.
constexpr int kMinimumWindowRows = 8;
// Columns that a note's text leaves free: on an 80-column screen its lines are at most 73
// characters wide.
constexpr int kNoteMargin = 7;
constexpr std::uint64_t kInstallTitleMs = 1500;
constexpr const char* kPressAnyKey = " Press any key to continue... ";
constexpr const char* kNotAvailable = "Not available yet.";

int code(KdbResult result) {
  return static_cast<int>(result);
}

// Maps a page number through the redirect table and loads it.
ViewerResult loadPage(std::int16_t page) {
  // Preset to the page itself because the redirect's result is ignored: if the call writes
  // nothing, the number is used unchanged.
  std::int16_t target = page;
  (void)kernel::kdbRedirect(page, &target);
  // Must come before the cast below, which would turn -1 into page 65535.
  if (target < 0) return ViewerResult::notFound;
  return viewerResult(kernel::kdbLoadPage(static_cast<std::uint16_t>(target)));
}

// Stricter than loadPage: the redirect itself has to succeed as well as give a target of 0 or
// more. Loads nothing, so the current page stays.
bool mapped(std::int16_t page) {
  std::int16_t target = page;
  return kernel::kdbRedirect(page, &target) == KdbResult::ok && target >= 0;
}

// Runs at every start and again at every session. The option flags and colours are handed over by
// address, so the toolkit works on the session's own settings and these must stay where they are.
void bindToolkit() {
  installViewerServices();
  ui::uiSetMenuRefreshHook(refreshMenuStates);
  ui::uiBindOptions(&context::session().settings.optionFlags);
  ui::uiBindScheme(&context::session().settings.colors);
  ui::uiSetShortNameHook(drawShortName);
  ui::uiSetSettingLookup([](char* value, const char* name, std::uint16_t size) {
    return code(kernel::kdbGetDatabaseSetting(value, name, size));
  });
}

// Call after ui::vidDetect(), so that the size is the present one. Count and size are stored
// together: followScreenResize notices a change by the count and judges the old window by the
// size.
void rememberScreenSize() {
  state.resizeSeen = platform::videoResizeCount(platform::pc());
  state.screenRows = ui::vidRows();
  state.screenColumns = ui::vidColumns();
}

// A window larger than the screen counts as full too. Callers put the covered screen back only
// when this is false, as a full window leaves nothing around it to show.
bool windowFillsScreen() {
  const config::ViewerSettings& s = context::session().settings;
  return s.windowTop == 0 && s.windowLeft == 0 && s.windowRows >= ui::vidRows() &&
         s.windowColumns >= ui::vidColumns();
}

// The full-screen text title page, then a key (or, when installing, a
// moment) before the session goes on.
void showTitlePage() {
  const int rows = ui::vidRows();
  const int columns = ui::vidColumns();
  // Lines beyond the last screen row are not shown. With 20 lines on 25 rows the page starts at
  // row 2, (25 - 20) / 2 rounded down.
  const int height = std::min<int>(context::session().currentPage.lineCount, rows);
  const int top = (rows - height) / 2;
  LayoutState& l = layout();
  ui::vidSetClip(
      ui::Rect{0, 0, static_cast<std::uint8_t>(columns - 1), static_cast<std::uint8_t>(rows - 1)});
  ui::vidClearScreen(context::session().settings.colors[ui::kColorPageText]);
  kernel::KdbCell cells[kLineCells];
  for (int i = 0; i < height; ++i) {
    // Set afresh for each line, since the call below gets its address and may change it. One cell
    // of the buffer is kept out of the limit.
    std::uint16_t count = static_cast<std::uint16_t>(std::min(columns, kLineCells - 1));
    if (kernel::kdbGetLineCells(static_cast<std::uint16_t>(i), &count, cells,
                                l.spanAttributes.data(), kSpanAttributeCount) != KdbResult::ok) {
      break;
    }
    ui::vidPutCells(cells, top + i, 0, std::min<int>(count, columns));
  }
  if ((context::session().runFlags & config::kRunInstall) != 0) {
    (void)delayMs(kInstallTitleMs);
    // Takes out a key pressed during the delay, so that it does not reach whatever reads the
    // keyboard next.
    if (ui::kbdPeek() != 0) (void)ui::kbdRead();
  } else {
    const int length = static_cast<int>(std::strlen(kPressAnyKey));
    // Overwrites the page's own text when the page is as tall as the screen. The prompt has 30
    // characters, so on 80 columns it starts at column 25; the lower bound of 0 serves screens
    // narrower than the prompt.
    ui::vidPutString(kPressAnyKey, rows - 1, std::max(0, (columns - length) / 2),
                     context::session().settings.colors[ui::kColorLink]);
    (void)ui::kbdWaitKeyOrClick();
  }
  // Lays the window out again, because the clip was opened to the whole screen above.
  computeLayout();
}

// The note page in a small window over the page that led to it.
void showNoteWindow() {
  const navigation::BacktrackEntry& entry = navigation::backtrackCurrent();
  const int rows = ui::vidRows();
  const int columns = ui::vidColumns();
  // Where the note is placed from when the entry has no highlighted rectangle: near the top, half
  // way across.
  int referenceRow = 3;
  int referenceColumn = columns / 2;
  if (entry.highlightRect != ui::Rect{}) {
    const ui::Rect& r = entry.highlightRect;
    ui::vidSetAttrs(r.top + 1, r.left, r.right - r.left,
                    context::session().settings.colors[ui::kColorDialog]);
    referenceRow = r.top;
    referenceColumn = r.left;
  }
  // Stays at 1 or more even on a screen no wider than the margin.
  const int widest = std::max(1, columns - kNoteMargin);
  const bool titled = (context::session().currentPage.pageFlags & kPageNoNoteTitle) == 0;
  // A note taller than the screen shows as many lines as fit.
  const int lines = std::min<int>(context::session().currentPage.lineCount, std::max(1, rows - 2));
  int width = 0;
  char text[kLineCells];
  // First of two passes over the same lines: the box needs its width before it opens, so this one
  // measures and the later one writes.
  for (int i = 0; i < lines; ++i) {
    if (kernel::kdbGetLine(static_cast<std::uint16_t>(i), sizeof text, text) != KdbResult::ok)
      break;
    width = std::max(width, std::min(static_cast<int>(std::strlen(text)), widest));
  }
  if (titled)
    width = std::max(width, static_cast<int>(std::strlen(context::session().pageName)) + 4);
  width = std::min(width, widest);
  int column = referenceColumn;
  // Moves a box left that would run off the right edge. With 80 columns, width 30 and reference
  // column 60, 30 + 60 + 8 is 98, so the box goes to column 80 - 30 - 8 = 42.
  if (width + column + 8 >= columns) column = std::max(0, columns - width - 8);
  // Tries above the reference first, then below, then the top row. Five lines for row 12 open at
  // row 5; for row 3 the result is -4, so they open at row 5, below it. Twenty lines for row 12 on
  // 25 rows fit neither way and open at row 0, over the reference.
  int top = referenceRow - (lines + 2);
  if (top < 0) top = referenceRow + 2;
  if (top + lines + 2 > rows) top = 0;
  ui::msgOpenAt(titled ? context::session().pageName : "", width, lines, column, top);
  for (int i = 0; i < lines; ++i) {
    if (kernel::kdbGetLine(static_cast<std::uint16_t>(i), sizeof text, text) != KdbResult::ok)
      break;
    // Cuts the line at the same limit the measuring pass used, so no text is wider than the box.
    text[widest] = '\0';
    ui::dlgText(text, i + 1, 2);
  }
  (void)ui::kbdWaitKeyOrClick();
  ui::msgClose();
}

}  // namespace

void showInternalErrorBox(const char* message) {
  // The box takes a heap block for what it covers; with the heap full that
  // allocation reports again, so only the first report is shown.
  if (state.showingInternalError) return;
  state.showingInternalError = true;
  constexpr std::uint8_t kErrorAttribute = 0x70;
  ui::ColorScheme& colours = context::session().settings.colors;
  const std::uint8_t saved = colours[ui::kColorDialog];
  // Borrows the scheme's dialog colour for the box. The old value goes back only after the box is
  // closed, so later dialogs look as before.
  colours[ui::kColorDialog] = kErrorAttribute;
  ui::msgOpen(kernel::kInternalErrorTitle, 60, 6, ui::kMsgNoButtons);
  ui::msgLine(message, 2, 1);
  ui::msgLine("-", 3, 0);
  ui::msgLine(kernel::kInternalErrorPrompt, 4, 1);
  (void)ui::kbdWaitKeyOrClick();
  ui::msgClose();
  colours[ui::kColorDialog] = saved;
  // Cleared last, so that an error reported while the box closes is still suppressed.
  state.showingInternalError = false;
}

ViewerState& viewerState() {
  return state;
}

// Fills the table through which code outside the viewer calls back into it. A new service needs
// its line here, or it keeps the table's default.
void installViewerServices() {
  context::ViewerServices services;
  services.window = &layout();
  services.computeLayout = computeLayout;
  services.setColours = setColours;
  services.showPage = showPage;
  services.pageInteraction = pageInteraction;
  services.drawFrame = drawFrame;
  services.drawPage = drawPage;
  services.drawScrollBar = drawScrollBar;
  services.delayMs = delayMs;
  services.linkVisible = linkVisible;
  services.linkRect = linkRect;
  context::installViewerServices(services);
}

// Also drops the pop-up settings and the word capture, which are kept in the state, so both have
// to be set again before the next pop-up. The assignment is in place: references from
// viewerState() stay valid.
void viewerReset() {
  state = ViewerState{};
  layoutReset();
  pageKeys() = PageKeysState{};
  pageMouse() = PageMouseState{};
  output::outputReset();
}

void showNotAvailable() {
  constexpr int kWidth = 30;
  ui::msgOpen("", kWidth, 4, ui::kMsgOk);
  ui::msgLine(kNotAvailable, 1, 1);
  // Other keys and events are ignored; the box stays until Enter or Esc.
  for (;;) {
    const int key = ui::dlgWaitEvent();
    if (key == kKeyEnter || key == kKeyEsc) break;
  }
  ui::msgClose();
}

bool followScreenResize() {
  const std::uint32_t count = platform::videoResizeCount(platform::pc());
  if (count == state.resizeSeen) return false;
  // Has to be worked out before rememberScreenSize() overwrites the old size. A full 80 by 25
  // window then grows with a 132 by 50 screen instead of staying a small one in its corner.
  const bool wasFull = context::session().settings.windowTop == 0 &&
                       context::session().settings.windowLeft == 0 &&
                       context::session().settings.windowRows >= state.screenRows &&
                       context::session().settings.windowColumns >= state.screenColumns;
  ui::vidDetect();
  rememberScreenSize();
  config::ViewerSettings& s = context::session().settings;
  // The settings hold window sizes in bytes, hence the limit of 255.
  const int rows = std::min<int>(ui::vidRows(), 255);
  const int columns = std::min<int>(ui::vidColumns(), 255);
  if (wasFull) {
    s.windowTop = 0;
    s.windowLeft = 0;
    s.windowRows = static_cast<std::uint8_t>(rows);
    s.windowColumns = static_cast<std::uint8_t>(columns);
  } else {
    // A smaller window stays where it was as far as the new screen allows.
    if (s.windowTop + s.windowRows > rows) s.windowTop = 0;
    // The position gives way before the size: a window of 12 rows at row 10 on a screen cut to 20
    // rows moves to row 0 and keeps its 12 rows. It shrinks only if it is taller than the screen.
    if (s.windowRows > rows) s.windowRows = static_cast<std::uint8_t>(rows);
    if (s.windowLeft + s.windowColumns > columns) s.windowLeft = 0;
    if (s.windowColumns > columns) s.windowColumns = static_cast<std::uint8_t>(columns);
    ui::vidClearScreen(0x07);
  }
  // Carried over drawFrame() and set again before computeLayout(), so the reader stays at the same
  // place in the page.
  const std::int16_t top = layout().scrollTop;
  drawFrame();
  layout().scrollTop = top;
  computeLayout();  // cuts the scroll position to the new height
  drawPage();
  return true;
}

ViewerResult startViewer(const config::ViewerSettings& settings) {
  if (context::session().ready) return ViewerResult::alreadyStarted;
  context::session().settings = settings;
  state.mousePresent = (settings.optionFlags & config::kOptMouseIgnore) == 0;
  ui::mouSetOn(state.mousePresent);
  ui::vidSetSnow(settings.optionFlags & config::kOptCgaSnow);
  ui::vidDetect();
  rememberScreenSize();
  // Toolkit and colours are set up before the database checks that can fail, because popUpEntry
  // shows an error box after a failed start.
  bindToolkit();
  (void)kernel::setInternalErrorReporter(showInternalErrorBox);
  setColours(context::session().settings.colors, false);
  if (context::session().settings.databaseName[0] == '\0') return ViewerResult::noDatabaseName;
  std::uint16_t need = 0;
  const KdbResult probe =
      kernel::kdbProbe(context::session().settings.databaseName, &need, nullptr);
  if (probe != KdbResult::ok) return viewerResult(probe);
  // The probe tells the buffer size the database needs, so one that is too large is refused before
  // it is opened: a need of 20000 bytes with a buffer of 16384 ends here.
  if (context::session().settings.bufferSize < need) return ViewerResult::noMemory;
  const int opened = navigation::openDatabase(context::session().settings.databaseName);
  // openDatabase answers with a plain number that is passed on as a ViewerResult; 0 is success.
  if (opened != 0) return static_cast<ViewerResult>(opened);
  context::session().currentPage = kernel::PageInfo{};
  context::session().pageName[0] = '\0';
  // Must follow the reset of currentPage, which clears this pointer; the name lives in the
  // session's own buffer.
  context::session().currentPage.name = context::session().pageName;
  computeLayout();
  if (context::session().settings.windowRows < kMinimumWindowRows)
    return ViewerResult::windowTooShort;
  // Loading the home page proves that the database can be shown; ready is set only after that.
  const ViewerResult home = loadPage(pgHome);
  if (home != ViewerResult::ok) return home;
  context::session().ready = true;
  return ViewerResult::ok;
}

ViewerResult stopViewer() {
  if (!context::session().ready) return ViewerResult::notStarted;
  (void)kernel::kdbClose();
  context::session().ready = false;
  return ViewerResult::ok;
}

ViewerResult runSession(std::int16_t first) {
  if (!context::session().ready) return ViewerResult::notStarted;
  // Critical errors become the "Retry or Cancel" box for the session's life.
  struct CriticalErrorBox {
    CriticalErrorBox() { resident::installCritErrorHandler(); }
    // Being a destructor, this runs on every return below, early failures included.
    ~CriticalErrorBox() { resident::removeCritErrorHandler(); }
  } criticalErrorBox;
  bindToolkit();
  computeLayout();
  if (state.mousePresent) {
    ui::mouSetPosition(context::session().settings.windowLeft + 1,
                       context::session().settings.windowTop);
    ui::mouShow();
  }
  // These tests build on one another: 0 becomes the last session's first page, and a backtrack
  // code coming out of this step or the lookup is still resolved by the third test.
  if (first == 0) first = state.sessionFirstPage;
  if (first == cmdTopicSearch) first = navigation::startupLookup();
  if (first == cmdBacktrack) {
    navigation::backtrackPop();
    first = navigation::backtrackCurrent().pageNumber;
    context::session().viewerFlags |= config::kViewerBacktracking;
  }
  // A database without title pages starts at its home page.
  if ((first == pgTitleColor || first == pgTitleMono) && !mapped(first)) first = pgHome;
  // Command codes skip the page loading below and leave sessionFirstPage as it was.
  if (isCommandCode(first)) return commandLoop(first);
  const ViewerResult loaded = loadPage(first);
  if (loaded != ViewerResult::ok) return loaded;
  context::copyCurrentPage();
  if ((context::session().currentPage.pageFlags & kPageTitle) != 0) {
    if ((context::session().currentPage.pageFlags & kPagePicture) != 0) {
      std::uint32_t& flags = context::session().currentPage.pageFlags;
      flags = (flags | kPageNoNoteTitle) & ~kPagePictureOption;
      // In this title display the bit depends on installation alone, since the page's own setting
      // was cleared just before.
      if ((context::session().runFlags & config::kRunInstall) != 0) flags |= kPagePictureOption;
      (void)showPicturePage(context::session().currentPage.pageNumber, true);
      navigation::backtrackPop();
      if (ui::kbdPeek() != 0) (void)ui::kbdRead();
    } else {
      showTitlePage();
    }
    if ((context::session().runFlags & config::kRunInstall) != 0) return ViewerResult::ok;
    computeLayout();
    if (!windowFillsScreen()) ui::winRestoreScreen(0);
    drawFrame();
    const ViewerResult home = loadPage(pgHome);
    if (home != ViewerResult::ok) return home;
    context::copyCurrentPage();
  }
  // Set after a title page has given way to the home page, so runSession(0) does not show the
  // title again.
  state.sessionFirstPage = context::session().currentPage.pageNumber;
  std::int16_t firstCode = context::session().currentPage.pageNumber;
  // A note needs a page beneath it and a session's start has none, so the loop begins by
  // backtracking instead.
  if ((context::session().currentPage.pageFlags & kPageNote) != 0) firstCode = cmdBacktrack;
  computeLayout();
  setColours(context::session().settings.colors,
             (context::session().currentPage.pageFlags & kPagePicture) == 0);
  return commandLoop(firstCode);
}

// One value carries both page numbers and command codes. Each turn trades it for the next: a
// command or a shown page answers with what follows, until an exit code or a file error ends the
// loop.
ViewerResult commandLoop(std::int16_t value) {
  computeLayout();
  for (;;) {
    if (value == cmdExit || value == cmdExitKeepScreen) {
      if (value == cmdExitKeepScreen) {
        context::session().runFlags |= config::kRunKeepScreen;
      } else {
        // Cleared explicitly, so an earlier exit that kept the screen does not affect this one.
        context::session().runFlags &= static_cast<std::uint8_t>(~config::kRunKeepScreen);
      }
      return ViewerResult::ok;
    }
    if (value == cmdBacktrack) {
      navigation::backtrackPop();
      value = navigation::backtrackCurrent().pageNumber;
      // Tells showPage to go back to the saved scroll position instead of the top of the page.
      context::session().viewerFlags |= config::kViewerBacktracking;
      continue;
    }
    if (isCommandCode(value)) {
      value = runCommand(value);
      continue;
    }
    if (loadPage(value) != ViewerResult::ok) {
      ui::beepIfAllowed();
      // A page that will not load costs a beep and leads home; the session ends only if the home
      // page fails too.
      if (loadPage(pgHome) != ViewerResult::ok) return ViewerResult::fileError;
    }
    kernel::PageInfo info;
    // The number comes from the loaded page, not from value, which a redirect or the fall back to
    // the home page may have made out of date.
    if (kernel::kdbGetPageInfo(&info) != KdbResult::ok) return ViewerResult::fileError;
    value = showPage(info.pageNumber);
  }
}

std::int16_t showPage(std::int16_t page) {
  context::copyCurrentPage();
  context::session().currentPage.pageNumber = page;
  computeLayout();
  const std::uint32_t flags = context::session().currentPage.pageFlags;
  // Command pages leave here and notes just below, both before the visit is recorded, so neither
  // enters the visited pages.
  if ((flags & kPageCommand) != 0) return output::runCommandPage();
  if ((flags & kPageNote) != 0) {
    showNoteWindow();
    navigation::backtrackPop();
    context::session().viewerFlags |= config::kViewerBacktracking;
    navigation::backtrackCurrent().transition = navigation::kTransitionNone;
    // Sends commandLoop to the page to return to, which is loaded and drawn anew.
    return navigation::backtrackCurrent().pageNumber;
  }
  if (page != cmdHistoryList) navigation::recordVisitedPage(page, context::session().pageName);
  if ((flags & kPagePicture) != 0 || context::session().currentPage.pictureCount > 0) {
    const std::int16_t next = showPicturePage(page, false);
    if (!windowFillsScreen()) ui::winRestoreScreen(0);
    computeLayout();
    drawFrame();
    return next;
  }
  if (!frameShowsCurrentDatabase()) {
    // A lookup may leave another database current (the last one it tried).
    if (!windowFillsScreen()) ui::winRestoreScreen(0);
    setColours(context::session().settings.colors, true);
  }
  LayoutState& l = layout();
  l.scrollTop = 0;
  if ((context::session().viewerFlags & config::kViewerBacktracking) != 0) {
    // The saved position may no longer fit, for instance in a taller window: 40 saved with a
    // maximum of 25 gives 25.
    l.scrollTop =
        std::clamp<std::int16_t>(navigation::backtrackCurrent().scrollTop, 0, l.maxScrollTop);
  }
  // The pointer is off while the page is drawn, so that it does not disturb the cells under it.
  ui::mouHide();
  openingTransition();
  drawPage();
  ui::mouShow();
  return pageInteraction(page);
}

}  // namespace mirvo::viewer
