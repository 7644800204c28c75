/*
 * Builds an emulated PC from a set of options and feeds it queued input events as its code polls.
 * The input methods only append to script_; each poll comes through HeadlessFace::idle, which
 * advances the virtual clock and asks deliverNext to pass the front event to a device. When polls
 * keep finding the queue empty, handOver parks the program's thread and wakes the caller blocked
 * in start or run. The two threads pass the turn through programsTurn_, guarded by mutex_ and
 * signalled by turnChanged_.
 */
#include "platform/host/headless_pc.h"

#include "platform/devices/ems.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/keyboard_keys.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/timer.h"
#include "platform/devices/xms.h"
#include "platform/machine/host_clipboard.h"
#include "platform/machine/private_directory.h"
#include "platform/machine/screen_snapshot.h"

namespace mirvo::platform {

void HeadlessFace::idle(Pc&) {
  ++nowMs_;  // polling takes time, so delays end
  // During a scripted wait a poll neither delivers an event nor counts as starved, so wait(5000)
  // does not hand over after 2000 polls.
  if (nowMs_ < waitUntilMs_) return;
  if (owner_.deliverNext()) {
    starvedPolls_ = 0;
    return;
  }
  if (++starvedPolls_ < HeadlessPc::kStarvedPolls) return;
  starvedPolls_ = 0;
  owner_.handOver();
}

HeadlessPc::HeadlessPc(const HeadlessOptions& options) : face_(*this), pc_(face_) {
  videoInstall(pc_, VideoConfig{options.adapter, options.rows, options.columns});
  if (options.keyboard) keyboardInstall(pc_);
  if (options.timer) timerInstall(pc_);
  if (options.mouse) {
    mouseDriverInstall(pc_);
  } else {
    mouseDriverAbsent(pc_);
  }
  if (options.dos) emudosKernelInstall(pc_, options.dosConfig);
  if (options.emsPages != 0) emsInstall(pc_, EmsConfig{options.emsPages});
  if (options.dos && options.xmsKilobytes != 0) xmsInstall(pc_, XmsConfig{options.xmsKilobytes});
  if (!options.privateDirectory.empty()) {
    // The path is captured by value because the callback can outlive the caller's options.
    pcAttachPrivateDirectory(pc_, [path = options.privateDirectory] { return path; });
  }
  if (options.clipboard) {
    pcAttachClipboard(pc_, [this](std::string_view text) {
      face_.clipboardTexts_.emplace_back(text);
      return true;
    });
  }
}

HeadlessPc::~HeadlessPc() {
  if (!program_) return;
  {
    std::unique_lock lock(mutex_);
    // A parked program is woken with poweringOff_ set, so handOver throws and the thread unwinds.
    // Without that wake-up, join would block forever.
    if (!finished_) {
      poweringOff_ = true;
      programsTurn_ = true;
      turnChanged_.notify_all();
    }
  }
  program_->join();
}

void HeadlessPc::key(std::string_view combination) {
  KeyModifiers modifiers;
  std::string_view rest = combination;
  for (;;) {
    const auto plus = rest.find('+');
    // A plus sign at the very end is the key itself: "ctrl++" sheds "ctrl+", leaving "+", which
    // stops the loop here.
    if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
    const std::string_view prefix = rest.substr(0, plus);
    if (prefix == "shift") {
      modifiers.shift = true;
    } else if (prefix == "ctrl") {
      modifiers.ctrl = true;
    } else if (prefix == "alt") {
      modifiers.alt = true;
    } else {
      break;
    }
    rest.remove_prefix(plus + 1);
  }
  std::optional<PcKey> pcKey = pcKeyFromName(rest);
  if (!pcKey && rest.size() == 1) {
    if (auto typed = pcKeyForCharacter(rest[0])) {
      pcKey = typed->first;
      modifiers.shift = modifiers.shift || typed->second;
    }
  }
  // The next step dereferences pcKey, so this call must not return.
  if (!pcKey) pc_.fault("the script names no key \"" + std::string(combination) + "\"");
  std::vector<std::uint8_t> codes;
  pcKeyStroke(*pcKey, modifiers, codes);
  scanCodes(std::move(codes));
}

void HeadlessPc::type(std::string_view text) {
  for (char character : text) key(std::string_view(&character, 1));
}

void HeadlessPc::scanCodes(std::vector<std::uint8_t> codes) {
  script_.push_back(Event{Event::Kind::scanCodes, std::move(codes)});
}

void HeadlessPc::keyWord(std::uint16_t word) {
  Event event{Event::Kind::keyWord, {}};
  event.word = word;
  script_.push_back(std::move(event));
}

void HeadlessPc::mouse(std::uint16_t column, std::uint16_t row, std::uint8_t buttons) {
  Event event{Event::Kind::mouse, {}};
  event.column = column;
  event.row = row;
  event.buttons = buttons;
  script_.push_back(std::move(event));
}

void HeadlessPc::click(std::uint16_t column, std::uint16_t row, std::uint8_t button) {
  // Press and release are separate events, so the program gets a poll in between and can see the
  // button down.
  mouse(column, row, button);
  mouse(column, row, 0);
}

void HeadlessPc::wheel(std::uint16_t column, std::uint16_t row, int notches) {
  Event event{Event::Kind::wheel, {}};
  event.column = column;
  event.row = row;
  event.notches = notches;
  script_.push_back(std::move(event));
}

void HeadlessPc::wait(std::uint64_t ms) {
  Event event{Event::Kind::wait, {}};
  event.ms = ms;
  script_.push_back(std::move(event));
}

bool HeadlessPc::deliverNext() {
  if (script_.empty()) return false;
  Event event = std::move(script_.front());
  script_.pop_front();
  switch (event.kind) {
    case Event::Kind::scanCodes:
      for (std::uint8_t code : event.codes) keyboardScanCode(pc_, code);
      break;
    case Event::Kind::keyWord:
      keyboardPushWord(pc_, event.word);
      break;
    case Event::Kind::mouse:
      mouseDriverEvent(pc_, event.column, event.row, event.buttons);
      break;
    case Event::Kind::wheel:
      // Moves the pointer first, keeping the buttons as they are, so the wheel turns at the
      // event's position.
      mouseDriverEvent(pc_, event.column, event.row, mouseDriverButtons(pc_));
      mouseDriverWheel(pc_, event.notches);
      break;
    case Event::Kind::wait:
      // With the clock at 500, a wait of 100 sets 600: polls at 501 to 599 return early and the
      // one at 600 takes the next event.
      face_.waitUntilMs_ = face_.nowMs_ + event.ms;
      break;
  }
  return true;
}

void HeadlessPc::handOver() {
  // Only the program's thread may park here; on another thread nobody would be waiting to take the
  // turn.
  if (!program_ || std::this_thread::get_id() != programThread_) {
    pc_.fault("the program waits for input and the script has no more");
  }
  std::unique_lock lock(mutex_);
  programsTurn_ = false;
  turnChanged_.notify_all();
  turnChanged_.wait(lock, [this] { return programsTurn_; });
  if (poweringOff_) throw PcPowerOff{};
}

void HeadlessPc::start(std::function<void()> program) {
  if (program_) pc_.fault("a program is already running on this PC");
  // Held until the wait below releases it, so the new thread cannot pass its first lock before
  // programThread_ is set, which handOver compares against.
  std::unique_lock lock(mutex_);
  programsTurn_ = true;
  program_.emplace([this, program = std::move(program)] {
    {
      std::unique_lock threadLock(mutex_);
      turnChanged_.wait(threadLock, [this] { return programsTurn_; });
    }
    try {
      pc_.runProgram([&] {
        program();
        return 0;
      });
    } catch (const PcPowerOff&) {
    } catch (const PcFault& fault) {
      fault_ = fault.what();
    }
    std::unique_lock threadLock(mutex_);
    // Reached after a normal end, a power-off or a PcFault, so the caller blocked in start or run
    // wakes in each case.
    finished_ = true;
    programsTurn_ = false;
    turnChanged_.notify_all();
  });
  programThread_ = program_->get_id();
  turnChanged_.wait(lock, [this] { return !programsTurn_; });
}

void HeadlessPc::run() {
  // A finished program would never give the turn back, and the wait below would not end.
  if (!program_ || finished_) return;
  face_.starvedPolls_ = 0;
  std::unique_lock lock(mutex_);
  programsTurn_ = true;
  turnChanged_.notify_all();
  turnChanged_.wait(lock, [this] { return !programsTurn_; });
}

std::string HeadlessPc::screen() const {
  return screenSnapshot(pc_);
}

}  // namespace mirvo::platform
