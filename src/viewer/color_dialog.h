// The "Set File/Custom Colors" dialog: the user edits the eleven colour
// roles of the current scheme against a live sample of the viewer window,
// with the cursor keys, the role keys (B T H C U M E K 1 2 3) or the mouse,
// and either accepts (the scheme is rebuilt from the roles, applied and the
// page redrawn) or cancels (the scheme is put back byte for byte). F10 resets
// to the database's own "Colors" setting or the built-in colours, F9 to the
// black-and-white roles.
//
// Part of the viewer, since it redraws the page: works on the viewer's copy
// of the settings (context/session_context.h) and draws
// through the toolkit's dialog engine; while the box is open, scheme
// entries 2 and 13 are grey on black and bright white so that the dialog
// stays readable whatever colours are chosen. Without memory for the box
// the dialog is not shown (after a beep) and counts as cancelled.
//
// How the viewer uses this:
//   - the setup item " Custom &Colors...    F7" runs colorDialog() through
//     runSetupItem (setup_commands.h);
//   - the command code cmdCustomColors runs customColorsCommand() from the
//     command table: the dialog, then, when accepted, the database's section
//     of the configuration file is saved; it answers cmdBacktrack.
#pragma once

#include <cstdint>

namespace mirvo::viewer {

// 1 when accepted (the new scheme is in use, the page redrawn), 0 when
// cancelled (the scheme exactly as before).
int colorDialog();

std::int16_t customColorsCommand();

}  // namespace mirvo::viewer
