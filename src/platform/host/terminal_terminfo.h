// A terminal's terminfo entry, read from its file once per name and kept
// for the life of the process. The capability probe and the key table both
// read it; reading it means searching the terminfo directories, opening the
// file and parsing it.
#pragma once

#include <string>

struct term;  // terminfo's TERMINAL

namespace mirvo::platform {

// While it lives, the entry of `term` is terminfo's current terminal, so
// tigetstr, tigetnum and tigetflag answer from it; the terminal that was
// current before is current again when it ends. `known()` is false when
// terminfo has no entry of that name.
class TerminfoEntry {
 public:
  explicit TerminfoEntry(const std::string& term);
  ~TerminfoEntry();
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;

  bool known() const { return entry_ != nullptr; }

 private:
  struct term* previous_;
  struct term* entry_;
};

}  // namespace mirvo::platform
