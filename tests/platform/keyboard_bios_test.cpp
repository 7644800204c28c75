// The keyboard BIOS: keystrokes with modifiers to the words int 16h returns,
// the shift flags, the key buffer and Ctrl+Break.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/devices/keyboard.h"
#include "platform/host/headless_pc.h"
#include "platform/machine/bios_data.h"

namespace mirvo::platform {
namespace {

// Feeds scripted keystrokes or raw scan codes to a headless PC and checks what the keyboard BIOS
// makes of them. Input queued on the machine reaches the BIOS only as the PC idles, so deliverAll
// normally stands between queuing and checking; some tests leave it out to exercise a read that
// waits. Results are read through int 16h, the BIOS data area and keyboardBuffered. Lock states,
// held keys and buffered words persist in a machine, so the table tests build a new one per case.
HeadlessOptions keyboardOnly() {
  return {.timer = false, .mouse = false, .dos = false};
}

// Each idle step lets scripted input arrive. Checks made before the script is empty would see only
// part of the keystrokes.
void deliverAll(HeadlessPc& machine) {
  while (!machine.scriptEmpty()) machine.pc().idle();
}

// CX matters only to function 05h, which stores it as a word. Functions 00h and 10h wait when the
// buffer is empty, so callers make sure a key is buffered or still to come.
Registers callKeyboard(Pc& pc, std::uint8_t function, std::uint16_t cx = 0) {
  Registers r;
  r.setAh(function);
  r.cx = cx;
  pc.interrupt(0x16, r);
  return r;
}

// The word waiting, as function 11h or 01h shows it; nothing when empty.
std::optional<std::uint16_t> waiting(Pc& pc, std::uint8_t function) {
  // The status functions report an empty buffer through the zero flag, because AX alone cannot
  // tell: 0000h is a word that can really be waiting, as after Ctrl+Break.
  const Registers r = callKeyboard(pc, function);
  if (r.zero()) return std::nullopt;
  return r.ax;
}

// The key code the viewer's reader makes of a word from function 00h.
int keyCode(std::uint16_t word) {
  // The low byte is the character and the high byte the scan code. A low byte of 0 or E0h means
  // there is no character, so 4700h gives -47h, which is -71, while 1C0Dh gives 13.
  const int character = word & 0xFF;
  const int scan = word >> 8;
  return (character == 0 || character == 0xE0) ? -scan : character;
}

// Comparing text makes a failure show the words in hexadecimal, and gives an empty buffer a value
// of its own, "none".
std::string hex(std::optional<std::uint16_t> word) {
  if (!word) return "none";
  char text[8];
  std::snprintf(text, sizeof text, "%04X", *word);
  return text;
}

std::uint8_t biosByte(HeadlessPc& machine, std::uint16_t offset) {
  return machine.memory().read8(bios::at(offset));
}

// When "keys" has several combinations, only the last may store a word, since the test expects
// exactly one in the buffer. With no classic word, "code" is not checked and stands at 0.
struct KeyCase {
  const char* keys;                      // one combination, or several separated by " "
  std::uint16_t enhanced;                // function 10h
  std::optional<std::uint16_t> classic;  // function 00h; none: an older BIOS drops it
  int code;                              // the viewer's key code from function 00h
};

// Cuts the list at single spaces. For "numlock kp7" it presses the 7 characters before the space,
// then starts again at index 8 for "kp7". Two spaces in a row would pass on an empty name.
void pressAll(HeadlessPc& machine, const std::string& keys) {
  std::size_t start = 0;
  while (start < keys.size()) {
    const std::size_t space = keys.find(' ', start);
    const std::size_t end = space == std::string::npos ? keys.size() : space;
    machine.key(std::string_view(keys).substr(start, end - start));
    start = end + 1;
  }
  deliverAll(machine);
}

constexpr std::optional<std::uint16_t> kDropped = std::nullopt;

// The two word columns show how function 00h differs from 10h. A low byte of E0h on the grey
// cursor keys becomes 0, and a high byte of E0h becomes the main key's scan code, so E00Dh turns
// into 1C0Dh. Words with no older equivalent are dropped.
const KeyCase kKeyCases[] = {
    // Function keys with each modifier.
    {"f1", 0x3B00, 0x3B00, -59},
    {"f10", 0x4400, 0x4400, -68},
    {"shift+f1", 0x5400, 0x5400, -84},
    {"shift+f4", 0x5700, 0x5700, -87},
    {"shift+f5", 0x5800, 0x5800, -88},
    {"ctrl+f1", 0x5E00, 0x5E00, -94},
    {"ctrl+f9", 0x6600, 0x6600, -102},
    {"alt+f1", 0x6800, 0x6800, -104},
    {"alt+f10", 0x7100, 0x7100, -113},
    {"f11", 0x8500, kDropped, 0},
    {"f12", 0x8600, kDropped, 0},
    {"shift+f11", 0x8700, kDropped, 0},
    {"shift+f12", 0x8800, kDropped, 0},
    {"ctrl+f11", 0x8900, kDropped, 0},
    {"alt+f12", 0x8C00, kDropped, 0},
    // Alt with letters, digits and the two keys beside them.
    {"alt+a", 0x1E00, 0x1E00, -30},
    {"alt+h", 0x2300, 0x2300, -35},
    {"alt+z", 0x2C00, 0x2C00, -44},
    {"alt+1", 0x7800, 0x7800, -120},
    {"alt+9", 0x8000, 0x8000, -128},
    {"alt+0", 0x8100, 0x8100, -129},
    {"alt+minus", 0x8200, 0x8200, -130},
    {"alt+equals", 0x8300, 0x8300, -131},
    {"ctrl+alt+h", 0x2300, 0x2300, -35},
    // Alt keys an older BIOS did not know.
    {"alt+esc", 0x0100, kDropped, 0},
    {"alt+backspace", 0x0E00, kDropped, 0},
    {"alt+semicolon", 0x2700, kDropped, 0},
    {"alt+tab", 0xA500, kDropped, 0},
    // Characters and control keys.
    {"esc", 0x011B, 0x011B, 27},
    {"enter", 0x1C0D, 0x1C0D, 13},
    {"backspace", 0x0E08, 0x0E08, 8},
    {"tab", 0x0F09, 0x0F09, 9},
    {"shift+tab", 0x0F00, 0x0F00, -15},
    {"space", 0x3920, 0x3920, 32},
    {"a", 0x1E61, 0x1E61, 97},
    {"A", 0x1E41, 0x1E41, 65},
    {"+", 0x0D2B, 0x0D2B, 43},
    {"-", 0x0C2D, 0x0C2D, 45},
    {"~", 0x297E, 0x297E, 126},
    {"ctrl+a", 0x1E01, 0x1E01, 1},
    {"ctrl+c", 0x2E03, 0x2E03, 3},
    {"ctrl+z", 0x2C1A, 0x2C1A, 26},
    {"ctrl+2", 0x0300, 0x0300, -3},
    {"ctrl+enter", 0x1C0A, 0x1C0A, 10},
    {"ctrl+backspace", 0x0E7F, 0x0E7F, 127},
    // Grey cursor keys and their keypad twins (Num Lock off).
    {"home", 0x47E0, 0x4700, -71},
    {"kp7", 0x4700, 0x4700, -71},
    {"end", 0x4FE0, 0x4F00, -79},
    {"kp1", 0x4F00, 0x4F00, -79},
    {"pgup", 0x49E0, 0x4900, -73},
    {"kp9", 0x4900, 0x4900, -73},
    {"pgdn", 0x51E0, 0x5100, -81},
    {"kp3", 0x5100, 0x5100, -81},
    {"up", 0x48E0, 0x4800, -72},
    {"kp8", 0x4800, 0x4800, -72},
    {"down", 0x50E0, 0x5000, -80},
    {"kp2", 0x5000, 0x5000, -80},
    {"left", 0x4BE0, 0x4B00, -75},
    {"kp4", 0x4B00, 0x4B00, -75},
    {"right", 0x4DE0, 0x4D00, -77},
    {"kp6", 0x4D00, 0x4D00, -77},
    {"del", 0x53E0, 0x5300, -83},
    {"kp.", 0x5300, 0x5300, -83},
    {"ins", 0x52E0, 0x5200, -82},
    {"kp0", 0x5200, 0x5200, -82},
    {"shift+home", 0x47E0, 0x4700, -71},
    {"kp5", 0x4C00, kDropped, 0},
    // Ctrl with cursor keys.
    {"ctrl+home", 0x77E0, 0x7700, -119},
    {"ctrl+kp7", 0x7700, 0x7700, -119},
    {"ctrl+end", 0x75E0, 0x7500, -117},
    {"ctrl+kp1", 0x7500, 0x7500, -117},
    {"ctrl+pgup", 0x84E0, 0x8400, -132},
    {"ctrl+pgdn", 0x76E0, 0x7600, -118},
    {"ctrl+left", 0x73E0, 0x7300, -115},
    {"ctrl+right", 0x74E0, 0x7400, -116},
    {"ctrl+up", 0x8DE0, kDropped, 0},
    {"ctrl+del", 0x93E0, kDropped, 0},
    {"alt+home", 0x9700, kDropped, 0},
    {"alt+pgdn", 0xA100, kDropped, 0},
    // The other grey keys and the keypad's operators.
    {"grey-enter", 0xE00D, 0x1C0D, 13},
    {"ctrl+grey-enter", 0xE00A, 0x1C0A, 10},
    {"alt+grey-enter", 0xA600, kDropped, 0},
    {"kp/", 0xE02F, 0x352F, 47},
    {"ctrl+kp/", 0x9500, kDropped, 0},
    {"kp*", 0x372A, 0x372A, 42},
    {"kp+", 0x4E2B, 0x4E2B, 43},
    {"kp-", 0x4A2D, 0x4A2D, 45},
    {"ctrl+kp*", 0x9600, kDropped, 0},
    // Num Lock turns the keypad into digits, and Shift turns it back.
    {"numlock kp7", 0x4737, 0x4737, 55},
    {"numlock kp.", 0x532E, 0x532E, 46},
    {"numlock shift+kp7", 0x4700, 0x4700, -71},
    {"numlock home", 0x47E0, 0x4700, -71},
    {"shift+kp7", 0x4737, 0x4737, 55},
    // Caps Lock affects letters only, and Shift undoes it.
    {"capslock a", 0x1E41, 0x1E41, 65},
    {"capslock shift+a", 0x1E61, 0x1E61, 97},
    {"capslock 1", 0x0231, 0x0231, 49},
    {"capslock ctrl+a", 0x1E01, 0x1E01, 1},
};

TEST(KeyboardBios, KeystrokesGiveTheWordsOfAnEnhancedBios) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.keys);
    HeadlessPc machine(keyboardOnly());
    Pc& pc = machine.pc();
    pressAll(machine, c.keys);
    // Stop here if the count is wrong: with an empty buffer, the read through function 00h below
    // would wait for a key that never comes.
    ASSERT_EQ(keyboardBuffered(pc), 1);
    // Function 11h has to be asked first. It leaves the word in place, while 01h removes a word
    // that an older BIOS would not return.
    EXPECT_EQ(hex(waiting(pc, 0x11)), hex(c.enhanced));
    EXPECT_EQ(hex(waiting(pc, 0x01)), hex(c.classic));
    if (c.classic) {
      const std::uint16_t word = callKeyboard(pc, 0x00).ax;
      EXPECT_EQ(hex(word), hex(c.classic));
      EXPECT_EQ(keyCode(word), c.code);
    } else {
      // The status call took the word an older BIOS would not return.
      EXPECT_EQ(keyboardBuffered(pc), 0);
    }
  }
}

