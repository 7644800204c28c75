// The terminal's input as the PC receives it. `TerminalDecoder` is fed the
// bytes read from the terminal and hands back events: keys (mapped by
// terminalKeyFromTermKey) and mouse reports in cells with the buttons held.
// It does no I/O and keeps no clock: a sequence cut short (Esc alone, or the
// start of a longer one) stays pending until more bytes come or the caller,
// who owns the timer, calls `flush` after kEscapeWaitMs without input.
//
// `terminalDeliver` hands an event to the PC's devices: a key as the make
// and break codes a keyboard would send (through the keyboard controller and
// int 09h), a character as a BIOS key word, a mouse report to the driver.
// It says whether the key reached the BIOS or was kept on its way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/host/terminal_keys.h"
#include "platform/machine/pc.h"

namespace mirvo::platform {

struct TerminalEvent {
  enum class Kind : std::uint8_t { key, mouse };
  Kind kind = Kind::key;
  TerminalKey key;  // Kind::key
  // Kind::mouse: the cell (from 0) and the buttons held (1 left, 2 right, 4 middle).
  std::uint16_t column = 0;
  std::uint16_t row = 0;
  std::uint8_t buttons = 0;
};

class TerminalDecoder {
 public:
  // How long a lone Esc waits for the rest of a sequence: long enough for a
  // terminal's sequence to arrive whole over a slow link, short enough that
  // Esc does not feel slow.
  static constexpr int kEscapeWaitMs = 25;

  // `term` names the terminfo entry whose key strings are known; `utf8`
  // says whether the terminal sends UTF-8 (else bytes are Latin-1).
  TerminalDecoder(const std::string& term, bool utf8);
  ~TerminalDecoder();
  TerminalDecoder(const TerminalDecoder&) = delete;
  TerminalDecoder& operator=(const TerminalDecoder&) = delete;

  void push(const char* bytes, std::size_t size);
  // Takes a pending partial sequence as it stands (a lone Esc is Esc).
  void flush();
  bool hasPartial() const { return partial_ || state_ != State::plain; }

  bool next(TerminalEvent& event);

 private:
  // libtermkey (0.22) reads past its tables on a control sequence with an
  // intermediate byte ("\e[ S") or a parameter beyond Unicode ("\e[9999999u"),
  // reads on through control bytes inside one, and takes a stray 9Bh as the
  // 8-bit CSI. No key sends any of these, so such sequences, overlong ones
  // and stray UTF-8 continuation bytes are dropped here before it sees them.
  static constexpr std::size_t kLongestSequence = 64;
  static constexpr std::uint32_t kLargestParameter = 0x10FFFF;
  enum class State : std::uint8_t { plain, escape, sequence };
  void screen(char byte, std::string& clean);
  void drop(std::string& clean);
  void endSequence(std::string& clean);
  void feed(const char* bytes, std::size_t size);
  void drain(bool force);
  void addMouse(const TermKeyKey& key);

  bool utf8_;
  int continuations_ = 0;  // UTF-8 continuation bytes still due
  int rawBytes_ = 0;       // bytes of an old-form mouse report still due
  State state_ = State::plain;
  std::string held_;  // the Esc or control sequence being screened
  bool dropHeld_ = false;
  std::uint32_t parameter_ = 0;  // the number being read in a sequence

  TermKey* termKey_ = nullptr;
  std::deque<TerminalEvent> events_;
  std::uint8_t buttons_ = 0;
  bool partial_ = false;
};

// True when every scan code of a key reached the BIOS: false when a handler
// hooked in before it (a resident hot key) kept one.
bool terminalDeliver(Pc& pc, const TerminalEvent& event);

}  // namespace mirvo::platform
