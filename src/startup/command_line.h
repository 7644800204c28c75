// Splitting the command line into arguments. On DOS the program gets one
// command tail; here the shell has split it already, so each of its
// arguments is split further by the same rule (so "/b/h" is /B and /H),
// except that "/X=value" keeps its value whole up to a blank (host paths
// contain "/"), an argument holding a blank was quoted and stays whole, and
// an argument the caller takes for a file name (`isFileName`) stays whole
// and is marked as one.
#pragma once

namespace mirvo::startup {

inline constexpr int kMaxArguments = 8;    // argument 0, the program, included
inline constexpr int kArgumentSize = 256;  // host paths run to 255 characters

struct CommandLine {
  int count = 0;
  char argument[kMaxArguments][kArgumentSize] = {};
  bool fileName[kMaxArguments] = {};  // a host file name, kept whole and in its case
};

// The rule for one tail: skip blanks; a double quote takes everything to the
// next one (quotes dropped); otherwise the first character (even "/") and
// everything up to a blank, a "/" or the end. Arguments beyond the eighth
// are ignored. Appends to `line` (argument 0 is the caller's).
void splitCommandTail(const char* tail, CommandLine& line);

// argv[0] becomes argument 0; each later argument is split as above, with the
// exceptions of this platform. `isFileName` may be null.
using FileNameTest = bool (*)(const char* argument);
void splitHostArguments(int argc, const char* const* argv, CommandLine& line,
                        FileNameTest isFileName = nullptr);

}  // namespace mirvo::startup