TEST(KeyboardBios, KeysWithoutAWordStoreNothing) {
  // Raw codes are used because several of these sequences are not plain keystrokes: break codes
  // with no make code, the E1h sequence of Pause, or codes that belong to no key.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> codes;
  };
  const Case cases[] = {
      {"ctrl+alt+del", {0x1D, 0x38, 0x53, 0xD3, 0xB8, 0x9D}},
      {"ctrl+alt+grey del", {0x1D, 0x38, 0xE0, 0x53, 0xE0, 0xD3, 0xB8, 0x9D}},
      {"pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
      {"ctrl+1", {0x1D, 0x02, 0x82, 0x9D}},
      {"sysreq", {0x54, 0xD4}},
      {"modifiers and locks alone", {0x2A, 0xAA, 0x1D, 0x9D, 0x3A, 0xBA, 0x45, 0xC5}},
      {"break codes alone", {0x9E, 0xE0, 0xC8}},
      {"keys no PC keyboard has", {0x55, 0x59, 0x7F, 0xE0, 0x10}},
  };
  for (const Case& c : cases) {
    HeadlessPc machine(keyboardOnly());
    machine.scanCodes(c.codes);
    deliverAll(machine);
    EXPECT_EQ(keyboardBuffered(machine.pc()), 0) << c.name;
    // A full buffer also stores nothing but rings the bell, so silence shows that the keys really
    // had no word.
    EXPECT_EQ(machine.face().bells(), 0) << c.name;
  }
}

