// mirvoc: the authoring compiler, decompiler and dump.
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "authoring/command_line.h"

int main(int argc, char** argv) {
  // A write past the file size limit (ulimit -f) fails with EFBIG, which the
  // compiler reports, leaving the old file, instead of ending it halfway.
  signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  return mirvo::authoring::mirvocMain(args, std::cout, std::cerr);
}
