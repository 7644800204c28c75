// The terminal face: the PC on the user's real terminal. It takes the tty
// over (raw mode, the alternate screen, the keypad's own sequences, SGR
// mouse reports in modes 1000/1002/1006, and xterm's "Alt sends Esc",
// \e[?1036h), and gives everything back on every way out: normal exit,
// exit(), SIGINT, SIGTERM, SIGHUP, SIGQUIT and a crash (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT restore the terminal and then re-raise); a stop
// (SIGTSTP) gives it back until SIGCONT, then takes it again and repaints.
// At start it asks for the primary device attributes and waits up to 300 ms
// for the answer, which says whether the terminal shows sixel graphics.
//
// At each idle it presents the screen (TerminalRenderer, written in one
// piece to fd 1, which nothing else writes), follows a terminal resize
// (SIGWINCH → videoResize), reads the terminal's bytes, decodes them
// (TerminalDecoder) and hands the keys and mouse reports to the devices. It
// waits at most kIdleWaitMs for input, so the PC's clock moves on.
//
// Diagnostics go to the file named by MIRVO_LOG, never to the screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/host/terminal_caps.h"
#include "platform/host/terminal_input.h"
#include "platform/host/terminal_render.h"
#include "platform/machine/face.h"

namespace mirvo::platform {

// What the first wait of a detached face throws.
struct NoTerminal : std::runtime_error {
  NoTerminal() : std::runtime_error("needs a terminal: standard input and output are not one") {}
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
  // Lends the terminal to another program (a command the viewer runs) and
  // takes it back afterwards; the whole screen is repainted at the next idle.
  void handOver();
  void takeBack();

  std::uint16_t rows() const { return rows_; }
  std::uint16_t columns() const { return columns_; }

  void idle(Pc& pc) override;
  std::uint64_t nowMs() const override;
  void bell() override;

 private:
  void readSize();
  void askForSixel();
  void present(Pc& pc);
  void deliverQueued(Pc& pc);
  void write(const std::string& bytes);

  TerminalCaps caps_;
  TerminalRenderer renderer_;
  TerminalDecoder decoder_;
  std::deque<TerminalEvent> queued_;  // keys waiting for room in the BIOS key buffer
  std::chrono::steady_clock::time_point start_;
  std::uint64_t lastInputMs_ = 0;
  std::uint16_t rows_ = 25;
  std::uint16_t columns_ = 80;
  bool started_ = false;
  bool detached_ = false;
  std::string frame_;
};

}  // namespace mirvo::platform