// Whatever codes arrive, head and tail must stay inside the buffer and on a word boundary;
// otherwise later stores would overwrite other BIOS data. The fixed seed makes a failure
// repeatable, and the step number is printed with it.
TEST(KeyboardBios, AnyStreamOfCodesKeepsTheBufferWhole) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  std::mt19937 random(2026);
  for (int i = 0; i < 20000; ++i) {
    keyboardScanCode(pc, static_cast<std::uint8_t>(random()));
    const std::uint16_t head = machine.memory().read16(bios::at(bios::kKeyBufferHead));
    const std::uint16_t tail = machine.memory().read16(bios::at(bios::kKeyBufferTail));
    ASSERT_TRUE(head >= bios::kKeyBuffer && head < bios::kKeyBufferEnd && head % 2 == 0) << i;
    ASSERT_TRUE(tail >= bios::kKeyBuffer && tail < bios::kKeyBufferEnd && tail % 2 == 0) << i;
    // About one step in eight takes a word out, so that the pointers keep moving instead of
    // stopping at a full buffer. The count is checked first because function 10h waits when
    // nothing is there.
    if (random() % 8 == 0 && keyboardBuffered(pc) > 0) callKeyboard(pc, 0x10);
  }
}

TEST(KeyboardBios, EnhancedReadTakesTheKeyTheStatusCallShowed) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  // F11 has no classic word, so only the enhanced read returns it. The x behind it must still be
  // there afterwards: scan code 2Dh, character 78h.
  pressAll(machine, "f11 x");
  EXPECT_EQ(callKeyboard(pc, 0x10).ax, 0x8500);
  EXPECT_EQ(callKeyboard(pc, 0x10).ax, 0x2D78);
  EXPECT_FALSE(waiting(pc, 0x11));
}

