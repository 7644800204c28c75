// mirvoc: the authoring compiler, decompiler and dump.
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/command_line.h"
#include "platform/host/visible_text.h"

int main(int argc, char** argv) {
  // A write past the file size limit (ulimit -f) fails with EFBIG, which the
  // compiler reports, leaving the old file, instead of ending it halfway.
  signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  // Messages name files and quote sources from outside: no control
  // character in them reaches the terminal as itself.
  std::ostringstream err;
  // So do the reports and the dump on standard output when it is the
  // terminal; into a file or a pipe they go as they are.
  const bool terminal = isatty(STDOUT_FILENO) != 0;
  std::ostringstream held;
  const int code = mirvo::authoring::mirvocMain(args, terminal ? held : std::cout, err);
  if (terminal) std::cout << mirvo::platform::visibleText(held.str()) << std::flush;
  std::cerr << mirvo::platform::visibleText(err.str());
  return code;
}
