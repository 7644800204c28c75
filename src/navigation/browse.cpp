// Browsing the current database in page-number order, over the pages that
// are not read on their own (notes, command pages, title pages).
#include "context/session_context.h"
#include "kernel/kdb.h"
#include "navigation/history.h"
#include "ui/screen.h"
#include "vocabulary/commands.h"

namespace mirvo::navigation {

namespace {

constexpr std::uint32_t kSkippedPages = kPageNote | kPageCommand | kPageTitle;

// Walks from the current page by `step` (+1 or -1) to the next page that is
// read on its own; at the end of the database, beeps and stays.
std::int16_t browse(int step) {
  const std::int16_t start = context::session().currentPage.pageNumber;
  if (start < 0 && start >= cmdCopyText) {
    ui::beepIfAllowed();
    return start;
  }
  int page = start;
  for (;;) {
    page += step;
    const bool loaded =
        page >= 0 && page <= 0x7FFF &&
        kernel::kdbLoadPage(static_cast<std::uint16_t>(page)) == kernel::KdbResult::ok;
    if (!loaded) {
      ui::beepIfAllowed();
      if (start >= 0) (void)kernel::kdbLoadPage(static_cast<std::uint16_t>(start));
      context::copyCurrentPage();
      return start;
    }
    context::copyCurrentPage();
    if ((context::session().currentPage.pageFlags & kSkippedPages) == 0) {
      return static_cast<std::int16_t>(page);
    }
  }
}

}  // namespace

std::int16_t browseNext() {
  return browse(+1);
}

std::int16_t browsePrev() {
  return browse(-1);
}

}  // namespace mirvo::navigation