TEST(KeyboardBios, ClassicReadSkipsKeysAnOlderBiosDropsAndWaitsForTheNext) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  // The keys are left in the script on purpose. The read has to throw away the words of F12 and
  // Ctrl+Up and go back to waiting each time until F2 arrives.
  machine.key("f12");
  machine.key("ctrl+up");
  machine.key("f2");
  // Function 00h waits, taking one scripted keystroke per wait.
  EXPECT_EQ(callKeyboard(pc, 0x00).ax, 0x3C00);
}

// "held" combines the other two bytes: left Ctrl, left Alt and the held locks come from flags2,
// right Ctrl (04h) and right Alt (08h) from flags3. A held Insert sets 80h in flags2 but does not
// appear in it.
struct FlagsCase {
  const char* name;
  std::vector<std::uint8_t> codes;
  std::uint8_t flags;   // 0040:0017
  std::uint8_t flags2;  // 0040:0018
  std::uint8_t flags3;  // 0040:0096, without the enhanced-keyboard bit
  std::uint8_t held;    // int 16h function 12h, AH
};

TEST(KeyboardBios, ShiftFlagsFollowTheKeysHeld) {
  // The flags are those left after the last code. A lock toggles on its first make code only, so
  // three 3Ah in a row switch Caps Lock once. A 9Dh without the E0h prefix lets go of left Ctrl
  // alone, so a right Ctrl still held keeps the common Ctrl bit set.
  const FlagsCase cases[] = {
      {"left shift", {0x2A}, 0x02, 0x00, 0x00, 0x00},
      {"both shifts", {0x2A, 0x36}, 0x03, 0x00, 0x00, 0x00},
      {"right shift after left let go", {0x2A, 0x36, 0xAA}, 0x01, 0x00, 0x00, 0x00},
      {"left ctrl", {0x1D}, 0x04, 0x01, 0x00, 0x01},
      {"right ctrl", {0xE0, 0x1D}, 0x04, 0x00, 0x04, 0x04},
      {"right ctrl still held", {0x1D, 0xE0, 0x1D, 0x9D}, 0x04, 0x00, 0x04, 0x04},
      {"both ctrls let go", {0x1D, 0xE0, 0x1D, 0x9D, 0xE0, 0x9D}, 0x00, 0x00, 0x00, 0x00},
      {"left alt", {0x38}, 0x08, 0x02, 0x00, 0x02},
      {"right alt", {0xE0, 0x38}, 0x08, 0x00, 0x08, 0x08},
      {"ctrl and alt", {0x1D, 0x38}, 0x0C, 0x03, 0x00, 0x03},
      {"caps lock held", {0x3A}, 0x40, 0x40, 0x00, 0x40},
      {"caps lock pressed", {0x3A, 0xBA}, 0x40, 0x00, 0x00, 0x00},
      {"caps lock twice", {0x3A, 0xBA, 0x3A, 0xBA}, 0x00, 0x00, 0x00, 0x00},
      {"caps lock repeating", {0x3A, 0x3A, 0x3A, 0xBA}, 0x40, 0x00, 0x00, 0x00},
      {"num lock", {0x45, 0xC5}, 0x20, 0x00, 0x00, 0x00},
      {"scroll lock", {0x46, 0xC6}, 0x10, 0x00, 0x00, 0x00},
      {"insert", {0xE0, 0x52, 0xE0, 0xD2}, 0x80, 0x00, 0x00, 0x00},
      {"insert held", {0xE0, 0x52}, 0x80, 0x80, 0x00, 0x00},
      {"fake shifts of a grey key",
       {0xE0, 0x2A, 0xE0, 0x47, 0xE0, 0xC7, 0xE0, 0xAA},
       0x00,
       0x00,
       0x00,
       0x00},
      {"pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, 0x00, 0x00, 0x00, 0x00},
  };
  for (const FlagsCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPc machine(keyboardOnly());
    machine.scanCodes(c.codes);
    deliverAll(machine);
    EXPECT_EQ(biosByte(machine, bios::kShiftFlags), c.flags);
    EXPECT_EQ(biosByte(machine, bios::kShiftFlags2), c.flags2);
    // The enhanced-keyboard bit describes the keyboard and not a key, so it is masked out before
    // comparing.
    EXPECT_EQ(biosByte(machine, bios::kKeyboardStatus3) & ~bios::kEnhancedKeyboard, c.flags3);
    const Registers r = callKeyboard(machine.pc(), 0x12);
    // Functions 12h and 02h must both return the same shift byte in AL as the data area holds.
    EXPECT_EQ(r.al(), c.flags);
    EXPECT_EQ(r.ah(), c.held);
    EXPECT_EQ(callKeyboard(machine.pc(), 0x02).al(), c.flags);
  }
}

TEST(KeyboardBios, LockLightsFollowTheLockStates) {
  HeadlessPc machine(keyboardOnly());
  machine.key("capslock");
  machine.key("numlock");
  deliverAll(machine);
  // The low three bits are the lights: 1 for Scroll Lock, 2 for Num Lock and 4 for Caps Lock. Num
  // and Caps together give 6.
  EXPECT_EQ(biosByte(machine, bios::kKeyboardLeds) & 0x07, 0x06);
}

TEST(KeyboardBios, AltWithKeypadDigitsComposesACharacterOnRelease) {
  struct Case {
    std::vector<std::uint8_t> codes;
    std::optional<std::uint16_t> word;
  };
  // Each digit multiplies the number so far by ten and adds itself: 6 and then 5 give 65, which is
  // 41h. Letting go of Alt stores it with scan code 0, as the high byte of 0041h shows.
  const Case cases[] = {
      // Alt down, keypad 6 and 5, Alt up: "A".
      {{0x38, 0x4D, 0xCD, 0x4C, 0xCC, 0xB8}, 0x0041},
      // The grey cursor keys are not digits.
      {{0x38, 0xE0, 0x4D, 0xE0, 0xCD, 0xB8}, 0x9D00},
      // Values past 255 keep the low byte, as a BIOS's byte does: 300 = 2Ch.
      {{0x38, 0x51, 0x52, 0x52, 0xB8}, 0x002C},
      // Another key in between starts the number afresh.
      {{0x38, 0x4D, 0x1E, 0x4C, 0xB8}, 0x1E00},
      // Nothing composed: nothing stored.
      {{0x38, 0xB8}, std::nullopt},
  };
  for (const Case& c : cases) {
    HeadlessPc machine(keyboardOnly());
    machine.scanCodes(c.codes);
    deliverAll(machine);
    // Only the first word waiting is compared. Function 11h shows it as stored, with no
    // translation or dropping on the way.
    EXPECT_EQ(hex(waiting(machine.pc(), 0x11)), hex(c.word));
  }
  // The number in progress ends with the first word above.
  HeadlessPc machine(keyboardOnly());
  // The letter A cuts the number short, so the 6 typed before it is forgotten. Only the 5 is left
  // for the release of Alt, giving 0005h; had the number carried on, it would have been 65, or
  // 0041h.
  machine.scanCodes({0x38, 0x4D, 0x1E, 0x4C, 0xB8});
  deliverAll(machine);
  EXPECT_EQ(callKeyboard(machine.pc(), 0x10).ax, 0x1E00);
  EXPECT_EQ(callKeyboard(machine.pc(), 0x10).ax, 0x0005);
}

TEST(KeyboardBios, BufferHoldsFifteenWordsAndBeepsWhenAKeyIsLost) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  // These are 17 letters for a buffer that holds 15. It has room for 16 words, but one stays
  // unused because equal head and tail mean empty.
  machine.type("abcdefghijklmnopq");
  deliverAll(machine);
  EXPECT_EQ(keyboardBuffered(pc), 15);
  EXPECT_EQ(machine.face().bells(), 2);  // "p" and "q" found the buffer full
  // Function 05h reports a full buffer with 1 in AL, and its word must not show up in what is read
  // next.
  EXPECT_EQ(callKeyboard(pc, 0x05, 0x1234).al(), 1);
  std::string read;
  while (auto word = waiting(pc, 0x01)) read += static_cast<char>(callKeyboard(pc, 0x00).al());
  // Keys that find the buffer full are the ones lost; the words already waiting stay in order.
  EXPECT_EQ(read, "abcdefghijklmno");
}

