/*
 * Carries the reader's place from one session to the next. lastPlaceSave writes the database path
 * and a "page,scroll,name" value to the configuration; at a later start lastPlaceChooseDatabase
 * picks the remembered file, and lastPlaceFirstPage, which needs that database open, checks the
 * page and goes back to it. A check that fails falls back to the normal start.
 */
#include "startup/last_place.h"

#include <cstring>

#include "config/config_file.h"
#include "context/session_context.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "navigation/backtrack.h"
#include "navigation/bookmarks.h"
#include "navigation/file_list.h"
#include "ui/strings.h"
#include "vocabulary/commands.h"

namespace mirvo::startup {

bool lastPlaceChooseDatabase(bool applies, config::ViewerSettings& settings, char* startName,
                             int startNameSize) {
  const config::ConfigState& config = config::configState();
  if (!applies || !config.rememberPlace || config.lastFile[0] == '\0') return false;
  std::uint16_t size = 0;
  // Both tests come before the copies, so a file that is gone or is no database leaves the
  // caller's names untouched.
  if (!dos::dosFileExists(config.lastFile) ||
      kernel::kdbProbe(config.lastFile, &size, nullptr) != kernel::KdbResult::ok) {
    return false;
  }
  ui::strCopyMax(settings.databaseName, config.lastFile, config::kPathFieldSize - 1);
  ui::strCopyMax(startName, config.lastFile, startNameSize - 1);
  return true;
}

std::int16_t lastPlaceFirstPage(bool chosen, std::int16_t title) {
  const config::ConfigState& config = config::configState();
  const context::SessionContext& session = context::session();
  if (!chosen) return title;
  std::uint16_t page = 0;
  std::uint16_t scrollTop = 0;
  const char* name = nullptr;
  // Page and scroll position are narrowed to signed 16 bits below, hence the 7FFFh limits.
  if (!navigation::parseBookmarkValue(config.lastPage, &page, &scrollTop, &name) ||
      page >= session.currentDatabase.pageCount || page > 0x7FFF || scrollTop > 0x7FFF) {
    return title;
  }
  // The same number may now be another page: the name must still match.
  kernel::PageInfo info;
  if (kernel::kdbLoadPage(page) != kernel::KdbResult::ok ||
      kernel::kdbGetPageInfo(&info) != kernel::KdbResult::ok || info.name == nullptr ||
      ui::strCompare(info.name, name) != 0) {
    return title;
  }
  // The place is pushed as a backtrack entry because a plain page number could not carry the
  // scroll position; the command returned next takes the place of that number.
  navigation::backtrackPush(static_cast<std::int16_t>(page), context::kNoLink,
                            static_cast<std::int16_t>(scrollTop), navigation::kTransitionPlain,
                            nullptr);
  return cmdBacktrack;
}

bool lastPlaceSave() {
  const context::SessionContext& session = context::session();
  const kernel::DatabaseInfo& database = session.currentDatabase;
  const kernel::PageInfo& page = session.currentPage;
  // A page without a name cannot be remembered, since the restore compares names.
  if (!config::configState().rememberPlace || database.path == nullptr ||
      database.version == navigation::kKindText || page.pageNumber < 0 || page.name == nullptr) {
    return false;
  }
  const std::int16_t scrollTop = context::pageWindow().scrollTop;
  char value[config::kLastPageSize];
  char* p = value;
  p += ui::numToDec(p, static_cast<std::uint16_t>(page.pageNumber));
  *p++ = ',';
  // A negative position is stored as 0; cast directly, -1 would become 65535, which the restore
  // rejects.
  p += ui::numToDec(p, static_cast<std::uint16_t>(scrollTop < 0 ? 0 : scrollTop));
  *p++ = ',';
  // The name gets the room left after the two numbers, less one byte for the terminator.
  ui::strCopyMax(p, page.name, static_cast<int>(value + sizeof value - p) - 1);
  // The next start may be in another directory.
  char path[config::kPathFieldSize];
  if (!dos::dosTrueName(database.path, path, sizeof path)) {
    ui::strCopyMax(path, database.path, config::kPathFieldSize - 1);
  }
  return config::writeLastPlace(path, value);
}

}  // namespace mirvo::startup
