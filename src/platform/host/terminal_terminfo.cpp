#include "platform/host/terminal_terminfo.h"

#include <map>

// After the project's headers: term.h defines macros with common names.
#include <term.h>

namespace mirvo::platform {

namespace {

// The entries read so far (nullptr where terminfo has none of the name),
// freed when the process ends.
struct LoadedEntries {
  std::map<std::string, TERMINAL*> byName;
  ~LoadedEntries() {
    for (const auto& [name, entry] : byName) {
      if (entry != nullptr) del_curterm(entry);
    }
  }
};

TERMINAL* loadedEntry(const std::string& name) {
  static LoadedEntries loaded;
  const auto found = loaded.byName.find(name);
  if (found != loaded.byName.end()) return found->second;
  int status = 0;
  TERMINAL* entry = nullptr;
  // No descriptor: nothing read here depends on the terminal's modes or size.
  if (setupterm(name.c_str(), -1, &status) == 0) entry = cur_term;
  return loaded.byName.emplace(name, entry).first->second;
}

}  // namespace

TerminfoEntry::TerminfoEntry(const std::string& name) : previous_(cur_term) {
  entry_ = loadedEntry(name);
  set_curterm(entry_ != nullptr ? entry_ : previous_);
}

TerminfoEntry::~TerminfoEntry() {
  set_curterm(previous_);
}

}  // namespace mirvo::platform