TEST(KeyboardBios, BufferWrapsAroundItsEnd) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  std::string typed, read;
  bool wrapped = false;
  // Keep a few keys waiting while head and tail go round the buffer twice.
  for (char c = 'a'; c <= 'z'; ++c) {
    machine.type(std::string(1, c));
    deliverAll(machine);
    typed += c;
    const std::uint16_t head = machine.memory().read16(bios::at(bios::kKeyBufferHead));
    const std::uint16_t tail = machine.memory().read16(bios::at(bios::kKeyBufferTail));
    EXPECT_GE(head, bios::kKeyBuffer);
    EXPECT_LT(tail, bios::kKeyBufferEnd);
    // The tail is below the head only after it has passed the end and started again at the
    // beginning. The final check on this flag keeps the test from passing without any wrap.
    if (tail < head) wrapped = true;
    // From "d" on, each new key makes four waiting and one is read, so three stay behind and both
    // pointers move on one word per letter.
    if (keyboardBuffered(pc) > 3) read += static_cast<char>(callKeyboard(pc, 0x00).al());
  }
  while (waiting(pc, 0x01)) read += static_cast<char>(callKeyboard(pc, 0x00).al());
  EXPECT_TRUE(wrapped);
  // Equal strings mean that no letter was lost, doubled or reordered across the wrap.
  EXPECT_EQ(read, typed);
}

