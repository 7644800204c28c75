// The keyboard BIOS: int 09h (scan codes to key words and shift flags) and
// int 16h (reading the key buffer).
//
// Key words are stored as an enhanced BIOS stores them:
//   - grey cursor keys with E0h as the character (grey Home = 47E0h), grey
//     Enter and grey "/" with E0h as the scan code (E00Dh, E02Fh);
//   - keys an older BIOS had no word for, but whose scan code it knew
//     (Alt+Esc, Alt+Backspace, Alt+punctuation, keypad 5 ...), with F0h as
//     the character;
//   - keys new to the enhanced keyboard (F11, F12, Ctrl+Up ...) with scan
//     codes above 84h.
// The enhanced reads (10h, 11h) return every key, F0h characters turned
// into 00h. The classic reads (00h, 01h) return what an older BIOS would:
// E0h characters become 00h, E0h scan codes become 1Ch or 35h, and words
// with an F0h character or a scan code above 84h are dropped.
#include <array>
#include <memory>
#include <optional>

#include "platform/devices/keyboard.h"
#include "platform/devices/keyboard_internal.h"
#include "platform/machine/bios_data.h"

namespace mirvo::platform {

namespace {

using namespace bios;

constexpr std::uint16_t kNone = 0xFFFF;  // no word for this key in this state

// What each key gives alone, with Shift (the keypad: as a digit), with Ctrl
// and with Alt.
struct KeyWords {
  std::uint16_t normal = kNone, shift = kNone, ctrl = kNone, alt = kNone;
};

constexpr std::array<KeyWords, 0x59> kKeyTable = [] {
  std::array<KeyWords, 0x59> t{};
  auto set = [&t](int scan, std::uint16_t n, std::uint16_t s, std::uint16_t c, std::uint16_t a) {
    t[static_cast<std::size_t>(scan)] = KeyWords{n, s, c, a};
  };
  set(0x01, 0x011B, 0x011B, 0x011B, 0x01F0);  // Esc
  set(0x02, 0x0231, 0x0221, kNone, 0x7800);   // 1 !
  set(0x03, 0x0332, 0x0340, 0x0300, 0x7900);  // 2 @
  set(0x04, 0x0433, 0x0423, kNone, 0x7A00);   // 3 #
  set(0x05, 0x0534, 0x0524, kNone, 0x7B00);   // 4 $
  set(0x06, 0x0635, 0x0625, kNone, 0x7C00);   // 5 %
  set(0x07, 0x0736, 0x075E, 0x071E, 0x7D00);  // 6 ^
  set(0x08, 0x0837, 0x0826, kNone, 0x7E00);   // 7 &
  set(0x09, 0x0938, 0x092A, kNone, 0x7F00);   // 8 *
  set(0x0A, 0x0A39, 0x0A28, kNone, 0x8000);   // 9 (
  set(0x0B, 0x0B30, 0x0B29, kNone, 0x8100);   // 0 )
  set(0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200);  // - _
  set(0x0D, 0x0D3D, 0x0D2B, kNone, 0x8300);   // = +
  set(0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0EF0);  // Backspace
  set(0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500);  // Tab
  set(0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0);  // [ {
  set(0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0);  // ] }
  set(0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0);  // Enter
  set(0x27, 0x273B, 0x273A, kNone, 0x27F0);   // ; :
  set(0x28, 0x2827, 0x2822, kNone, 0x28F0);   // ' "
  set(0x29, 0x2960, 0x297E, kNone, 0x29F0);   // ` ~
  set(0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0);  // \ |
  set(0x33, 0x332C, 0x333C, kNone, 0x33F0);   // , <
  set(0x34, 0x342E, 0x343E, kNone, 0x34F0);   // . >
  set(0x35, 0x352F, 0x353F, kNone, 0x35F0);   // / ?
  set(0x37, 0x372A, 0x372A, 0x9600, 0x37F0);  // keypad *
  set(0x39, 0x3920, 0x3920, 0x3920, 0x3920);  // Space
  // Letters: the rows q..p, a..l, z..m.
  constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int rowStart[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row) {
    for (std::size_t i = 0; i < rows[row].size(); ++i) {
      const int scan = rowStart[row] + static_cast<int>(i);
      const int lower = rows[row][i];
      set(scan, static_cast<std::uint16_t>(scan << 8 | lower),
          static_cast<std::uint16_t>(scan << 8 | (lower - 0x20)),
          static_cast<std::uint16_t>(scan << 8 | (lower - 0x60)),
          static_cast<std::uint16_t>(scan << 8));
    }
  }
  // F1..F10.
  for (int i = 0; i < 10; ++i) {
    set(0x3B + i, static_cast<std::uint16_t>((0x3B + i) << 8),
        static_cast<std::uint16_t>((0x54 + i) << 8), static_cast<std::uint16_t>((0x5E + i) << 8),
        static_cast<std::uint16_t>((0x68 + i) << 8));
  }
  set(0x57, 0x8500, 0x8700, 0x8900, 0x8B00);  // F11
  set(0x58, 0x8600, 0x8800, 0x8A00, 0x8C00);  // F12
  // The keypad: cursor word, digit word, Ctrl word; Alt composes digits.
  set(0x47, 0x4700, 0x4737, 0x7700, kNone);
  set(0x48, 0x4800, 0x4838, 0x8D00, kNone);
  set(0x49, 0x4900, 0x4939, 0x8400, kNone);
  set(0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4AF0);
  set(0x4B, 0x4B00, 0x4B34, 0x7300, kNone);
  set(0x4C, 0x4CF0, 0x4C35, 0x8F00, kNone);
  set(0x4D, 0x4D00, 0x4D36, 0x7400, kNone);
  set(0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4EF0);
  set(0x4F, 0x4F00, 0x4F31, 0x7500, kNone);
  set(0x50, 0x5000, 0x5032, 0x9100, kNone);
  set(0x51, 0x5100, 0x5133, 0x7600, kNone);
  set(0x52, 0x5200, 0x5230, 0x9200, kNone);
  set(0x53, 0x5300, 0x532E, 0x9300, kNone);
  return t;
}();

// Scan codes with a meaning of their own.
constexpr std::uint8_t kCodeE0 = 0xE0;
constexpr std::uint8_t kCodeE1 = 0xE1;
constexpr std::uint8_t kBreakBit = 0x80;
constexpr std::uint8_t kScanCtrl = 0x1D;
constexpr std::uint8_t kScanLeftShift = 0x2A;
constexpr std::uint8_t kScanRightShift = 0x36;
constexpr std::uint8_t kScanAlt = 0x38;
constexpr std::uint8_t kScanCapsLock = 0x3A;
constexpr std::uint8_t kScanNumLock = 0x45;
constexpr std::uint8_t kScanScrollLock = 0x46;  // also Pause/Break after E0h
constexpr std::uint8_t kScanKeypadStar = 0x37;  // Print Screen after E0h
constexpr std::uint8_t kScanEnter = 0x1C;
constexpr std::uint8_t kScanSlash = 0x35;
constexpr std::uint8_t kScanInsert = 0x52;
constexpr std::uint8_t kScanDelete = 0x53;
constexpr std::uint8_t kScanSysReq = 0x54;

constexpr bool isKeypadCursorKey(std::uint8_t scan) {
  return scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E;
}
constexpr bool isLetter(std::uint8_t scan) {
  return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
         (scan >= 0x2C && scan <= 0x32);
}
// The digit a keypad key stands for when Alt composes a character.
constexpr int keypadDigit(std::uint8_t scan) {
  constexpr std::array<std::int8_t, 13> digits = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, -1};
  return digits[static_cast<std::size_t>(scan - 0x47)];
}

constexpr std::uint8_t kKeyboardEoi = 0x20;
constexpr std::uint16_t kPicCommandPort = 0x20;
constexpr std::uint8_t kBreakSeen = 0x80;

constexpr std::uint8_t kPrintScreenInterrupt = 0x05;
constexpr std::uint8_t kCtrlBreakInterrupt = 0x1B;
constexpr std::uint16_t kCtrlPrintScreen = 0x7200;

constexpr std::uint16_t kDefaultStart = kKeyBuffer;
constexpr std::uint16_t kDefaultLimit = kKeyBufferEnd;

// --- The key buffer -------------------------------------------------------

struct Ring {
  std::uint16_t start, limit;
};

// The buffer's bounds from 0040:0080 and 0082; the standard place when a
// program left them unusable.
Ring ringOf(const PcMemory& memory) {
  const std::uint16_t start = memory.read16(at(kKeyBufferStart));
  const std::uint16_t limit = memory.read16(at(kKeyBufferLimit));
  if (start >= limit || limit - start < 4 || ((start | limit) & 1) != 0) {
    return Ring{kDefaultStart, kDefaultLimit};
  }
  return Ring{start, limit};
}

std::uint16_t nextSlot(Ring ring, std::uint16_t slot) {
  const auto next = static_cast<std::uint16_t>(slot + 2);
  return next >= ring.limit ? ring.start : next;
}

bool inRing(Ring ring, std::uint16_t slot) {
  return slot >= ring.start && slot < ring.limit && ((slot - ring.start) & 1) == 0;
}

// Head and tail; a head or tail outside the buffer (memory a program
// overwrote) empties it rather than reading words from elsewhere.
struct Ends {
  Ring ring;
  std::uint16_t head, tail;
};

Ends endsOf(PcMemory& memory) {
  Ends ends{ringOf(memory), memory.read16(at(kKeyBufferHead)), memory.read16(at(kKeyBufferTail))};
  if (!inRing(ends.ring, ends.head) || !inRing(ends.ring, ends.tail)) {
    ends.head = ends.tail = ends.ring.start;
    memory.write16(at(kKeyBufferHead), ends.head);
    memory.write16(at(kKeyBufferTail), ends.tail);
  }
  return ends;
}

bool storeWord(PcMemory& memory, std::uint16_t word) {
  const Ends ends = endsOf(memory);
  const std::uint16_t next = nextSlot(ends.ring, ends.tail);
  if (next == ends.head) return false;
  memory.write16(at(ends.tail), word);
  memory.write16(at(kKeyBufferTail), next);
  return true;
}

std::optional<std::uint16_t> peekWord(PcMemory& memory) {
  const Ends ends = endsOf(memory);
  if (ends.head == ends.tail) return std::nullopt;
  return memory.read16(at(ends.head));
}

void dropWord(PcMemory& memory) {
  const Ends ends = endsOf(memory);
  if (ends.head != ends.tail) memory.write16(at(kKeyBufferHead), nextSlot(ends.ring, ends.head));
}

// --- int 09h --------------------------------------------------------------

class KeyInterrupt {
 public:
  explicit KeyInterrupt(Pc& pc) : pc_(pc), memory_(pc.memory()) {}

