// `mirvo --resident CALL [ARGUMENTS]`: a host program's way to the resident
// copy's programming interface (int 2Fh, AH = EEh) through the resident
// host's socket. Each call but `check` and `wait` sets a request and then
// waits, as a DOS caller repeats function 06h, until the pop-up it asked for
// has run; its exit status is 0 when the pop-up ended well.
#pragma once

namespace mirvo::app {

// `arguments` follow "--resident"; `program` names the program in messages.
int residentClientMain(int count, char** arguments, const char* program);

}  // namespace mirvo::app
