#include "platform/host/terminal_input.h"

#include <cstring>
#include <vector>

#include "platform/devices/keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/host/terminal_log.h"

namespace mirvo::platform {

namespace {

// Newer terminfo entries give key_mouse as "\E[<", the start of an SGR
// report, which libtermkey would then read as an old-style report of three
// bytes. Hiding it leaves every report form to libtermkey's CSI decoder.
const char* hideMouseKey(const char* name, const char* value, void*) {
  return std::strcmp(name, "key_mouse") == 0 ? nullptr : value;
}

// libtermkey numbers the buttons 1 left, 2 middle, 3 right; the driver
// holds them as bits 1 left, 2 right, 4 middle.
std::uint8_t buttonBit(int button) {
  switch (button) {
    case 1:
      return 1;
    case 2:
      return 4;
    case 3:
      return 2;
    default:
      return 0;
  }
}

std::uint16_t cellFromOrdinal(int ordinal) {
  if (ordinal < 1) return 0;
  if (ordinal > 0xFFFF) return 0xFFFF;
  return static_cast<std::uint16_t>(ordinal - 1);
}

}  // namespace

TerminalDecoder::TerminalDecoder(const std::string& term, bool utf8) : utf8_(utf8) {
  const int flags = TERMKEY_FLAG_NOSTART | (utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW);
  termKey_ = termkey_new_abstract(term.c_str(), flags);
  if (termKey_ == nullptr) termKey_ = termkey_new_abstract("xterm", flags);
  if (termKey_ == nullptr) return;
  termkey_hook_terminfo_getstr(termKey_, hideMouseKey, nullptr);
  termkey_start(termKey_);
  termkey_set_waittime(termKey_, kEscapeWaitMs);
}

TerminalDecoder::~TerminalDecoder() {
  if (termKey_ != nullptr) termkey_destroy(termKey_);
}

void TerminalDecoder::push(const char* bytes, std::size_t size) {
  std::string clean;
  for (std::size_t i = 0; i < size; ++i) screen(bytes[i], clean);
  feed(clean.data(), clean.size());
}

void TerminalDecoder::drop(std::string& clean) {
  // What libtermkey has been given so far ends here, so that the bytes
  // before and after the dropped ones never join into a new sequence; an
  // Esc just before them goes with them.
  if (!clean.empty() && clean.back() == '\x1b') clean.pop_back();
  feed(clean.data(), clean.size());
  clean.clear();
  if (termKey_ != nullptr) drain(true);
}

void TerminalDecoder::endSequence(std::string& clean) {
  const bool dropped = dropHeld_;
  const bool mouse = !dropped && held_.size() == 3 && held_[1] == '[' && held_[2] == 'M';
  if (!dropped) clean += held_;
  held_.clear();
  dropHeld_ = false;
  state_ = State::plain;
  // The old mouse report form carries three raw bytes after "\e[M".
  if (mouse) rawBytes_ = 3;
  if (dropped) drop(clean);
}

void TerminalDecoder::screen(char byte, std::string& clean) {
  const auto value = static_cast<unsigned char>(byte);
  switch (state_) {
    case State::plain:
      break;
    case State::escape:
      if (byte == '[') {
        held_.push_back(byte);
        state_ = State::sequence;
        parameter_ = 0;
        return;
      }
      endSequence(clean);
      if (byte == '\x1b') {
        // Esc pressed twice is two Escs (libtermkey would make Alt+Esc of
        // them, a key nothing here uses).
        feed(clean.data(), clean.size());
        clean.clear();
        if (termKey_ != nullptr) drain(true);
      }
      break;
    case State::sequence:
      if (value >= 0x20 && value <= 0x3F) {  // parameter and intermediate bytes
        if (value <= 0x2F || held_.size() >= kLongestSequence) dropHeld_ = true;
        if (byte >= '0' && byte <= '9') {
          parameter_ = parameter_ * 10 + static_cast<std::uint32_t>(byte - '0');
          if (parameter_ > kLargestParameter) dropHeld_ = true;
        } else {
          parameter_ = 0;
        }
        if (!dropHeld_) held_.push_back(byte);
        return;
      }
      if (value >= 0x40 && value <= 0x7E) {  // the final byte
        held_.push_back(byte);
        endSequence(clean);
        return;
      }
      // Cut short by a control or a non-ASCII byte: no key sends that, and
      // libtermkey would read on past it.
      dropHeld_ = true;
      endSequence(clean);
      break;
  }
  if (rawBytes_ > 0) {
    --rawBytes_;
    clean.push_back(byte);
    return;
  }
  if (byte == '\x1b') {
    held_.push_back(byte);
    state_ = State::escape;
    continuations_ = 0;
    return;
  }
  if (!utf8_) {
    if (value == 0x9B) {  // the 8-bit CSI
      held_.push_back(byte);
      state_ = State::sequence;
      parameter_ = 0;
      return;
    }
    clean.push_back(byte);
    return;
  }
  // UTF-8: a continuation byte where a character should start is dropped,
  // since libtermkey would take 9Bh there as the 8-bit CSI.
  if (value >= 0x80 && value <= 0xBF) {
    if (continuations_ == 0) {
      drop(clean);
      return;
    }
    --continuations_;
  } else if (value >= 0xC0 && value <= 0xF7) {
    continuations_ = value >= 0xF0 ? 3 : value >= 0xE0 ? 2 : 1;
  } else {
    continuations_ = 0;
    if (value > 0xF7) {
      drop(clean);
      return;
    }
  }
  clean.push_back(byte);
}

void TerminalDecoder::feed(const char* bytes, std::size_t size) {
  if (termKey_ == nullptr) return;
  while (size > 0) {
    std::size_t room = termkey_get_buffer_remaining(termKey_);
    if (room == 0) {
      // The buffer is full of one unfinished sequence: take it as it stands.
      drain(true);
      room = termkey_get_buffer_remaining(termKey_);
      if (room == 0) return;
    }
    // libtermkey answers (size_t)-1 for a full buffer, so never offer more
    // than it has room for.
    const std::size_t offered = size < room ? size : room;
    const std::size_t taken = termkey_push_bytes(termKey_, bytes, offered);
    if (taken == 0 || taken > offered) return;
    bytes += taken;
    size -= taken;
    drain(false);
  }
}

void TerminalDecoder::flush() {
  if (state_ != State::plain) {
    std::string clean;
    endSequence(clean);
    feed(clean.data(), clean.size());
  }
  if (termKey_ != nullptr) drain(true);
}

void TerminalDecoder::drain(bool force) {
  partial_ = false;
  for (;;) {
    // Cleared each time: libtermkey answers some malformed input with a key
    // it has not filled in.
    TermKeyKey key;
    std::memset(&key, 0, sizeof key);
    const TermKeyResult result =
        force ? termkey_getkey_force(termKey_, &key) : termkey_getkey(termKey_, &key);
    if (result == TERMKEY_RES_AGAIN) {
      partial_ = true;
      return;
    }
    if (result != TERMKEY_RES_KEY) return;
    int type = 0;
    std::memcpy(&type, &key.type, sizeof type);
    if (type == TERMKEY_TYPE_MOUSE) {
      addMouse(key);
      continue;
    }
    TerminalEvent event;
    event.key = terminalKeyFromTermKey(key);
    if (event.key.kind != TerminalKey::Kind::none) {
      events_.push_back(event);
    } else if (terminalLogging()) {
      char name[64] = "";
      termkey_strfkey(termKey_, name, sizeof name, &key, TERMKEY_FORMAT_VIM);
      terminalLog("no PC key for %s", name);
    }
  }
}

void TerminalDecoder::addMouse(const TermKeyKey& key) {
  TermKeyMouseEvent kind = TERMKEY_MOUSE_UNKNOWN;
  int button = 0, line = 0, column = 0;
  if (termkey_interpret_mouse(termKey_, &key, &kind, &button, &line, &column) != TERMKEY_RES_KEY) {
    return;
  }
  const std::uint8_t bit = buttonBit(button);
  switch (kind) {
    case TERMKEY_MOUSE_PRESS:
      if (bit == 0) return;  // the wheel has no place in the driver
      buttons_ |= bit;
      break;
    case TERMKEY_MOUSE_DRAG:
      buttons_ |= bit;
      break;
    case TERMKEY_MOUSE_RELEASE:
      // The old report form does not say which button went up.
      buttons_ = button == 0 ? 0 : static_cast<std::uint8_t>(buttons_ & ~bit);
      break;
    default:
      return;
  }
  TerminalEvent event;
  event.kind = TerminalEvent::Kind::mouse;
  event.column = cellFromOrdinal(column);
  event.row = cellFromOrdinal(line);
  event.buttons = buttons_;
  events_.push_back(event);
}

bool TerminalDecoder::next(TerminalEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

bool terminalDeliver(Pc& pc, const TerminalEvent& event) {
  if (event.kind == TerminalEvent::Kind::mouse) {
    mouseDriverEvent(pc, event.column, event.row, event.buttons);
    return true;
  }
  switch (event.key.kind) {
    case TerminalKey::Kind::stroke: {
      std::vector<std::uint8_t> codes;
      pcKeyStroke(event.key.key, event.key.modifiers, codes);
      const std::uint32_t before = keyboardBiosCodes(pc);
      for (std::uint8_t code : codes) keyboardScanCode(pc, code);
      return keyboardBiosCodes(pc) - before == codes.size();
    }
    case TerminalKey::Kind::character:
      keyboardPushWord(pc, event.key.character);
      return true;
    case TerminalKey::Kind::none:
      return true;
  }
  return true;
}

}  // namespace mirvo::platform