  void handle(std::uint8_t code) {
    std::uint8_t status3 = read(kKeyboardStatus3);
    if (code == kCodeE0) {
      write(kKeyboardStatus3, (status3 | kLastWasE0) & ~kLastWasE1);
      return;
    }
    if (code == kCodeE1) {
      write(kKeyboardStatus3, (status3 | kLastWasE1) & ~kLastWasE0);
      return;
    }
    const bool extended = (status3 & kLastWasE0) != 0;
    if (status3 & kLastWasE1) {
      // Pause sends E1 1D 45 E1 9D C5. The Ctrl codes inside it keep the
      // prefix alive; the Num Lock code ends it. The PC does not halt.
      if ((code & ~kBreakBit) == kScanCtrl) return;
      write(kKeyboardStatus3, status3 & ~kLastWasE1);
      return;
    }
    write(kKeyboardStatus3, status3 & ~kLastWasE0);
    const auto scan = static_cast<std::uint8_t>(code & ~kBreakBit);
    // The fake shifts an enhanced keyboard sends around grey keys.
    if (extended && (scan == kScanLeftShift || scan == kScanRightShift)) return;
    if (code & kBreakBit) {
      release(scan, extended);
    } else {
      press(scan, extended);
    }
  }

 private:
  std::uint8_t read(std::uint16_t offset) const { return memory_.read8(at(offset)); }
  void write(std::uint16_t offset, int value) {
    memory_.write8(at(offset), static_cast<std::uint8_t>(value));
  }
  void setBits(std::uint16_t offset, std::uint8_t bits, bool on) {
    const std::uint8_t old = read(offset);
    write(offset, on ? (old | bits) : (old & ~bits));
  }

