// Bookmarks: nine per database, numbered 1 to 9. A bookmark remembers a page
// and the scroll position it was set at, is offered as an entry of the
// Bookmarks menu labelled with the page name, and lives in the configuration
// file under the key "bkmk1" .. "bkmk9" of the section named after the
// database's title, so two databases with one title share one set.
//
// Each bookmark is one near-heap block; its menu entry (ids 0x603 .. 0x60B)
// points at the label inside that block. Slots are emptied and reloaded each
// time a database becomes current; the file is written only when a bookmark
// is set (creating the configuration file when there is none yet).
//
// How the viewer uses this:
//   - the per-database reset calls clearBookmarks() and then loadBookmarks();
//   - the page's setup items go to placeBookmarkItem(id, scroll top), which
//     places bookmark n - 79 for the setup numbers 80 .. 88 (Ctrl+F1 .. F9
//     and Bookmarks / Place bookmark) and answers false for every other item;
//   - a chosen menu id for which bookmarkForCommand(id) gives k (Alt+1 .. 9
//     or the menu): the page pushes itself on the backtrack stack (kind 0)
//     and returns goToBookmark(k), which pushes the bookmark's entry and
//     answers cmdBacktrack, so the command loop pops straight to it.
#pragma once

#include <cstdint>

#include "vocabulary/menu_items.h"

namespace mirvo::navigation {

inline constexpr int kBookmarkCount = kBookmarkSlots;
inline constexpr int kBookmarkLabelLength = 27;  // labels are cut to this with "..."
inline constexpr int kBookmarkValueLength = 62;  // a stored value is read up to this
inline constexpr const char* kUnusedBookmark = "   unused";

// Places bookmark k (1 .. 9) on the current page at `scrollTop`, writes it
// to the configuration file and enables its menu entry. 0; 3 for a k outside
// 1 .. 9; 4 when the heap has no room (the old bookmark then stays).
[[nodiscard]] int setBookmark(int k, std::int16_t scrollTop);
// Empties all nine slots; their entries show "   unused", disabled.
void clearBookmarks();
// Reads the nine keys of the current database's section; values that do not
// read as "page , scroll , name" are ignored. Writes nothing.
void loadBookmarks();
// k when `id` is a bookmark entry (0x603 .. 0x60B) that is enabled, else 0.
int bookmarkForCommand(int id);
// A setup item: places the bookmark of setup numbers 80 .. 88 and answers
// true; false (nothing done) for any other item.
bool placeBookmarkItem(int id, std::int16_t scrollTop);
// Pushes the entry of bookmark k (its page, no link, its scroll top, plain,
// no rectangle) and answers cmdBacktrack; a slot that is empty gives
// cmdBacktrack and pushes nothing.
std::int16_t goToBookmark(int k);

// A stored value: a number (decimal, or hexadecimal after "0x") for the
// page, blanks, ",", a number for the scroll top, blanks, ",", blanks and
// the page name. False for anything else; `name` points into `value`.
bool parseBookmarkValue(const char* value, std::uint16_t* page, std::uint16_t* scrollTop,
                        const char** name);

// Accessors by number; an empty slot or a k outside 1 .. 9 gives false and
// a null label.
bool bookmarkUsed(int k);
std::int16_t bookmarkPage(int k);
std::int16_t bookmarkScrollTop(int k);
const char* bookmarkLabel(int k);

}  // namespace mirvo::navigation
