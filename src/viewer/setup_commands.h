// The setup items of the Configure menu: choosing one changes a setting of
// the viewer's copy of the settings at once (window size, colours, option
// bits), redraws what the change affects and goes back to the page; and the
// refresh that keeps the menus' check marks and enabled states in step with
// the settings each time the menus open. " &Startup with this file" asks
// before it records the current database as the one to open at start-up.
//
// Part of the viewer, since the items redraw the page and move the link
// cursor: works on the session's state (context/session_context.h) and draws
// through page_layout.h; saving is config_file.h's saveConfiguration, which
// reports its own
// messages. The toggling items flip their own check mark and set the option
// bit from it, so the bit always equals what the menu shows.
//
// How the viewer uses this:
//   - once the toolkit is bound: ui::uiSetMenuRefreshHook(refreshMenuStates),
//     so that menuRun refreshes the states before it draws a menu;
//   - the page's menu choice, for an id with ui::menuIsSetupItem(id): first
//     navigation::placeBookmarkItem(id, scroll top) (setup numbers 80 .. 88,
//     the bookmarks' own), and when that declines, runSetupItem(id); the page
//     goes on afterwards (nothing is pushed, nothing returned).
#pragma once

#include "vocabulary/menu_items.h"

namespace mirvo::viewer {

// Does nothing for an id that is not a setup item, and for the setup numbers
// it does not know (the bookmarks' 80 .. 88 among them).
void runSetupItem(int id);
void refreshMenuStates();

}  // namespace mirvo::viewer
