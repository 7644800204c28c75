// Text search: finds a piece of text (at most 19 characters, without regard
// to the case of A-Z) in the decoded lines of the current database's pages,
// in page-number order, and shows the page where it occurs, scrolled to the
// line above it, with the text flashed and marked and the link on that row
// selected. Find again goes on from the line after the last match, so a
// second match on the same line is skipped; a text cannot span two lines.
// Note, picture and title pages are skipped. While the plain-text page (-24)
// is current the search covers only that page. A text that starts with "/"
// is a regular expression (navigation/search_pattern.h); one that does not
// compile says why in a box and searches nothing.
//
// Once a search has found its text, every other match on the rows that page
// shows is marked as well, in the quieter colour of config::otherMatchColour,
// for as long as that search stands: whenever the page is drawn (scrolled,
// come back to) until a new search starts or one fails.
//
// The text and the resume point live for the whole program. A search that
// finds nothing, or that the user cancels with Esc or Enter between pages,
// says so in a box, resets the resume point and disables "Find Again".
//
// How the viewer uses this (each returns the command loop's next value):
//   - cmdFindText in the command table: findTextCommand() (the "Find Text"
//     dialog, then the search);
//   - cmdFindAgain in the command table: findAgain().
// A found page is drawn here and its page interaction runs from here
// (context::pageInteraction), which hands back what the user chose on it;
// not found gives cmdBacktrack (cmdTextFileAgain on the plain-text page).
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/viewer_settings.h"
#include "kernel/kdb.h"

namespace mirvo::navigation {

inline constexpr int kFindTextLength = 19;

struct FindState {
  char findText[kFindTextLength + 1] = {};
  std::int16_t findPage = 0;  // where the next search starts; cmdTextFile on the text page
  std::uint16_t findLine = 0;
  // The page the last search found its text on, in the database (or text
  // file) of that path; marking is on while `marking` is.
  bool marking = false;
  std::int16_t markedPage = 0;
  char markedPath[config::kPathFieldSize] = {};
};
FindState& findState();

std::int16_t findTextCommand();
std::int16_t findAgain();

// One line's scan: the column of the first match of `text` (whose A-Z match
// either case), or -1.
int findInLine(const char* line, const char* text);
// The same scan over `bytes` bytes of NUL-ended lines, one after another:
// the offset of the first match in the first line that has one, or -1. A
// match never spans a NUL.
std::ptrdiff_t findInLines(const char* lines, std::size_t bytes, const char* text);

// The page display's part in the marks: `cells` (`count` of them) are line
// `line` of the current page as it is about to be shown; while a search
// stands on this page, the cells of every match on the line take the
// other-match colour. Does nothing otherwise.
void markMatches(std::uint16_t line, kernel::KdbCell* cells, int count);

}  // namespace mirvo::navigation