  // 0040:0017's Ctrl and Alt bits follow the left and right keys.
  void updateCtrlAlt() {
    const std::uint8_t held = read(kShiftFlags2);
    const std::uint8_t status3 = read(kKeyboardStatus3);
    setBits(kShiftFlags, kCtrl, (held & kLeftCtrlHeld) || (status3 & kRightCtrlHeld));
    setBits(kShiftFlags, kAlt, (held & kLeftAltHeld) || (status3 & kRightAltHeld));
  }

  void updateLights() {
    const std::uint8_t flags = read(kShiftFlags);
    write(kKeyboardLeds, (read(kKeyboardLeds) & ~0x07) | ((flags & kScrollLockOn) ? 1 : 0) |
                             ((flags & kNumLockOn) ? 2 : 0) | ((flags & kCapsLockOn) ? 4 : 0));
  }

  // A lock key toggles its state once per press, not on typematic repeats.
  void toggleLock(std::uint8_t heldBit, std::uint8_t onBit) {
    if (read(kShiftFlags2) & heldBit) return;
    setBits(kShiftFlags2, heldBit, true);
    write(kShiftFlags, read(kShiftFlags) ^ onBit);
    updateLights();
  }

  void release(std::uint8_t scan, bool extended) {
    switch (scan) {
      case kScanLeftShift:
        setBits(kShiftFlags, kLeftShift, false);
        return;
      case kScanRightShift:
        setBits(kShiftFlags, kRightShift, false);
        return;
      case kScanCtrl:
        if (extended) {
          setBits(kKeyboardStatus3, kRightCtrlHeld, false);
        } else {
          setBits(kShiftFlags2, kLeftCtrlHeld, false);
        }
        updateCtrlAlt();
        return;
      case kScanAlt:
        if (extended) {
          setBits(kKeyboardStatus3, kRightAltHeld, false);
        } else {
          setBits(kShiftFlags2, kLeftAltHeld, false);
        }
        updateCtrlAlt();
        // Releasing the last Alt key delivers a character composed on the
        // keypad.
        if (!(read(kShiftFlags) & kAlt)) {
          const std::uint8_t composed = read(kAltKeypad);
          write(kAltKeypad, 0);
          if (composed != 0) put(composed);
        }
        return;
      case kScanCapsLock:
        setBits(kShiftFlags2, kCapsLockHeld, false);
        return;
      case kScanNumLock:
        setBits(kShiftFlags2, kNumLockHeld, false);
        return;
      case kScanScrollLock:
        setBits(kShiftFlags2, kScrollLockHeld, false);
        return;
      case kScanInsert:
        setBits(kShiftFlags2, kInsertHeld, false);
        return;
      case kScanSysReq:
        setBits(kShiftFlags2, kSysReqHeld, false);
        return;
      default:
        return;
    }
  }

