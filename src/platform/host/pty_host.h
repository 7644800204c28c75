// The resident pty host: the terminal face with room for a resident
// program. The PC is marked as able to stay resident ("resident host");
// when the program goes resident (DOS Keep Process), the user's shell
// ($SHELL, else /bin/sh) runs in a pseudo-terminal of the screen's size.
//
// The shell has the real terminal to itself while no pop-up runs: its
// output goes to the terminal as it stands (every colour, attribute and
// character, at the terminal's own speed), and every key, mouse report and
// paste comes to it as the terminal sent it, after the PC's keyboard has
// seen each key so that the resident kernel's hot-key handler can keep its
// own. A ShellScreen follows the output off the hot path; its code page 437
// view is the PC's text screen (word capture, what the pop-up covers), and
// after a pop-up it draws the shell's screen and modes back exactly. When
// the shell ends, the program ends with the shell's exit status, and the
// terminal is given back on every way out.
//
// The programming interface reaches the resident copy from the shell's
// programs through a socket (resident_link.h), named to the shell in
// MIRVO_SOCKET; a copy started there finds the resident one through it. The
// shell keeps the user's TERM (its programs write to the user's terminal);
// a terminal resize resizes the shell's pseudo-terminal too.
#pragma once

#include <functional>

namespace mirvo::platform {

int runResidentCapableOnTerminal(int argc, char** argv, const std::function<int()>& program);

}  // namespace mirvo::platform
