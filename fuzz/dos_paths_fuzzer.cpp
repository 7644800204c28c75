// Paths, search lists, wildcard patterns and command tails from outside
// input (command lines, settings, databases' command pages): the path
// functions keep every result inside its buffer and NUL-terminated, a list
// never grows to its maximum, "*" matches every name, and a command tail
// always gives the program first.
#include <cstdint>
#include <cstring>
#include <string>

#include "dos/dos.h"
#include "platform/emudos/emudos_kernel.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirvo;
  // Two strings: up to the first NUL, and the rest.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string first = input.substr(0, split);
  const std::string second = split == std::string::npos ? std::string() : input.substr(split + 1);
  const std::string secondText = second.substr(0, second.find('\0'));

  char out[64];
  for (auto part : {dos::pathDirectory, dos::pathFileName, dos::pathBaseName}) {
    std::memset(out, 'x', sizeof out);
    part(first.c_str(), out, sizeof out);
    check(std::memchr(out, '\0', sizeof out) != nullptr);
  }
  for (const char* rest = first.c_str(); *rest != '\0';) {
    const int used = dos::pathNextElement(rest, out, sizeof out);
    check(used > 0 && static_cast<std::size_t>(used) <= std::strlen(rest));
    rest += used;
  }
  if (!secondText.empty()) {
    char list[128] = {};
    std::strncpy(list, first.c_str(), 100);
    const std::size_t maximum = 110;
    const std::size_t before = std::strlen(list);
    dos::pathAddDirectory(list, maximum, secondText.c_str());
    const std::size_t after = std::strlen(list);
    check(after == before || after < maximum);
  }

  check(platform::emudosNameMatches("*", first));
  (void)platform::emudosNameMatches(first, secondText);

  const auto command = platform::emudosHostCommand(platform::DosExecRequest{"/bin/sh", first, ""});
  check(!command.empty() && command[0] == "/bin/sh");
  return 0;
}