  void press(std::uint8_t scan, bool extended) {
    const std::uint8_t flags = read(kShiftFlags);
    const bool alt = flags & kAlt;
    const bool ctrl = flags & kCtrl;
    const bool shift = flags & (kLeftShift | kRightShift);
    switch (scan) {
      case kScanLeftShift:
        setBits(kShiftFlags, kLeftShift, true);
        return;
      case kScanRightShift:
        setBits(kShiftFlags, kRightShift, true);
        return;
      case kScanCtrl:
        if (extended) {
          setBits(kKeyboardStatus3, kRightCtrlHeld, true);
        } else {
          setBits(kShiftFlags2, kLeftCtrlHeld, true);
        }
        updateCtrlAlt();
        return;
      case kScanAlt:
        if (extended) {
          setBits(kKeyboardStatus3, kRightAltHeld, true);
        } else {
          setBits(kShiftFlags2, kLeftAltHeld, true);
        }
        updateCtrlAlt();
        return;
      case kScanCapsLock:
        toggleLock(kCapsLockHeld, kCapsLockOn);
        return;
      case kScanNumLock:
        toggleLock(kNumLockHeld, kNumLockOn);
        return;
      case kScanScrollLock:
        if (ctrl) {
          ctrlBreak();
        } else if (!extended) {
          toggleLock(kScrollLockHeld, kScrollLockOn);
        }
        return;
      case kScanSysReq:
        setBits(kShiftFlags2, kSysReqHeld, true);
        return;
      default:
        break;
    }
    if (extended) {
      pressGrey(scan, alt, ctrl);
      return;
    }
    if (scan >= kKeyTable.size()) return;
    const KeyWords& words = kKeyTable[scan];
    if (alt) {
      if (isKeypadCursorKey(scan) && keypadDigit(scan) >= 0) {
        write(kAltKeypad, read(kAltKeypad) * 10 + keypadDigit(scan));
        return;
      }
      write(kAltKeypad, 0);
      if (ctrl && scan == kScanDelete) return;  // Ctrl+Alt+Del: no reboot here
      put(words.alt);
      return;
    }
    if (ctrl) {
      put(words.ctrl);
      return;
    }
    if (isKeypadCursorKey(scan)) {
      const bool digit = ((flags & kNumLockOn) != 0) != shift;
      if (scan == kScanInsert && !digit && !toggleInsert()) return;
      put(digit ? words.shift : words.normal);
      return;
    }
    const bool upper = isLetter(scan) ? (shift != ((flags & kCapsLockOn) != 0)) : shift;
    put(upper ? words.shift : words.normal);
  }