TEST(KeyboardBios, StoreFunctionAndPushWordAddWordsAsTyped) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  // AL is 0 when the word was stored. The word from int 16h and the one pushed directly share one
  // queue, so they come out in the order they went in.
  EXPECT_EQ(callKeyboard(pc, 0x05, 0x3B00).al(), 0);
  EXPECT_TRUE(keyboardPushWord(pc, 0x011B));
  EXPECT_EQ(callKeyboard(pc, 0x00).ax, 0x3B00);
  EXPECT_EQ(callKeyboard(pc, 0x00).ax, 0x011B);
}

TEST(KeyboardBios, CorruptBufferPointersReadAsAnEmptyBuffer) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  // The head points far outside the buffer and the tail is odd, so neither can be a valid
  // position. Stray writes by a program can leave such values.
  machine.memory().write16(bios::at(bios::kKeyBufferHead), 0x1234);
  machine.memory().write16(bios::at(bios::kKeyBufferTail), 0x0021);
  EXPECT_FALSE(waiting(pc, 0x11));
  // The next key must also put the pointers right: the word for k, 256Bh, is read back as the
  // first one.
  machine.type("k");
  deliverAll(machine);
  EXPECT_EQ(callKeyboard(pc, 0x00).ax, 0x256B);
}

TEST(KeyboardBios, CtrlBreakEmptiesTheBufferStoresZeroAndRaisesInt1B) {
  for (const char* breakKey : {"ctrl+break", "ctrl+scrolllock"}) {
    SCOPED_TRACE(breakKey);
    HeadlessPc machine(keyboardOnly());
    Pc& pc = machine.pc();
    int breaks = 0;
    int waitingAtBreak = -1;
    // The handler samples the buffer in the middle of the sequence. A count of 0 shows that "abc"
    // was already cleared and the zero word not yet stored; afterwards the count is 1.
    pc.setVector(0x1B, pc.addEntry("test break", [&](Registers&) {
      ++breaks;
      waitingAtBreak = keyboardBuffered(pc);
    }));
    machine.type("abc");
    machine.key(breakKey);
    deliverAll(machine);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(waitingAtBreak, 0);
    // Bit 7 of the break flag is what programs test to learn that Ctrl+Break was pressed.
    EXPECT_EQ(biosByte(machine, bios::kBreakFlag) & 0x80, 0x80);
    EXPECT_EQ(keyboardBuffered(pc), 1);
    const Registers status = callKeyboard(pc, 0x01);
    // The zero flag must be clear although AX is 0, since the stored 0000h counts as a key and
    // does not mean an empty buffer.
    EXPECT_FALSE(status.zero());
    EXPECT_EQ(status.ax, 0x0000);
    EXPECT_EQ(callKeyboard(pc, 0x00).ax, 0x0000);
    // Scroll Lock did not toggle.
    EXPECT_EQ(biosByte(machine, bios::kShiftFlags) & bios::kScrollLockOn, 0);
  }
}

