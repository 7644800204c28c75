/*
 * Turns the terminal's byte stream into key and mouse events and hands such events to the PC. Each
 * pushed byte goes through a state machine; the bytes of a sequence gather in held_ until its last
 * byte sends them to a finish method, and the resulting events queue up until `next` takes them. A
 * lone Esc looks like the start of a sequence, so the caller has to call `flush` once no more
 * bytes follow. Apart from the decoder, `terminalDeliver` passes one event on as scan codes, a key
 * word or a mouse driver call.
 */
#include "platform/host/terminal_input.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/devices/keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/host/terminal_log.h"

namespace mirvo::platform {

namespace {

constexpr unsigned char kEsc = 0x1B;

// The parameters of a control sequence: an optional private marker
// ("<", "=", ">", "?"), numbers separated by ";" (a ":" sub-parameter is
// skipped), and whether an intermediate byte (20h-2Fh) came, which no key
// sends.
struct Parameters {
  unsigned char marker = 0;
  std::array<std::uint32_t, 8> values{};
  std::size_t count = 0;
  bool intermediate = false;

  // An empty parameter before a ";" counts as present with value 0; `absent` is returned only past
  // the last one.
  std::uint32_t at(std::size_t index, std::uint32_t absent) const {
    return index < count ? values[index] : absent;
  }
};

// "<0;12;5" gives marker "<" and the values 0, 12 and 5. `largest` × 10 + 9 must fit 32 bits.
Parameters parseParameters(const unsigned char* bytes, std::size_t size, std::uint32_t largest) {
  Parameters result;
  std::size_t at = 0;
  if (at < size && bytes[at] >= '<' && bytes[at] <= '?') result.marker = bytes[at++];
  bool inSub = false;
  bool any = false;
  std::uint32_t value = 0;
  for (; at < size; ++at) {
    const unsigned char byte = bytes[at];
    if (byte >= '0' && byte <= '9') {
      // Clamped at every digit, so a long run of digits cannot wrap round to a small number.
      // Digits after ":" are passed over: "5:3" reads as 5.
      if (!inSub) value = std::min(largest, value * 10 + static_cast<std::uint32_t>(byte - '0'));
      any = true;
    } else if (byte == ';') {
      // Parameters after the eighth are dropped.
      if (result.count < result.values.size()) result.values[result.count++] = value;
      value = 0;
      inSub = false;
      any = true;
    } else if (byte == ':') {
      inSub = true;
    } else if (byte >= 0x20 && byte <= 0x2F) {
      result.intermediate = true;
    }
  }
  // The last number has no ";" behind it and is stored here. `any` keeps an empty list at count 0,
  // which finishCsi needs to recognise the old mouse form.
  if (any && result.count < result.values.size()) result.values[result.count++] = value;
  return result;
}

TerminalKey cursorKey(unsigned char final, KeyModifiers modifiers) {
  switch (final) {
    case 'A':
      return terminalKeyStroke(PcKey::up, modifiers);
    case 'B':
      return terminalKeyStroke(PcKey::down, modifiers);
    case 'C':
      return terminalKeyStroke(PcKey::right, modifiers);
    case 'D':
      return terminalKeyStroke(PcKey::left, modifiers);
    case 'E':
      return terminalKeyStroke(PcKey::keypad5, modifiers);
    case 'F':
      return terminalKeyStroke(PcKey::end, modifiers);
    case 'H':
      return terminalKeyStroke(PcKey::home, modifiers);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // "P" to "S" are F1 to F4: "R" gives 3.
      return terminalKeyFromFunction(final - 'P' + 1, modifiers);
    default:
      return {};
  }
}

// "Esc [ n ~": the editing keys and the function keys of the VT220 layout.
TerminalKey tildeKey(std::uint32_t number, KeyModifiers modifiers) {
  struct Entry {
    std::uint8_t number;
    PcKey key;
  };
  static constexpr Entry kEditing[] = {
      {1, PcKey::home},   {2, PcKey::insert},   {3, PcKey::del},  {4, PcKey::end},
      {5, PcKey::pageUp}, {6, PcKey::pageDown}, {7, PcKey::home}, {8, PcKey::end},
  };
  for (const Entry& entry : kEditing) {
    if (entry.number == number) return terminalKeyStroke(entry.key, modifiers);
  }
  // 11-15 F1-F5, 17-21 F6-F10, 23-26 F11-F14, 28-29 F15-F16, 31-34 F17-F20.
  static constexpr std::uint8_t kFunctions[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                                23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (std::size_t i = 0; i < std::size(kFunctions); ++i) {
    // The place in the table is the key's number: 17 stands at index 5 and so is F6. The numbers
    // left out of the table match nothing.
    if (kFunctions[i] == number) return terminalKeyFromFunction(static_cast<int>(i) + 1, modifiers);
  }
  return {};
}

// "Esc O x" in keypad mode: the keypad's operators and digits. The digits
// are typed as Shift+keypad key, which a PC BIOS reads as the digit whatever
// Num Lock says.
TerminalKey keypadKey(unsigned char final, KeyModifiers modifiers) {
  if (final >= 'p' && final <= 'y') {
    static constexpr PcKey kDigits[] = {
        PcKey::keypad0, PcKey::keypad1, PcKey::keypad2, PcKey::keypad3, PcKey::keypad4,
        PcKey::keypad5, PcKey::keypad6, PcKey::keypad7, PcKey::keypad8, PcKey::keypad9};
    modifiers.shift = true;
    return terminalKeyStroke(kDigits[final - 'p'], modifiers);
  }
  switch (final) {
    case 'M':
      return terminalKeyStroke(PcKey::keypadEnter, modifiers);
    case 'j':
      return terminalKeyStroke(PcKey::keypadMultiply, modifiers);
    case 'k':
      return terminalKeyStroke(PcKey::keypadPlus, modifiers);
    case 'm':
      return terminalKeyStroke(PcKey::keypadMinus, modifiers);
    case 'l':
    case 'n':
      modifiers.shift = true;
      return terminalKeyStroke(PcKey::keypadPeriod, modifiers);
    case 'o':
      return terminalKeyStroke(PcKey::keypadDivide, modifiers);
    case 'X':
      return terminalKeyStroke(PcKey::equals, modifiers);
    default:
      // Outside the keypad's own codes, "Esc O" carries the same final letters as "Esc [", such as
      // "A" for up and "P" for F1.
      return cursorKey(final, modifiers);
  }
}

// The mouse reports number the buttons 0 left, 1 middle, 2 right (3: none);
// the driver holds them as bits 1 left, 2 right, 4 middle.
std::uint8_t buttonBit(std::uint32_t button) {
  switch (button) {
    case 0:
      return 1;
    case 1:
      return 4;
    case 2:
      return 2;
    default:
      return 0;
  }
}

// From counting at 1 to counting at 0: 80 becomes 79. A 0 stays 0 instead of wrapping, and values
// above FFFFh stop at FFFFh.
std::uint16_t cellFromOrdinal(std::uint32_t ordinal) {
  if (ordinal < 1) return 0;
  if (ordinal > 0xFFFF) return 0xFFFF;
  return static_cast<std::uint16_t>(ordinal - 1);
}

}  // namespace

TerminalDecoder::TerminalDecoder(const std::string& term, bool utf8)
    : keyStrings_(terminalKeyStrings(term.empty() ? "xterm" : term)), utf8_(utf8) {}

// The state lives in the object, so a sequence or character split between two reads is put
// together across two calls.
void TerminalDecoder::push(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) step(static_cast<unsigned char>(bytes[i]));
}

// Bytes that do not fit are lost, but the state machine still runs on to the final byte. The rest
// of an overlong sequence is thus swallowed, not typed, and the finish methods discard the whole.
void TerminalDecoder::hold(unsigned char byte) {
  if (heldSize_ < held_.size()) {
    held_[heldSize_++] = byte;
  } else {
    overlong_ = true;
  }
}

// In each state a `return` means the byte was used up; a `break` leads to the code after the
// switch, which reads the byte as the start of something new.
void TerminalDecoder::step(unsigned char byte) {
  switch (state_) {
    case State::ground:
      break;
    case State::escape:
      if (byte == '[') {
        hold(byte);
        state_ = State::csi;
      } else if (byte == 'O') {
        hold(byte);
        state_ = State::ss3;
      } else if (byte == kEsc) {
        // Esc pressed twice is two Escs; the second may begin a sequence.
        addKey(terminalKeyStroke(PcKey::escape, {}));
        // held_[0] is already Esc and now stands for the second one; the state stays `escape`.
        heldSize_ = 1;
      } else {
        // Set before the call, because `typed` moves on to the utf8 state when the byte is a UTF-8
        // lead byte.
        state_ = State::ground;
        typed(byte, /*alt=*/true);
      }
      return;
    case State::csi:
      // A second "[" directly after the first begins the Linux console's form of F1 to F5, such as
      // "Esc [ [ A"; later on, "[" is an ordinary final byte.
      if (heldSize_ == 2 && byte == '[') {
        hold(byte);
        state_ = State::linuxKey;
        return;
      }
      if (byte >= 0x20 && byte <= 0x3F) {
        hold(byte);
        return;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        hold(byte);
        // The order matters: finishCsi may set the oldMouse state, which a later reset to ground
        // would undo.
        state_ = State::ground;
        finishCsi();
        return;
      }
      // Cut short by a control or a non-ASCII byte: the sequence is dropped
      // and the byte read afresh.
      state_ = State::ground;
      break;
    case State::ss3:
      if ((byte >= '0' && byte <= '9') || byte == ';') {
        hold(byte);
        return;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        hold(byte);
        state_ = State::ground;
        finishSs3();
        return;
      }
      state_ = State::ground;
      break;
    case State::linuxKey:
      state_ = State::ground;
      if (byte >= 'A' && byte <= 'E') {
        hold(byte);
        // The terminal's own key list comes first; without a match "A" to "E" count as F1 to F5.
        if (!matchKeyString()) addKey(terminalKeyFromFunction(byte - 'A' + 1, {}));
        return;
      }
      if (byte >= 0x20 && byte <= 0x7E) return;  // no key: dropped
      break;
    case State::oldMouse:
      hold(byte);
      // Esc, "[" and "M" are held already, so six bytes means the three data bytes have come. They
      // are taken whatever their value, even Esc.
      if (heldSize_ == 6) {
        state_ = State::ground;
        finishOldMouse();
      }
      return;
    case State::utf8:
      if (byte >= 0x80 && byte <= 0xBF) {
        // Each continuation byte adds six bits: E2h 82h ACh goes from 2 to 82h to 20ACh.
        codepoint_ = (codepoint_ << 6) | (byte & 0x3F);
        if (--continuations_ == 0) {
          state_ = State::ground;
          // Overlong forms and surrogates are no characters.
          const bool valid = codepoint_ >= 0x80 && !(codepoint_ >= 0xD800 && codepoint_ <= 0xDFFF);
          if (valid) addCharacter(codepoint_, characterAlt_);
        }
        return;
      }
      state_ = State::ground;  // a character cut short is dropped
      break;
  }
  // State::ground.
  if (byte == kEsc) {
    held_[0] = kEsc;
    heldSize_ = 1;
    overlong_ = false;
    state_ = State::escape;
    return;
  }
  // Only outside UTF-8, where 9Bh is a continuation byte. It is stored as Esc "[" so that the key
  // strings and the finish methods meet a single form.
  if (!utf8_ && byte == 0x9B) {  // the 8-bit CSI
    held_[0] = kEsc;
    held_[1] = '[';
    heldSize_ = 2;
    overlong_ = false;
    state_ = State::csi;
    return;
  }
  typed(byte, /*alt=*/false);
}

void TerminalDecoder::typed(unsigned char byte, bool alt) {
  // Without UTF-8 the byte is its own code point, as in Latin-1.
  if (!utf8_ || byte < 0x80) {
    addCharacter(byte, alt);
    return;
  }
  // A UTF-8 lead byte; a stray continuation byte or a byte no UTF-8 has
  // is dropped.
  if (byte >= 0xC2 && byte <= 0xDF) {
    continuations_ = 1;
    codepoint_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    continuations_ = 2;
    codepoint_ = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    continuations_ = 3;
    codepoint_ = byte & 0x07;
  } else {
    return;
  }
  // The character is added only after its last continuation byte, so Alt has to be remembered
  // until then.
  characterAlt_ = alt;
  state_ = State::utf8;
}

void TerminalDecoder::addCharacter(char32_t codepoint, bool alt) {
  // C1 controls (80h-9Fh, from a terminal that sends Latin-1) type nothing.
  if (codepoint >= 0x80 && codepoint <= 0x9F) return;
  addKey(terminalKeyFromCharacter(codepoint, {.alt = alt}));
}

void TerminalDecoder::addCharacterWith(std::uint32_t codepoint, KeyModifiers modifiers) {
  if (codepoint >= 0x80 && codepoint <= 0x9F) return;
  addKey(terminalKeyFromCharacter(static_cast<char32_t>(codepoint), modifiers));
}

void TerminalDecoder::addKey(const TerminalKey& key) {
  if (key.kind == TerminalKey::Kind::none) {
    logUnknown();
    return;
  }
  TerminalEvent event;
  event.key = key;
  events_.push_back(event);
}

bool TerminalDecoder::matchKeyString() {
  // held_ is cut short here and could equal a shorter key's string by accident.
  if (overlong_) return false;
  const std::string_view held(reinterpret_cast<const char*>(held_.data()), heldSize_);
  for (const TerminalKeyString& entry : keyStrings_) {
    if (entry.bytes == held) {
      addKey(entry.key);
      return true;
    }
  }
  return false;
}

void TerminalDecoder::finishCsi() {
  if (overlong_) return;
  if (matchKeyString()) return;
  const unsigned char final = held_[heldSize_ - 1];
  // Leaves out Esc, "[" and the final byte: of the six bytes "Esc [ 1 ; 5 A" the three in "1;5"
  // are parsed.
  const Parameters p = parseParameters(held_.data() + 2, heldSize_ - 3, kLargestParameter);
  if (p.intermediate) return;
  // The case of the final letter tells press from release: "Esc [ < 0 ; 12 ; 5 M" is the left
  // button going down at column 11, row 4, counted from 0.
  if (p.marker == '<' && (final == 'M' || final == 'm') && p.count >= 3) {
    addMouse(p.values[0], p.values[1], p.values[2], final == 'm');
    return;
  }
  if (p.marker != 0) return;  // device answers, private reports
  // Without parameters, "M" announces three raw bytes that are still to come. A key string "Esc [
  // M" in the terminal's own list has already been matched above.
  if (final == 'M' && p.count == 0) {
    state_ = State::oldMouse;
    return;
  }
  // An absent modifier parameter counts as 1, which stands for no modifier.
  const KeyModifiers modifiers = terminalModifiers(p.at(1, 1));
  switch (final) {
    case '~': {
      const std::uint32_t number = p.at(0, 0);
      if (number == 27) {  // modifyOtherKeys: Esc [ 27 ; modifiers ; character ~
        // "Esc [ 27 ; 5 ; 9 ~" is character 9 with modifier parameter 5; with fewer than three
        // parameters nothing is typed.
        if (p.count >= 3) addCharacterWith(p.values[2], modifiers);
        return;
      }
      addKey(tildeKey(number, modifiers));
      return;
    }
    case 'u':  // Esc [ character ; modifiers u
      if (p.count >= 1) addCharacterWith(p.values[0], modifiers);
      return;
    case 'Z': {
      KeyModifiers shifted = modifiers;
      // Back-tab has Shift in its meaning, so Shift is added even when no modifier was sent.
      shifted.shift = true;
      addKey(terminalKeyStroke(PcKey::tab, shifted));
      return;
    }
    default:
      addKey(cursorKey(final, modifiers));
      return;
  }
}

void TerminalDecoder::finishSs3() {
  if (overlong_) return;
  if (matchKeyString()) return;
  const unsigned char final = held_[heldSize_ - 1];
  const Parameters p = parseParameters(held_.data() + 2, heldSize_ - 3, kLargestParameter);
  // Some terminals put the modifier parameter alone before the final byte.
  addKey(keypadKey(final, terminalModifiers(p.count > 0 ? p.values[p.count - 1] : 1)));
}

void TerminalDecoder::finishOldMouse() {
  // Each byte is 32 more than its value; positions count from 1.
  const auto value = [this](std::size_t at) -> std::uint32_t {
    // A byte below 32 becomes 0 instead of wrapping to a huge number.
    return held_[at] >= 32 ? held_[at] - 32u : 0u;
  };
  const std::uint32_t code = value(3);
  // Low bits of 3 also occur in motion reports (32) and wheel reports (64), where they do not mean
  // a release. Byte 23h gives code 3, a release; 43h gives 35, motion without a button.
  const bool release = (code & 3) == 3 && (code & (32 | 64)) == 0;
  addMouse(code, value(4), value(5), release);
}

// A report names at most one button, so buttons_ carries the whole set from one report to the
// next. Bits 4, 8 and 16 of the code, the modifier keys, are ignored.
void TerminalDecoder::addMouse(std::uint32_t code, std::uint32_t column, std::uint32_t row,
                               bool release) {
  TerminalEvent event;
  event.kind = TerminalEvent::Kind::mouse;
  event.column = cellFromOrdinal(column);
  event.row = cellFromOrdinal(row);
  if ((code & 64) != 0) {
    // The wheel: button 4 away from the user, 5 towards; it has no release,
    // and the buttons held stay as they are.
    if (release || (code & 32) != 0 || (code & 3) > 1) return;
    event.buttons = buttons_;
    event.wheel = (code & 3) == 0 ? -1 : +1;
    events_.push_back(event);
    return;
  }
  const std::uint32_t button = code & 3;
  const std::uint8_t bit = buttonBit(button);
  if (release) {
    // The old report form does not say which button went up.
    buttons_ = bit == 0 ? 0 : static_cast<std::uint8_t>(buttons_ & ~bit);
  } else if ((code & 32) != 0) {
    // Motion: with no button named, none is held.
    buttons_ = bit == 0 ? 0 : static_cast<std::uint8_t>(buttons_ | bit);
  } else {
    if (bit == 0) return;
    buttons_ |= bit;
  }
  event.buttons = buttons_;
  events_.push_back(event);
}

void TerminalDecoder::logUnknown() {
  if (!terminalLogging()) return;
  // An unprintable byte takes four characters, such as \x1B, hence four per held byte and one for
  // the final zero.
  char text[kLongestSequence * 4 + 1];
  std::size_t used = 0;
  // Goes on only while a four-character escape and the final zero still fit.
  for (std::size_t i = 0; i < heldSize_ && used + 5 < sizeof text; ++i) {
    const unsigned char byte = held_[i];
    if (byte >= 0x20 && byte < 0x7F) {
      text[used++] = static_cast<char>(byte);
    } else {
      used +=
          static_cast<std::size_t>(std::snprintf(text + used, sizeof text - used, "\\x%02X", byte));
    }
  }
  text[used] = '\0';
  terminalLog("no PC key for \"%s\"", text);
}

// Ends whatever is unfinished. An Esc alone becomes the Esc key, which is the only way a single
// press of it gets out.
void TerminalDecoder::flush() {
  const State state = state_;
  state_ = State::ground;
  switch (state) {
    case State::escape:
      addKey(terminalKeyStroke(PcKey::escape, {}));
      break;
    case State::csi:
    case State::ss3:
      // Esc and "[" or "O" alone: Alt with that key.
      if (heldSize_ == 2) addCharacter(held_[1], /*alt=*/true);
      break;
    default:
      break;  // a sequence or character cut short is dropped
  }
  heldSize_ = 0;
}

// When the queue is empty, `event` is left untouched.
bool TerminalDecoder::next(TerminalEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

// The result is false only for a stroke whose scan codes did not all show up in the keyboard's
// BIOS count.
bool terminalDeliver(Pc& pc, const TerminalEvent& event) {
  if (event.kind == TerminalEvent::Kind::mouse) {
    mouseDriverEvent(pc, event.column, event.row, event.buttons);
    // The position goes first, so the wheel step arrives with the pointer already at the reported
    // cell.
    if (event.wheel != 0) mouseDriverWheel(pc, event.wheel);
    return true;
  }
  switch (event.key.kind) {
    case TerminalKey::Kind::stroke: {
      std::vector<std::uint8_t> codes;
      pcKeyStroke(event.key.key, event.key.modifiers, codes);
      const std::uint32_t before = keyboardBiosCodes(pc);
      for (std::uint8_t code : codes) keyboardScanCode(pc, code);
      // The unsigned difference stays right even if the counter wraps. It must equal the number of
      // codes sent, those for the modifiers included.
      return keyboardBiosCodes(pc) - before == codes.size();
    }
    case TerminalKey::Kind::character:
      // The word is pushed without scan codes, so there is no count to compare.
      keyboardPushWord(pc, event.key.character);
      return true;
    case TerminalKey::Kind::none:
      return true;
  }
  return true;
}

}  // namespace mirvo::platform
