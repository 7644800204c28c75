// The headless face: the PC as tests see it. A virtual clock, a script of
// keys, mouse events and waits delivered one per wait of the program, and
// direct access to memory, vectors, video memory and files.
//
// A program under test runs on a thread of its own, and only one of the two
// threads runs at any time, so every run is deterministic:
//
//   HeadlessPc machine({.adapter = AdapterClass::vga});
//   machine.start([] { result = menuRun(...); });   // runs until it waits
//   EXPECT_EQ(machine.screen(), golden("file-menu"));
//   machine.key("down"); machine.key("enter");
//   machine.run();                                   // until it waits or ends
//
// The program "waits" when it has polled for input a while (two virtual
// seconds) and the script is empty. Code may also be called directly on the
// test's thread; a wait with an empty script is then a fault.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/devices/video.h"
#include "platform/emudos/emudos_kernel.h"
#include "platform/machine/face.h"
#include "platform/machine/pc.h"

namespace mirvo::platform {

struct HeadlessOptions {
  AdapterClass adapter = AdapterClass::vga;
  std::uint16_t rows = 25;
  std::uint16_t columns = 80;
  bool keyboard = true;
  bool timer = true;
  bool mouse = true;
  bool dos = true;
  DosConfig dosConfig;
  // Expanded and extended memory: none unless asked for (the XMS driver
  // needs DOS's multiplex interrupt beneath it).
  std::uint16_t emsPages = 0;
  std::uint16_t xmsKilobytes = 0;
  // The PC's private directory (swap files): a host directory the test
  // made; "" for none.
  std::string privateDirectory;
  // The host's clipboard: the face keeps each text sent to it.
  bool clipboard = true;
};

class HeadlessPc;

class HeadlessFace final : public Face {
 public:
  explicit HeadlessFace(HeadlessPc& owner) : owner_(owner) {}
  void idle(Pc& pc) override;
  std::uint64_t nowMs() const override { return nowMs_; }
  void bell() override { ++bells_; }

  int bells() const { return bells_; }
  void advanceMs(std::uint64_t ms) { nowMs_ += ms; }
  // Every text sent to the host's clipboard, in order.
  const std::vector<std::string>& clipboardTexts() const { return clipboardTexts_; }

 private:
  friend class HeadlessPc;
  HeadlessPc& owner_;
  std::uint64_t nowMs_ = 0;
  int bells_ = 0;
  std::vector<std::string> clipboardTexts_;
  int starvedPolls_ = 0;
  std::uint64_t waitUntilMs_ = 0;
};

class HeadlessPc {
 public:
  static constexpr int kStarvedPolls = 2000;  // virtual ms of polling before "waits"

  explicit HeadlessPc(const HeadlessOptions& options = {});
  ~HeadlessPc();
  HeadlessPc(const HeadlessPc&) = delete;
  HeadlessPc& operator=(const HeadlessPc&) = delete;

  Pc& pc() { return pc_; }
  HeadlessFace& face() { return face_; }
  PcMemory& memory() { return pc_.memory(); }

  // The script. Each call queues one event; the program takes one event per
  // wait. `key` takes "a", "f1", "alt+f", "shift+f4", "ctrl+end", "esc" ...
  void key(std::string_view combination);
  void type(std::string_view text);  // printable ASCII, one keystroke each
  void scanCodes(std::vector<std::uint8_t> codes);
  void keyWord(std::uint16_t word);
  void mouse(std::uint16_t column, std::uint16_t row, std::uint8_t buttons);
  void click(std::uint16_t column, std::uint16_t row, std::uint8_t button = 1);
  // The wheel turned over (column, row): positive notches towards the user.
  void wheel(std::uint16_t column, std::uint16_t row, int notches);
  void wait(std::uint64_t ms);
  bool scriptEmpty() const { return script_.empty(); }

  // Running a program on its own thread.
  void start(std::function<void()> program);
  void run();
  bool finished() const { return finished_; }
  // The fault that stopped the program, if one did.
  const std::string& faultMessage() const { return fault_; }

  // The screen as text and attributes, the format of tests/golden/.
  std::string screen() const;

 private:
  friend class HeadlessFace;
  struct Event {
    enum class Kind { scanCodes, keyWord, mouse, wheel, wait } kind;
    std::vector<std::uint8_t> codes;
    std::uint16_t word = 0;
    std::uint16_t column = 0, row = 0;
    std::uint8_t buttons = 0;
    int notches = 0;
    std::uint64_t ms = 0;
  };
  bool deliverNext();
  void handOver();  // program thread: let the test run until `run`

  HeadlessFace face_;
  Pc pc_;
  std::deque<Event> script_;

  std::mutex mutex_;
  std::condition_variable turnChanged_;
  bool programsTurn_ = false;
  bool poweringOff_ = false;
  bool finished_ = false;
  std::string fault_;
  std::optional<std::thread> program_;
  std::thread::id programThread_;
};

// Thrown on the program thread when the test ends while the program waits.
struct PcPowerOff {};

}  // namespace mirvo::platform