TEST(KeyboardBios, PrintScreenRaisesInt05AndStoresNothing) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  bool printed = false;
  // Replacing vector 05h catches the request itself, so the test does not depend on what printing
  // the screen would do.
  pc.setVector(0x05, pc.addEntry("test print screen", [&](Registers&) { printed = true; }));
  machine.key("prtsc");
  deliverAll(machine);
  EXPECT_TRUE(printed);
  EXPECT_EQ(keyboardBuffered(pc), 0);
}

TEST(KeyboardBios, StatusCallOnAnEmptyBufferLetsTimePass) {
  HeadlessPc machine(keyboardOnly());
  Pc& pc = machine.pc();
  // A program may poll function 01h in a loop until a time has passed. If the call did not move
  // the clock, such a loop would never end, even here where the timer is switched off.
  const std::uint64_t before = pc.nowMs();
  EXPECT_TRUE(callKeyboard(pc, 0x01).zero());
  EXPECT_GT(pc.nowMs(), before);
}

TEST(KeyboardBios, ReadingWaitsUntilAKeyArrives) {
  HeadlessPc machine(keyboardOnly());
  std::uint16_t word = 0;
  // The program starts with no key in the script, so it blocks inside function 00h and start
  // returns with it unfinished. Once Alt+X is queued, run lets the read complete, and only then is
  // "word" set.
  machine.start([&] { word = callKeyboard(machine.pc(), 0x00).ax; });
  EXPECT_FALSE(machine.finished());
  machine.key("alt+x");
  machine.run();
  EXPECT_TRUE(machine.finished());
  EXPECT_EQ(word, 0x2D00);
}

}  // namespace
}  // namespace mirvo::platform
