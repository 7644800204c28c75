#include "platform/host/terminal_units.h"

#include <string_view>

namespace mirvo::platform {

namespace {

constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Bytes of the UTF-8 character that starts with `lead` (1 for anything that
// does not start one).
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// The length of the UTF-8 character at `at`: 0 when it is cut short, 1 for
// a byte that is no proper start (it goes out alone).
std::size_t characterLength(const std::string& buffer, std::size_t at) {
  const std::size_t length = utf8Length(static_cast<unsigned char>(buffer[at]));
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= buffer.size()) return 0;
    const auto next = static_cast<unsigned char>(buffer[at + i]);
    if (next < 0x80 || next > 0xBF) return 1;
  }
  return length;
}

}  // namespace

void TerminalUnitSplitter::push(const char* bytes, std::size_t size) {
  buffer_.append(bytes, size);
  while (!buffer_.empty() && takeOne(false)) {
  }
}

void TerminalUnitSplitter::flush() {
  while (!buffer_.empty()) {
    if (!takeOne(true) && !buffer_.empty()) emit(TerminalUnit::Kind::key, buffer_.size());
  }
}

bool TerminalUnitSplitter::next(TerminalUnit& unit) {
  if (units_.empty()) return false;
  unit = std::move(units_.front());
  units_.pop_front();
  return true;
}

void TerminalUnitSplitter::emit(TerminalUnit::Kind kind, std::size_t length) {
  // Parts of one paste join, so that the shell gets them in one write.
  if (kind == TerminalUnit::Kind::paste && !units_.empty() &&
      units_.back().kind == TerminalUnit::Kind::paste) {
    units_.back().bytes.append(buffer_, 0, length);
  } else {
    units_.push_back(TerminalUnit{kind, buffer_.substr(0, length)});
  }
  buffer_.erase(0, length);
}

bool TerminalUnitSplitter::takeOne(bool force) {
  if (inPaste_) {
    const std::size_t end = buffer_.find(kPasteEnd);
    if (end != std::string::npos) {
      inPaste_ = false;
      emit(TerminalUnit::Kind::paste, end + kPasteEnd.size());
      return true;
    }
    // All but what could be the start of the end marker.
    const std::size_t keep = force ? 0 : kPasteEnd.size() - 1;
    if (buffer_.size() <= keep) return false;
    emit(TerminalUnit::Kind::paste, buffer_.size() - keep);
    return true;
  }
  const auto first = static_cast<unsigned char>(buffer_[0]);
  if (first != 0x1B) {
    const std::size_t length = characterLength(buffer_, 0);
    if (length == 0) return false;
    emit(TerminalUnit::Kind::key, length);
    return true;
  }
  if (buffer_.size() < 2) return false;
  const char second = buffer_[1];
  if (second == '\x1b') {  // Esc pressed twice: the first one alone
    emit(TerminalUnit::Kind::key, 1);
    return true;
  }
  if (second == 'O') {  // SS3 and one byte
    if (buffer_.size() < 3) return false;
    emit(TerminalUnit::Kind::key, 3);
    return true;
  }
  if (second != '[') {  // Alt and a character
    const std::size_t length = characterLength(buffer_, 1);
    if (length == 0) return false;
    emit(TerminalUnit::Kind::key, 1 + length);
    return true;
  }
  // A control sequence: parameters and intermediates, then a final byte.
  std::size_t at = 2;
  while (at < buffer_.size()) {
    const auto byte = static_cast<unsigned char>(buffer_[at]);
    if (byte >= 0x40 && byte <= 0x7E) break;
    if (byte < 0x20 || byte > 0x3F || at >= kLongestSequence) {
      // Cut by a byte no sequence holds: what came so far goes alone.
      emit(TerminalUnit::Kind::key, at);
      return true;
    }
    ++at;
  }
  if (at >= buffer_.size()) return false;
  const std::size_t length = at + 1;
  const std::string_view sequence(buffer_.data(), length);
  if (sequence == "\x1b[M") {  // the old mouse report: three raw bytes follow
    if (buffer_.size() < length + 3) return false;
    emit(TerminalUnit::Kind::mouse, length + 3);
    return true;
  }
  if (sequence.size() > 3 && sequence[2] == '<' &&
      (sequence.back() == 'M' || sequence.back() == 'm')) {
    emit(TerminalUnit::Kind::mouse, length);
    return true;
  }
  if (sequence == kPasteStart) {
    inPaste_ = true;
    emit(TerminalUnit::Kind::paste, length);
    return true;
  }
  emit(TerminalUnit::Kind::key, length);
  return true;
}

}  // namespace mirvo::platform
