/*
 * Fills the fixed table of a CommandLine from a command tail or from the host's already split
 * arguments. Both entry points store through append, which keeps the count and the two size
 * limits, while split finds where each argument ends. The host path clears the table first; the
 * tail path adds to what is there.
 */
#include "startup/command_line.h"

#include <cstring>

#include "ui/strings.h"

namespace mirvo::startup {

namespace {

void append(CommandLine& line, const char* text, int length) {
  // A full table drops the text silently; a long text is cut to 255 characters so that the
  // terminator fits.
  if (line.count >= kMaxArguments) return;
  if (length > kArgumentSize - 1) length = kArgumentSize - 1;
  char* out = line.argument[line.count++];
  std::memcpy(out, text, static_cast<std::size_t>(length));
  out[length] = '\0';
}

// "/X=..." : an option letter and an equals sign.
bool isOptionWithValue(const char* text) {
  return text[0] == '/' && text[1] != '\0' && text[2] == '=';
}

}  // namespace

namespace {

void split(const char* tail, CommandLine& line, bool valuesWhole) {
  const char* at = tail;
  while (line.count < kMaxArguments) {
    while (*at == ' ') ++at;
    if (*at == '\0') return;
    if (*at == '"') {
      const char* start = ++at;
      while (*at != '\0' && *at != '"') ++at;
      append(line, start, static_cast<int>(at - start));
      if (*at == '"') ++at;
      continue;
    }
    // Stepping past the first character keeps its own "/" from ending the scan: "/b/h" gives "/b",
    // then "/h".
    const char* start = at++;
    const bool whole = valuesWhole && isOptionWithValue(start);
    while (*at != '\0' && *at != ' ' && (whole || *at != '/')) ++at;
    append(line, start, static_cast<int>(at - start));
  }
}

}  // namespace

void splitCommandTail(const char* tail, CommandLine& line) {
  split(tail, line, false);
}

void splitHostArguments(int argc, const char* const* argv, CommandLine& line,
                        FileNameTest isFileName) {
  line = CommandLine{};
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  append(line, program, ui::strLength(program));
  for (int i = 1; i < argc && line.count < kMaxArguments; ++i) {
    const char* argument = argv[i];
    if (isFileName != nullptr && isFileName(argument)) {
      // Marked before append, which moves count on to the next slot.
      line.fileName[line.count] = true;
      append(line, argument, ui::strLength(argument));
    } else if (std::strchr(argument, ' ') != nullptr) {
      append(line, argument, ui::strLength(argument));
    } else {
      split(argument, line, true);
    }
  }
}

}  // namespace mirvo::startup
