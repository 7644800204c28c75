// The page interaction: while a text page is on the screen it owns the
// user's input. It keeps the link cursor on one of the page's visible links,
// scrolls the page, follows links and turns keys into the next page number
// or command code for the command loop. Before it hands back a command it
// pushes the page on the backtrack stack with the link cursor, the scroll
// position and the transition, so that going back shows the page as it was.
//
// Reads the page through the kernel and draws through page_layout.h.
#pragma once

#include <cstdint>

#include "context/session_context.h"
#include "kernel/kdb.h"
#include "ui/screen.h"

namespace mirvo::viewer {

using context::kNoLink;
// The event that changes nothing: the page was drawn anew (a resize).
inline constexpr int kEventNone = -1;

struct PageKeysState {
  std::int16_t linkCursor = kNoLink;
  kernel::LinkInfo currentLink;
};
PageKeysState& pageKeys();

std::int16_t pageInteraction(std::int16_t page);
std::int16_t moveLinkCursor(int key, std::int16_t current);
void drawLinkCursor(std::int16_t link, bool selected);
void scrollByLine(int direction);

// Visibility: the link exists, its line is on the screen and its column is
// inside the text width.
bool linkVisible(std::int16_t link);
std::int16_t firstVisibleLink();
std::int16_t lastVisibleLink();
std::int16_t nextVisibleLink(std::int16_t link);
std::int16_t prevVisibleLink(std::int16_t link);
ui::Rect linkRect(std::int16_t link);

// The next event for the page: a key (the page mouse comes later), or
// kEventNone after the window followed a change of the terminal's size.
int readPageEvent();

}  // namespace mirvo::viewer