  // The grey keys of the enhanced keyboard: E0h marks them in the word.
  void pressGrey(std::uint8_t scan, bool alt, bool ctrl) {
    if (scan == kScanEnter) {
      put(alt ? 0xA600 : ctrl ? 0xE00A : 0xE00D);
    } else if (scan == kScanSlash) {
      put(alt ? 0xA400 : ctrl ? 0x9500 : 0xE02F);
    } else if (scan == kScanKeypadStar) {
      // Print Screen (Alt+Print Screen arrives as SysRq instead).
      if (ctrl) {
        put(kCtrlPrintScreen);
      } else {
        Registers registers;
        pc_.interrupt(kPrintScreenInterrupt, registers);
      }
    } else if (isKeypadCursorKey(scan)) {
      if (alt) {
        if (ctrl && scan == kScanDelete) return;
        put(static_cast<std::uint16_t>((scan + 0x50) << 8));
        return;
      }
      if (scan == kScanInsert && !ctrl && !toggleInsert()) return;
      const KeyWords& words = kKeyTable[scan];
      put(static_cast<std::uint16_t>(((ctrl ? words.ctrl : words.normal) & 0xFF00) | 0xE0));
    }
  }

  // Insert toggles once per press; false for a typematic repeat, which the
  // BIOS ignores.
  bool toggleInsert() {
    if (read(kShiftFlags2) & kInsertHeld) return false;
    setBits(kShiftFlags2, kInsertHeld, true);
    write(kShiftFlags, read(kShiftFlags) ^ kInsertOn);
    return true;
  }

  void ctrlBreak() {
    const Ring ring = ringOf(memory_);
    memory_.write16(at(kKeyBufferHead), ring.start);
    memory_.write16(at(kKeyBufferTail), ring.start);
    write(kBreakFlag, kBreakSeen);
    Registers registers;
    pc_.interrupt(kCtrlBreakInterrupt, registers);
    put(0x0000);
  }

  void put(std::uint16_t word) {
    if (word == kNone) return;
    // A full buffer drops the key with a beep, as a BIOS does.
    if (!storeWord(memory_, word)) pc_.face().bell();
  }

  Pc& pc_;
  PcMemory& memory_;
};

// --- int 16h --------------------------------------------------------------

// What a read returns for a stored word; nothing for a word the read skips.
std::optional<std::uint16_t> classicForm(std::uint16_t word) {
  const auto scan = static_cast<std::uint8_t>(word >> 8);
  const auto character = static_cast<std::uint8_t>(word);
  if (scan == 0xE0) {
    // Grey Enter and grey "/" look like their main-keyboard keys.
    return static_cast<std::uint16_t>(
        ((character == 0x0D || character == 0x0A) ? kScanEnter : kScanSlash) << 8 | character);
  }
  if (scan > 0x84) return std::nullopt;
  if (character == 0xF0 && scan != 0) return std::nullopt;
  if (character == 0xE0 && scan != 0) return static_cast<std::uint16_t>(word & 0xFF00);
  return word;
}

std::optional<std::uint16_t> enhancedForm(std::uint16_t word) {
  if ((word & 0xFF) == 0xF0 && (word >> 8) != 0) return static_cast<std::uint16_t>(word & 0xFF00);
  return word;
}

using Form = std::optional<std::uint16_t> (*)(std::uint16_t);

// Functions 00h and 10h: wait for a key and take it.
std::uint16_t readKey(Pc& pc, Form form) {
  for (;;) {
    const std::optional<std::uint16_t> word = peekWord(pc.memory());
    if (!word) {
      pc.idle();
      continue;
    }
    dropWord(pc.memory());
    if (const auto shown = form(*word)) return *shown;
  }
}

// Functions 01h and 11h: the next key, left in the buffer. Words the read
// would skip are taken out of the way, as a BIOS does. Finding nothing lets
// time pass, so that a polling loop ends.
std::optional<std::uint16_t> peekKey(Pc& pc, Form form) {
  for (;;) {
    const std::optional<std::uint16_t> word = peekWord(pc.memory());
    if (!word) {
      pc.idle();
      return std::nullopt;
    }
    if (const auto shown = form(*word)) return *shown;
    dropWord(pc.memory());
  }
}

std::uint8_t extendedShiftFlags(const PcMemory& memory) {
  const std::uint8_t held = memory.read8(at(kShiftFlags2));
  const std::uint8_t status3 = memory.read8(at(kKeyboardStatus3));
  // Bits: left Ctrl, left Alt, right Ctrl, right Alt, Scroll, Num, Caps and
  // SysReq held.
  return static_cast<std::uint8_t>((held & (kLeftCtrlHeld | kLeftAltHeld)) |
                                   (status3 & (kRightCtrlHeld | kRightAltHeld)) |
                                   (held & (kScrollLockHeld | kNumLockHeld | kCapsLockHeld)) |
                                   ((held & kSysReqHeld) ? 0x80 : 0));
}

void keyboardService(Pc& pc, Registers& r) {
  switch (r.ah()) {
    case 0x00:  // read a key
      r.ax = readKey(pc, classicForm);
      break;
    case 0x10:  // read a key, enhanced keyboard
      r.ax = readKey(pc, enhancedForm);
      break;
    case 0x01:  // is a key waiting
    case 0x11: {
      const auto word = peekKey(pc, r.ah() == 0x01 ? classicForm : enhancedForm);
      r.setZero(!word);
      if (word) r.ax = *word;
      break;
    }
    case 0x02:  // shift flags
      r.setAl(pc.memory().read8(at(kShiftFlags)));
      break;
    case 0x12:  // shift flags, enhanced keyboard
      r.setAl(pc.memory().read8(at(kShiftFlags)));
      r.setAh(extendedShiftFlags(pc.memory()));
      break;
    case 0x05:  // store a key word
      r.setAl(storeWord(pc.memory(), r.cx) ? 0 : 1);
      break;
    default:  // typematic rate and the rest: nothing to do
      break;
  }
}

}  // namespace

