// Topic lookup: finding the page of a name through a database's index page,
// the page that the special page -7 is redirected to, whose links are the
// topic names and whose link targets the topic pages. A name finds the first
// index link (in table order) whose text starts with it, ignoring case. When
// the current database has no such topic, every other database of the file
// list is tried in turn.
//
// Every failure is the result pgNotFound (-13); a lookup itself shows
// nothing. Lookups change the kernel's current page (the index page is
// loaded), and a lookup in other databases leaves the database where the
// name was found current, or, when nothing was found, the one tried last.
//
// How the viewer uses this (each returns the command loop's next value):
//   - cmdTopicSearch in the command table: topicSearch();
//   - cmdLookupLinkText in the command table: lookupLinkText();
//   - a session whose first value is cmdTopicSearch (a keyword on the
//     command line, the pop-up's lookups): the session's first page becomes
//     startupLookup(), which looks keywordBuffer() up directly, with the
//     found link highlighted; the session then loads and shows that value as
//     its first page (pgNotFound included, which fails with 7 when the
//     database does not map it).
#pragma once

#include <cstdint>

#include "ui/dialogs.h"

namespace mirvo::navigation {

inline constexpr int kTopicFieldLength = 19;  // the dialog edits this much of the keyword

// The target of the topic in the current database's index. With `highlight`
// the index page is pushed on the backtrack stack with the found link, its
// line as scroll top, the zoom transition and the link's rectangle widened by
// one cell on every side, so that Esc from the topic comes back to it.
std::int16_t lookupInIndex(const char* name, bool highlight);
// lookupInIndex in every other database of the file list (skipping text
// files and databases too large for the page buffer), in list order.
std::int16_t lookupEverywhere(const char* name, bool highlight);
// The "Search All Databases" dialog with the live list of the topics that
// match what is typed (navigation/topic_filter.h): a topic chosen from the
// list is opened in its database; with the list empty, the lookup here and,
// failing that, everywhere else; cmdBacktrack when the dialog is cancelled.
// When nothing is found the starting database is current again.
std::int16_t topicSearch();
// The target of index link `link`, named `name`, of file-list entry
// `database` (a database is switched to as lookupEverywhere does, with the
// home page pushed first so that Esc comes back): pgNotFound when that
// database or link cannot be had, and the starting database is current
// again. An index that changed since is searched for the name instead.
std::int16_t openTopic(int database, const char* name, std::int16_t link);
// The text of the link just followed (the current backtrack entry's link)
// looked up in the other databases; cmdBacktrack when the text cannot be had.
std::int16_t lookupLinkText();
// keywordBuffer() looked up as a session's first page.
std::int16_t startupLookup();

// The dialog of the topic search and of the text search: `title`, the
// buttons " [Enter=Search] " and " [Esc=Cancel] ", and one input line at
// row 2, column 2 after `prompt`, with room for 19 characters, starting from
// the text in `field` (which holds 21 bytes). False when it was cancelled
// (Esc or a click on " [Esc=Cancel] ", which the editor reports as an empty
// field) or left empty, where there is nothing to look for.
//
// With `listRows` (at most kTextListRowsMaximum) the box is taller by that
// many rows and two more: row 3 free for a heading, the list's rows from
// kTextListTop on, each a hot area whose click gives kTextListRowCode plus
// its row (from 0), then a blank row above the buttons. `watch` follows the
// field as it is edited (ui/dialogs.h); whoever gives it draws the list.
inline constexpr int kTextListTop = 4;
inline constexpr int kTextListRowsMaximum = 16;
inline constexpr int kTextListRowCode = 0x1000;
bool askForText(const char* title, const char* prompt, char* field, int listRows = 0,
                const ui::EditWatch* watch = nullptr);

}  // namespace mirvo::navigation
