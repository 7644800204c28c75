// mirvoc: the authoring compiler, decompiler and dump.
#include <iostream>
#include <string>
#include <vector>

#include "authoring/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return mirvo::authoring::mirvocMain(args, std::cout, std::cerr);
}