namespace {

// How many scan codes reached the BIOS's own int 09h.
struct BiosCodeCount final : PcDevice {
  std::uint32_t codes = 0;
};
constexpr char kBiosCodeCount[] = "keyboard BIOS codes";

}  // namespace

void keyboardBiosInstall(Pc& pc) {
  PcMemory& memory = pc.memory();
  memory.write16(at(kKeyBufferStart), kDefaultStart);
  memory.write16(at(kKeyBufferLimit), kDefaultLimit);
  memory.write16(at(kKeyBufferHead), kDefaultStart);
  memory.write16(at(kKeyBufferTail), kDefaultStart);
  memory.fill(at(kKeyBuffer).linear(), kKeyBufferEnd - kKeyBuffer, 0);
  memory.write8(at(kShiftFlags), 0);
  memory.write8(at(kShiftFlags2), 0);
  memory.write8(at(kAltKeypad), 0);
  memory.write8(at(kKeyboardStatus3), kEnhancedKeyboard);
  memory.write8(at(kKeyboardLeds), 0);

  auto counter = std::make_unique<BiosCodeCount>();
  BiosCodeCount* count = counter.get();
  pc.attach(kBiosCodeCount, std::move(counter));
  pc.setVector(0x09, pc.addEntry("int 09h keyboard", [&pc, count](Registers&) {
    ++count->codes;
    KeyInterrupt(pc).handle(pc.in8(0x60));
    pc.out8(kPicCommandPort, kKeyboardEoi);
  }));
  pc.setVector(
      0x16, pc.addEntry("int 16h keyboard BIOS", [&pc](Registers& r) { keyboardService(pc, r); }));
  pc.setVector(kCtrlBreakInterrupt, pc.addEntry("int 1Bh Ctrl-Break", [](Registers&) {}));
}

bool keyboardPushWord(Pc& pc, std::uint16_t word) {
  return storeWord(pc.memory(), word);
}

int keyboardBuffered(const Pc& pc) {
  const PcMemory& memory = pc.memory();
  const Ring ring = ringOf(memory);
  const std::uint16_t head = memory.read16(at(kKeyBufferHead));
  const std::uint16_t tail = memory.read16(at(kKeyBufferTail));
  if (!inRing(ring, head) || !inRing(ring, tail)) return 0;
  const int size = ring.limit - ring.start;
  return ((tail - head + size) % size) / 2;
}

std::uint32_t keyboardBiosCodes(const Pc& pc) {
  const auto* count = static_cast<const BiosCodeCount*>(pc.find(kBiosCodeCount));
  return count == nullptr ? 0 : count->codes;
}

void keyboardDiscardWords(Pc& pc) {
  PcMemory& memory = pc.memory();
  memory.write16(at(kKeyBufferHead), memory.read16(at(kKeyBufferTail)));
}

}  // namespace mirvo::platform
