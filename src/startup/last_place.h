// Remembering where the reader was: with manRememberPlace=1 in "Viewer
// Global", a start that names no database and no keyword (and neither goes
// resident nor is quiet) opens the database the last session ended in, at the page and
// scroll position it ended at. The place is written to the configuration
// file at the end of every session that shows a page of a database
// (manLastFile, and manLastPage as "page,scroll,name" like a bookmark).
//
// A place that no longer fits is passed over without a word: a file that
// is gone or no database starts as if nothing were remembered, and a page
// that is gone or has another name now starts at the title page.
//
// Needs the configuration (config_file.h), the kernel, navigation's
// backtrack stack and the session's context; keeps no state of its own.
#pragma once

#include <cstdint>

#include "config/viewer_settings.h"

namespace mirvo::startup {

// Before the start database is chosen: when the place applies (`applies`:
// no database named, no keyword, no install, not quiet) and the last file is still a
// database, it becomes the start database (`settings.databaseName`, and
// `startName` of `startNameSize` bytes). True when it did.
bool lastPlaceChooseDatabase(bool applies, config::ViewerSettings& settings, char* startName,
                             int startNameSize);

// With the viewer started: the session's first value. When the last
// database was `chosen` above and its last page is still there under its
// name, that page's entry (no link, its scroll position) is pushed on the
// backtrack stack and the answer is cmdBacktrack, which shows it; else
// `title`.
std::int16_t lastPlaceFirstPage(bool chosen, std::int16_t title);

// After a session: writes the current database, page and scroll position
// when the option is on and a page of a database shows (not a text file or
// a generated list). False when it wrote nothing or the write failed.
bool lastPlaceSave();

}  // namespace mirvo::startup
