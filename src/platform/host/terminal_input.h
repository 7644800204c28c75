// The terminal's input as the PC receives it. `TerminalDecoder` is fed the
// bytes read from the terminal and hands back events: keys (mapped by
// terminal_keys.h) and mouse reports in cells with the buttons held.
// It does no I/O and keeps no clock: a sequence cut short (Esc alone, or the
// start of a longer one) stays pending until more bytes come or the caller,
// who owns the timer, calls `flush` after kEscapeWaitMs without input.
//
// The decoder is ours, a state machine over single bytes with a bounded
// buffer: every byte stream gives keys, mouse reports or nothing, and never
// reads outside what it holds. It knows the forms terminals send (CSI and
// SS3 sequences with xterm's modifier parameter, CSI u, modifyOtherKeys, the
// Linux console's function keys, SGR and old-form mouse reports, UTF-8) and
// the key strings of the terminal's terminfo entry, which win over the
// general forms.
//
// `terminalDeliver` hands an event to the PC's devices: a key as the make
// and break codes a keyboard would send (through the keyboard controller and
// int 09h), a character as a BIOS key word, a mouse report to the driver.
// It says whether the key reached the BIOS or was kept on its way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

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
  std::int8_t wheel = 0;  // notches the wheel turned, positive towards the user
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

  void push(const char* bytes, std::size_t size);
  // Takes a pending partial sequence as it stands: a lone Esc is Esc, Esc
  // and one more byte is Alt with it, anything longer is dropped.
  void flush();
  bool hasPartial() const { return state_ != State::ground; }

  bool next(TerminalEvent& event);

 private:
  // No key any terminal sends is longer; a longer sequence is read to its
  // end and dropped.
  static constexpr std::size_t kLongestSequence = 64;
  static constexpr std::size_t kMostParameters = 8;
  // Parameters saturate here, beyond any cell or code point.
  static constexpr std::uint32_t kLargestParameter = 0xFFFFFF;

  enum class State : std::uint8_t {
    ground,
    escape,    // Esc seen
    csi,       // Esc [ and parameters
    ss3,       // Esc O and parameters
    linuxKey,  // Esc [ [: the Linux console's F1-F5
    oldMouse,  // Esc [ M: three raw bytes follow
    utf8,      // continuation bytes of a character due
  };

  void step(unsigned char byte);
  void hold(unsigned char byte);
  void typed(unsigned char byte, bool alt);
  void addKey(const TerminalKey& key);
  void addCharacter(char32_t codepoint, bool alt);
  void addCharacterWith(std::uint32_t codepoint, KeyModifiers modifiers);
  bool matchKeyString();
  void finishCsi();
  void finishSs3();
  void finishOldMouse();
  void addMouse(std::uint32_t code, std::uint32_t column, std::uint32_t row, bool release);
  void logUnknown();

  const std::vector<TerminalKeyString>& keyStrings_;
  bool utf8_;
  State state_ = State::ground;
  std::array<unsigned char, kLongestSequence> held_{};  // the sequence so far, from its Esc
  std::size_t heldSize_ = 0;
  bool overlong_ = false;
  char32_t codepoint_ = 0;  // the character being read in State::utf8
  int continuations_ = 0;   // its continuation bytes still due
  bool characterAlt_ = false;

  std::deque<TerminalEvent> events_;
  std::uint8_t buttons_ = 0;
};

// True when every scan code of a key reached the BIOS: false when a handler
// hooked in before it (a resident hot key) kept one.
bool terminalDeliver(Pc& pc, const TerminalEvent& event);

}  // namespace mirvo::platform
