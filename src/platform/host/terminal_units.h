// The terminal's input cut into the pieces a program receives whole: one
// key (a byte, a UTF-8 character, Alt with one, an SS3 or a control
// sequence), one mouse report (SGR "\e[<...M" or "\e[<...m", or the old
// "\e[M" with its three bytes), or one bracketed paste ("\e[200~" to
// "\e[201~", the markers included). The resident host passes each piece to
// the shell as the terminal sent it, and shows the keys to the PC first so
// that its hot-key handler can take them.
//
// A pure function fed bytes, with no clock: a piece cut short (Esc alone,
// the start of a sequence or of a UTF-8 character) stays pending until more
// bytes come or the caller calls `flush`, which takes it as it stands. A
// paste goes out in parts as it arrives, so a long one is never held whole.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace mirvo::platform {

struct TerminalUnit {
  enum class Kind : unsigned char { key, mouse, paste };
  Kind kind = Kind::key;
  std::string bytes;
};

class TerminalUnitSplitter {
 public:
  // Longer control sequences are no key's; they go out as they stand.
  static constexpr std::size_t kLongestSequence = 64;

  void push(const char* bytes, std::size_t size);
  bool hasPartial() const { return !buffer_.empty(); }
  void flush();
  bool next(TerminalUnit& unit);

 private:
  // Takes what it can from the front of buffer_; false when what is left
  // is the start of a piece.
  bool takeOne(bool force);
  void emit(TerminalUnit::Kind kind, std::size_t length);

  std::string buffer_;
  bool inPaste_ = false;
  std::deque<TerminalUnit> units_;
};

}  // namespace mirvo::platform
