/*
 * Turns one command line into a call to the resident viewer, sends it over the link and reports
 * the outcome as messages and an exit status. The arguments are parsed into a ResidentCall, its
 * path is made absolute and its lengths are checked before anything is sent. The check and wait
 * calls end with their first answer. The others, once accepted with 0, are followed by repeated
 * function 06h calls until the result is no longer "pending" or the patience runs out.
 */
#include "resident_client.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/host/resident_link.h"
#include "platform/host/visible_text.h"

namespace mirvo::app {

namespace {

using platform::ResidentCall;

// This is the 241 that the usage text gives for "not run yet".
constexpr std::uint16_t kPending = 0x00F1;
// A request the resident copy could not serve for 18 ticks lapses without
// notice: the wait ends after this many answers "still pending" in a row.
constexpr int kPendingAnswers = 60;
// Sixty answers 50 ms apart make about three seconds, well beyond the 18 ticks (about one second)
// after which a request lapses.
constexpr unsigned kPollMicroseconds = 50 * 1000;

// A printf format whose one argument is the program's name; a literal percent sign added here must
// be doubled.
const char kUsage[] =
    "usage: %s --resident CALL\n"
    "  check                      is a resident copy there?\n"
    "  lookup TOPIC               look a topic up\n"
    "  page NUMBER                show a page of the current database\n"
    "  open DATABASE [TOPIC]      open a database and show a topic (or its home page)\n"
    "  open-page DATABASE NUMBER  open a database and show a page\n"
    "  word                       look up the word at the shell's cursor\n"
    "  popup                      pop up where the viewer was left\n"
    "  wait                       the result of the last pop-up (241: not run yet)\n";

// Takes a whole decimal number that fits 16 bits, signed or unsigned: "-1" gives 65535, while "",
// "12x" and "70000" are refused and leave `page` as it was.
bool pageNumber(const char* text, std::uint16_t& page) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < -32768 || value > 65535) return false;
  page = static_cast<std::uint16_t>(value);
  return true;
}

// The call the arguments name; false for a usage error.
bool parse(int count, char** arguments, ResidentCall& call) {
  if (count < 1) return false;
  const std::string_view name = arguments[0];
  if (name == "check" && count == 1) {
    call.function = 0x00;
  } else if (name == "lookup" && count == 2) {
    call.function = 0x01;
    call.topic = arguments[1];
  } else if (name == "page" && count == 2) {
    call.function = 0x02;
    return pageNumber(arguments[1], call.page);
  } else if (name == "open" && (count == 2 || count == 3)) {
    call.function = 0x03;
    call.path = arguments[1];
    // Function 03h serves both open forms: here `hasTopic` tells whether a topic was given, while
    // open-page fills in `page` instead.
    call.hasTopic = count == 3;
    if (call.hasTopic) call.topic = arguments[2];
  } else if (name == "open-page" && count == 3) {
    call.function = 0x03;
    call.path = arguments[1];
    return pageNumber(arguments[2], call.page);
  } else if (name == "word" && count == 1) {
    call.function = 0x04;
  } else if (name == "popup" && count == 1) {
    call.function = 0x05;
  } else if (name == "wait" && count == 1) {
    call.function = 0x06;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int residentClientMain(int count, char** arguments, const char* path) {
  // Shown in messages: names from outside (the program's own, the socket's).
  const std::string shown = platform::visibleText(path);
  const char* program = shown.c_str();
  ResidentCall call;
  if (!parse(count, arguments, call)) {
    std::fprintf(stderr, kUsage, program);
    return 1;
  }
  // A path the resident copy opens is its own: relative ones from here.
  if (call.function == 0x03 && !call.path.starts_with('/')) {
    char here[4096];
    if (getcwd(here, sizeof here) != nullptr) call.path = std::string(here) + "/" + call.path;
  }
  // Measured after the path was made absolute, so the current directory counts: one of 20
  // characters leaves 41 for a relative name after the slash.
  if (call.path.size() > 62 || call.topic.size() > 62) {
    std::fprintf(stderr,
                 "%s: a database path or topic of the interface has at most 62 characters\n",
                 program);
    return 1;
  }
  std::uint16_t ax = 0;
  std::string error;
  if (!platform::residentLinkCall(call, ax, error)) {
    std::fprintf(stderr, "%s: %s\n", program, platform::visibleText(error).c_str());
    return 1;
  }
  switch (call.function) {
    case 0x00:
      if (ax == 0x00FF) return 0;
      std::fprintf(stderr, "%s: the socket's program is no resident viewer\n", program);
      return 1;
    case 0x06:
      // The raw result goes to standard output, and the exit status is 0 whatever its value,
      // pending included.
      std::printf("%u\n", ax);
      return 0;
    default:
      break;
  }
  // A refused request has no pop-up to wait for.
  if (ax != 0) {
    std::fprintf(stderr, "%s: the resident viewer refused the call (%u)\n", program, ax);
    return 1;
  }
  ResidentCall wait;
  wait.function = 0x06;
  for (int pending = 0; pending < kPendingAnswers; ++pending) {
    if (!platform::residentLinkCall(wait, ax, error)) {
      std::fprintf(stderr, "%s: %s\n", program, platform::visibleText(error).c_str());
      return 1;
    }
    // Any answer but "pending" is final: 0 means the pop-up ended well, another value is its exit
    // code.
    if (ax != kPending) {
      if (ax == 0) return 0;
      std::fprintf(stderr, "%s: the resident viewer ended with code %u\n", program, ax);
      return 1;
    }
    usleep(kPollMicroseconds);
  }
  std::fprintf(stderr, "%s: the resident viewer stayed busy; the request lapsed\n", program);
  return 1;
}

}  // namespace mirvo::app
