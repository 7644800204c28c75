// The terminal face: the PC on the user's real terminal. It takes the tty
// over (raw mode, the alternate screen, the keypad's own sequences, SGR
// mouse reports in modes 1000/1002/1006, and xterm's "Alt sends Esc",
// \e[?1036h), and gives everything back on every way out: normal exit,
// exit(), SIGINT, SIGTERM, SIGHUP, SIGQUIT and a crash (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT restore the terminal and then re-raise); a stop
// (SIGTSTP) gives it back until SIGCONT, then takes it again and repaints.
// Before the first graphics screen it asks for the primary device
// attributes, whose answer says whether the terminal shows sixel graphics;
// no frame waits for it, the answer is taken from the input when it comes
// (and, when the program leaves first, for a moment at the end).
//
// At each idle it presents the screen (TerminalRenderer, written in one
// piece to fd 1, which nothing else writes), follows a terminal resize
// (SIGWINCH → videoResize), reads the terminal's bytes, decodes them
// (TerminalDecoder) and hands the keys and mouse reports to the devices. An
// idle that follows another within kIdleWaitMs waits up to that long for
// input, so a program waiting for a key does not spin; one after a longer
// stretch of work only looks.
//
// A resident host (the pty host) may lend the terminal to its shell: while
// `TerminalShellHost::shellShown` says so, the face draws nothing and each
// key, mouse report and paste goes to the shell as the terminal sent it,
// the keys through the PC's keyboard first so that a resident hot-key
// handler can keep them (a kept key never reaches the shell). When a pop-up
// starts the face takes the terminal back for the PC's screen; when it ends
// the host puts the shell's screen and modes back.
//
// Text for the clipboard goes out as one OSC 52 sequence where the terminal
// takes it (TerminalCaps::clipboard), at once, never while the shell
// has the terminal.
//
// Diagnostics go to the file named by MIRVO_LOG, never to the screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/host/terminal_caps.h"
#include "platform/host/terminal_input.h"
#include "platform/host/terminal_render.h"
#include "platform/host/terminal_units.h"
#include "platform/machine/face.h"

namespace mirvo::platform {

// What the first wait of a detached face throws.
struct NoTerminal : std::runtime_error {
  NoTerminal() : std::runtime_error("needs a terminal: standard input and output are not one") {}
};

class TerminalShellHost {
 public:
  virtual ~TerminalShellHost() = default;
  // Asked once at every idle: true while the shell has the terminal (no
  // pop-up runs).
  virtual bool shellShown(Pc& pc) = 0;
  // A pop-up begins: the shell's output stops reaching the terminal.
  virtual void hideShell() = 0;
  // The pop-up ended: the host writes the shell's screen and modes back
  // and lets its output through again.
  virtual void showShell() = 0;
  // The terminal's bytes of one key, mouse report or paste.
  virtual void toShell(std::string_view bytes) = 0;
  // The PC kept a key (a hot key): a pop-up may come at the next tick, so
  // the PC's text screen should show the shell's screen as it is now.
  virtual void keyKept() = 0;
  virtual bool shellWantsMouse() = 0;
};

class TerminalFace final : public Face {
 public:
  static constexpr int kIdleWaitMs = 10;
  // Keys are handed over only while the BIOS buffer has room for them, so a
  // paste waits in the face rather than overflowing the 16-word buffer.
  static constexpr int kKeyBufferRoom = 8;

  explicit TerminalFace(const TerminalCaps& caps);
  ~TerminalFace() override;
  TerminalFace(const TerminalFace&) = delete;
  TerminalFace& operator=(const TerminalFace&) = delete;

  // Takes the terminal over; false with a message when fds 0 and 1 are not
  // a terminal.
  bool start(std::string& error);
  // Whether fds 0 and 1 are a terminal the face can take over.
  static bool terminalPresent();
  // Without a terminal the PC still runs what needs no screen and no keys
  // (the usage, option and start-up errors, /U): the screen is not shown,
  // and the first wait for input or time ends the run with NoTerminal.
  void detach() { detached_ = true; }
  // Gives the terminal back as it was; safe to call more than once.
  void restore();
  // Keeps the rows above the PC's cursor (when any holds text): they are
  // written on the terminal's own screen once it is given back.
  void keepShownScreen(const Pc& pc);
  // Lends the terminal to another program (a command the viewer runs) and
  // takes it back afterwards; the whole screen is repainted at the next idle.
  void handOver();
  void takeBack();

  std::uint16_t rows() const { return rows_; }
  std::uint16_t columns() const { return columns_; }

  // The host that lends the terminal to its shell (null: none). While the
  // shell has it, only the host writes to the terminal.
  void setShellHost(TerminalShellHost* host) { host_ = host; }

  // Puts `text` (UTF-8) on the terminal's clipboard; false when the
  // terminal takes no clipboard text or the terminal is not the PC's now.
  bool copyToClipboard(std::string_view text);

  void idle(Pc& pc) override;
  std::uint64_t nowMs() const override;
  void bell() override;

 private:
  void readSize();
  bool followSize(Pc& pc);
  void askForSixel();
  void takeAttributes(const char* bytes, std::size_t count);
  void awaitLateAnswer();
  void present(Pc& pc);
  void deliverQueued(Pc& pc);
  void write(const std::string& bytes);
  // The idle while the shell has the terminal; the switches between it and
  // the PC's screen.
  void shellIdle(Pc& pc);
  void passToShell(Pc& pc, const TerminalUnit& unit);
  void enterShell();
  void leaveShell();

  TerminalCaps caps_;
  TerminalRenderer renderer_;
  TerminalDecoder decoder_;
  std::deque<TerminalEvent> queued_;  // keys waiting for room in the BIOS key buffer
  std::chrono::steady_clock::time_point start_;
  std::uint64_t lastInputMs_ = 0;
  std::uint64_t lastIdleMs_ = 0;  // when the last idle ended
  std::uint16_t rows_ = 25;
  std::uint16_t columns_ = 80;
  bool started_ = false;
  bool detached_ = false;
  // The device attributes' answer, until it came or kAttributesWaitMs passed.
  static constexpr std::uint64_t kAttributesWaitMs = 300;
  bool askedAttributes_ = false;
  std::uint64_t askedAtMs_ = 0;
  static constexpr std::uint64_t kHeldAnswerMs = 50;  // an answer comes in one piece
  bool awaitingAttributes_ = false;
  std::string attributeBytes_;
  std::string frame_;
  std::string kept_;  // written after the terminal is given back
  // The mouse pointer shows only once the terminal has reported the mouse:
  // until then the PC's pointer stands where the user's mouse is not.
  bool mouseReported_ = false;
  TerminalShellHost* host_ = nullptr;
  bool shellMode_ = false;
  bool shellBefore_ = false;  // the shell has had the terminal once
  TerminalUnitSplitter units_;
};

}  // namespace mirvo::platform
