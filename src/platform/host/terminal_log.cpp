/*
 * Appends printf-style lines to a log file that the first call of either function opens; the
 * outcome is kept for the life of the process, so a later change of MIRVO_LOG has no effect.
 */
#include "platform/host/terminal_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace mirvo::platform {

namespace {

FILE* logFile() {
  static FILE* const file = [] {
    const char* path = std::getenv("MIRVO_LOG");
    if (path == nullptr || path[0] == '\0') return static_cast<FILE*>(nullptr);
    FILE* opened = std::fopen(path, "a");
    // Line buffering hands a line to the system as it ends.
    if (opened != nullptr) setvbuf(opened, nullptr, _IOLBF, 0);
    return opened;
  }();
  return file;
}

}  // namespace

bool terminalLogging() {
  return logFile() != nullptr;
}

void terminalLog(const char* format, ...) {
  FILE* file = logFile();
  if (file == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(file, format, arguments);
  va_end(arguments);
  std::fputc('\n', file);
}

}  // namespace mirvo::platform
