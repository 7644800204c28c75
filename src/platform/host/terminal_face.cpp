#include "platform/host/terminal_face.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/devices/keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/video.h"
#include "platform/host/runtime_dir.h"
#include "platform/host/terminal_clipboard.h"
#include "platform/host/terminal_log.h"
#include "platform/machine/bios_data.h"

namespace mirvo::platform {

namespace {

// What a signal handler needs to give the terminal back, kept where it can
// reach it without allocating: the saved termios and the bytes to write.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  termios saved{};
  char bytes[512] = {};
  std::size_t length = 0;
  // To take the terminal over again after a stop (SIGTSTP, then SIGCONT).
  termios raw{};
  char enter[512] = {};
  std::size_t enterLength = 0;
};
RestoreState restoreState;
volatile sig_atomic_t resized = 0;
// While another program has the terminal, Ctrl+C and Ctrl+\ are its own:
// they reach it (its handlers are the defaults again after exec) and must
// not end the viewer waiting for it.
volatile sig_atomic_t handedOver = 0;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previousActions[NSIG];

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Async-signal-safe: write() and tcsetattr() only.
void restoreTerminal() {
  if (!restoreState.active) return;
  restoreState.active = 0;
  writeAll(STDOUT_FILENO, restoreState.bytes, restoreState.length);
  tcsetattr(STDIN_FILENO, TCSANOW, &restoreState.saved);
}

void onSignal(int number) {
  if (handedOver && (number == SIGINT || number == SIGQUIT)) return;
  const int savedErrno = errno;
  restoreTerminal();
  runtimeDirectoryRemove();  // exit handlers do not run on a signal
  // Let the signal do what it did before: the previous handler (a
  // sanitizer's report) or the default (end the process, dump core).
  sigaction(number, &previousActions[number], nullptr);
  raise(number);
  errno = savedErrno;
}

void onResize(int) {
  resized = 1;
}

// Stopped from outside (kill -TSTP; Ctrl+Z reaches the PC as a key): give
// the terminal back while stopped, take it again on SIGCONT and repaint.
void onStop(int number) {
  const int savedErrno = errno;
  const bool wasActive = restoreState.active != 0;
  restoreTerminal();
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  struct sigaction ours {};
  sigaction(number, &standard, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, number);
  raise(number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);  // stops here until SIGCONT
  sigaction(number, &ours, nullptr);
  if (wasActive) {
    tcsetattr(STDIN_FILENO, TCSANOW, &restoreState.raw);
    writeAll(STDOUT_FILENO, restoreState.enter, restoreState.enterLength);
    restoreState.active = 1;
    resized = 1;  // the screen is repainted at the next idle
  }
  errno = savedErrno;
}

void installHandlers() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int number : kFatalSignals) sigaction(number, &action, &previousActions[number]);
  for (int number : kEndingSignals) sigaction(number, &action, &previousActions[number]);
  struct sigaction resize {};
  resize.sa_handler = onResize;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, &previousActions[SIGWINCH]);
  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &previousActions[SIGTSTP]);
  // A write past the file size limit (ulimit -f) fails with EFBIG, an
  // ordinary write error the program reports, instead of ending it.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &previousActions[SIGXFSZ]);
}

void removeHandlers() {
  for (int number : kFatalSignals) sigaction(number, &previousActions[number], nullptr);
  for (int number : kEndingSignals) sigaction(number, &previousActions[number], nullptr);
  sigaction(SIGWINCH, &previousActions[SIGWINCH], nullptr);
  sigaction(SIGTSTP, &previousActions[SIGTSTP], nullptr);
  sigaction(SIGXFSZ, &previousActions[SIGXFSZ], nullptr);
}

// Mouse modes: report presses and releases (1000), motion while a button is
// held (1002), in the SGR form (1006), which has no limit on coordinates.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Alt sends Esc before the key: saved first, and restored after turning it
// off, where the terminal can save private modes.
constexpr char kAltEscapeOn[] = "\x1b[?1036s\x1b[?1036h";
constexpr char kAltEscapeOff[] = "\x1b[?1036l\x1b[?1036r";

}  // namespace

TerminalFace::TerminalFace(const TerminalCaps& caps)
    : caps_(caps),
      renderer_(caps),
      decoder_(caps.term, caps.utf8),
      start_(std::chrono::steady_clock::now()) {}

TerminalFace::~TerminalFace() {
  restore();
}

bool TerminalFace::start(std::string& error) {
  if (started_) return true;
  termios saved{};
  if (!terminalPresent() || tcgetattr(STDIN_FILENO, &saved) != 0) {
    error = NoTerminal().what();
    return false;
  }
  std::string leave = "\x1b[0m";
  leave += kMouseOff;
  leave += kAltEscapeOff;
  leave += caps_.keypadOff;
  leave += caps_.cursorStyleReset;
  leave += "\x1b[?25h";
  // Without an alternate screen, at least leave a clean one.
  leave += caps_.leaveScreen.empty() ? std::string("\x1b[H\x1b[2J") : caps_.leaveScreen;
  if (leave.size() > sizeof restoreState.bytes) leave.resize(sizeof restoreState.bytes);
  std::memcpy(restoreState.bytes, leave.data(), leave.size());
  restoreState.length = leave.size();
  restoreState.saved = saved;

  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  std::string enter = caps_.enterScreen;
  enter += caps_.keypadOn;
  enter += kAltEscapeOn;
  enter += kMouseOn;
  enter += "\x1b[?25l";
  if (enter.size() > sizeof restoreState.enter) enter.resize(sizeof restoreState.enter);
  std::memcpy(restoreState.enter, enter.data(), enter.size());
  restoreState.enterLength = enter.size();
  restoreState.raw = raw;

  installHandlers();
  static const bool atExit = std::atexit(restoreTerminal) == 0;
  (void)atExit;
  restoreState.active = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  write(enter);
  started_ = true;
  readSize();
  terminalLog("terminal %s: %ux%u, colours %d, %s", caps_.term.c_str(), columns_, rows_,
              static_cast<int>(caps_.colors), caps_.utf8 ? "UTF-8" : "ASCII");
  return true;
}

bool TerminalFace::terminalPresent() {
  return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
}

void TerminalFace::restore() {
  if (!started_) return;
  awaitLateAnswer();
  started_ = false;
  restoreTerminal();
  removeHandlers();
  if (!kept_.empty()) write(kept_);
  kept_.clear();
}

void TerminalFace::keepShownScreen(const Pc& pc) {
  // Under a resident host the screen is the shell's, which has the terminal.
  if (host_ != nullptr || shellBefore_) return;
  const VideoScreen screen = videoScreen(pc);
  if (!started_ || screen.graphics || screen.cells == nullptr) return;
  const int rows = std::min<int>(screen.cursorRow, screen.rows);
  bool any = false;
  for (int i = 0; i < rows * screen.columns && !any; ++i) {
    const std::uint8_t c = screen.cells[i * 2];
    any = c != ' ' && c != 0;
  }
  if (any) kept_ = terminalScreenLines(screen, rows, caps_);
}

// Asks the terminal whether it shows sixel graphics, once, when the first
// graphics screen is to be shown (text needs no answer, and a question
// never asked leaves no answer behind for the shell). That frame does not
// wait: it shows in block symbols, and the answer is taken from the input
// whenever it comes (takeAttributes).
void TerminalFace::askForSixel() {
  if (askedAttributes_) return;
  askedAttributes_ = true;
  askedAtMs_ = nowMs();
  write(kDeviceAttributesRequest);
  awaitingAttributes_ = true;
  attributeBytes_.clear();
}

// Leaving while the answer may still come: it is waited for a moment and
// taken, so that it does not reach the program that gets the terminal next.
void TerminalFace::awaitLateAnswer() {
  while (awaitingAttributes_) {
    const std::uint64_t since = nowMs() - askedAtMs_;
    if (since >= kAttributesWaitMs) break;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, static_cast<int>(kAttributesWaitMs - since)) <= 0) break;
    char chunk[256];
    const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
    if (count <= 0) break;
    attributeBytes_.append(chunk, static_cast<std::size_t>(count));
    if (terminalFindDeviceAttributes(attributeBytes_).found) break;
  }
  awaitingAttributes_ = false;
  attributeBytes_.clear();
}

// While the answer is awaited, input goes through here: an answer is taken
// out (and, when it brings sixel, the screen is drawn anew with it), what
// may be the start of one is held for the next read, everything else goes
// on to the decoder at once. After kAttributesWaitMs nothing is held.
void TerminalFace::takeAttributes(const char* bytes, std::size_t count) {
  attributeBytes_.append(bytes, count);
  const DeviceAttributes answer = terminalFindDeviceAttributes(attributeBytes_);
  if (answer.found) {
    attributeBytes_.erase(answer.begin, answer.length);
    awaitingAttributes_ = false;
    if (answer.sixel != caps_.sixel) {
      caps_.sixel = answer.sixel;
      renderer_ = TerminalRenderer(caps_);
      readSize();
    }
    terminalLog("device attributes: %s", answer.sixel ? "sixel" : "no sixel");
  }
  std::size_t keep = attributeBytes_.size();
  if (awaitingAttributes_ && nowMs() - askedAtMs_ < kAttributesWaitMs) {
    // Hold from the last Esc when what follows could still become "\e[?...c".
    const std::size_t escape = attributeBytes_.rfind('\x1b');
    if (escape != std::string::npos) {
      const std::string_view tail = std::string_view(attributeBytes_).substr(escape);
      const std::string_view start = "\x1b[?";
      const bool prefix =
          tail.size() <= start.size()
              ? start.starts_with(tail)
              : tail.starts_with(start) &&
                    tail.find_first_not_of("0123456789;", start.size()) == std::string_view::npos;
      if (prefix) keep = escape;
    }
  } else {
    awaitingAttributes_ = false;
  }
  if (keep > 0) decoder_.push(attributeBytes_.data(), keep);
  attributeBytes_.erase(0, keep);
}

void TerminalFace::handOver() {
  if (!started_ || handedOver) return;
  awaitLateAnswer();
  handedOver = 1;
  restoreTerminal();
}

void TerminalFace::takeBack() {
  if (!started_ || !handedOver) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &restoreState.raw);
  writeAll(STDOUT_FILENO, restoreState.enter, restoreState.enterLength);
  restoreState.active = 1;
  handedOver = 0;
  resized = 1;  // the other program may have resized it; repaint whole
}

// A resize the program sees only when the size changed (true): a stop and
// a continue, or a command that had the terminal, repaint without one.
bool TerminalFace::followSize(Pc& pc) {
  const std::uint16_t rows = rows_;
  const std::uint16_t columns = columns_;
  readSize();
  if (rows == rows_ && columns == columns_) return false;
  videoResize(pc, rows_, columns_);
  terminalLog("resized to %ux%u", columns_, rows_);
  return true;
}

void TerminalFace::readSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
    renderer_.setCellPixels(size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row);
  }
  renderer_.setSize(rows_, columns_);
}

std::uint64_t TerminalFace::nowMs() const {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start_)
                                        .count());
}

void TerminalFace::write(const std::string& bytes) {
  writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void TerminalFace::bell() {
  // While the shell has the terminal its host alone writes there.
  if (started_ && !shellMode_) write("\a");
}

bool TerminalFace::copyToClipboard(std::string_view text) {
  if (!started_ || shellMode_ || !caps_.clipboard) return false;
  write(terminalClipboardSequence(text));
  return true;
}

void TerminalFace::present(Pc& pc) {
  const VideoScreen screen = videoScreen(pc);
  if (screen.graphics) askForSixel();
  // The cursor's scan lines, start in the high byte and end in the low.
  const std::uint16_t shape = pc.memory().read16(bios::at(bios::kCursorShape));
  const int start = (shape >> 8) & 0x1F;
  const int end = shape & 0x1F;
  const bool block = end >= start && (end - start + 1) * 2 >= screen.charHeight;
  frame_.clear();
  MousePointer pointer = mousePointer(pc);
  if (!mouseReported_) pointer.visible = false;
  renderer_.render(screen, pointer, frame_, block);
  if (!frame_.empty()) write(frame_);
}

void TerminalFace::deliverQueued(Pc& pc) {
  while (!queued_.empty()) {
    const TerminalEvent& event = queued_.front();
    if (event.kind == TerminalEvent::Kind::key && keyboardBuffered(pc) > kKeyBufferRoom) return;
    const TerminalEvent taken = event;
    queued_.pop_front();
    if (taken.kind == TerminalEvent::Kind::mouse) mouseReported_ = true;
    terminalDeliver(pc, taken);
  }
}

// The shell's programs set the terminal's modes for themselves, on its main
// screen: the first time the shell has the terminal the face leaves the
// alternate screen and turns its own modes off; a stop or the end gives the
// terminal back from there.
void TerminalFace::enterShell() {
  if (!shellBefore_) {
    shellBefore_ = true;
    std::string leave = "\x1b[0m";
    leave += kMouseOff;
    leave += caps_.keypadOff;
    leave += caps_.leaveScreen;
    leave += "\x1b[H\x1b[2J\x1b[?25h";
    write(leave);
    std::string bytes = "\x1b[0m";
    bytes += kMouseOff;
    bytes += "\x1b[?2004l\x1b[?1004l";
    bytes += kAltEscapeOff;
    bytes += caps_.keypadOff;
    bytes += caps_.cursorStyleReset;
    bytes += "\x1b[?25h";
    if (bytes.size() > sizeof restoreState.bytes) bytes.resize(sizeof restoreState.bytes);
    restoreState.active = 0;
    std::memcpy(restoreState.bytes, bytes.data(), bytes.size());
    restoreState.length = bytes.size();
    std::memcpy(restoreState.enter, kAltEscapeOn, sizeof kAltEscapeOn - 1);
    restoreState.enterLength = sizeof kAltEscapeOn - 1;
    restoreState.active = 1;
  }
  queued_.clear();
  units_ = TerminalUnitSplitter();
  host_->showShell();
}

// A pop-up: the PC's screen from nothing, with the face's own modes (the
// shell's program may have changed any of them).
void TerminalFace::leaveShell() {
  host_->hideShell();
  std::string enter = "\x1b[0m\x1b(B\x0f\x1b[?2004l\x1b[?1004l\x1b[?9l\x1b[?1003l\x1b[?1005l";
  enter += "\x1b[?1015l\x1b[?1016l";
  enter += caps_.keypadOn;
  enter += kMouseOn;
  enter += "\x1b[?25l";
  write(enter);
  renderer_ = TerminalRenderer(caps_);
  readSize();
}

void TerminalFace::passToShell(Pc& pc, const TerminalUnit& unit) {
  switch (unit.kind) {
    case TerminalUnit::Kind::paste:
      host_->toShell(unit.bytes);
      return;
    case TerminalUnit::Kind::mouse:
      if (host_->shellWantsMouse()) host_->toShell(unit.bytes);
      return;
    case TerminalUnit::Kind::key:
      break;
  }
  // The PC's keyboard sees the key first: one its resident handler keeps is
  // a hot key, which the shell never gets.
  decoder_.push(unit.bytes.data(), unit.bytes.size());
  decoder_.flush();
  bool reached = true;
  TerminalEvent event;
  while (decoder_.next(event)) {
    if (event.kind == TerminalEvent::Kind::key && !terminalDeliver(pc, event)) reached = false;
  }
  keyboardDiscardWords(pc);
  if (reached) {
    host_->toShell(unit.bytes);
  } else {
    host_->keyKept();
  }
}

void TerminalFace::shellIdle(Pc& pc) {
  if (resized) {
    resized = 0;
    // The same size after a stop: the terminal may show anything now.
    if (!followSize(pc)) {
      host_->hideShell();
      host_->showShell();
    }
  }
  int timeoutMs = kIdleWaitMs;
  if (units_.hasPartial()) {
    const std::uint64_t since = nowMs() - lastInputMs_;
    timeoutMs = since >= TerminalDecoder::kEscapeWaitMs
                    ? 0
                    : static_cast<int>(TerminalDecoder::kEscapeWaitMs - since);
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, timeoutMs) > 0) {
    char bytes[4096];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
      units_.push(bytes, static_cast<std::size_t>(count));
      lastInputMs_ = nowMs();
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      pc.fault("the terminal went away");
    }
  }
  if (units_.hasPartial() && nowMs() - lastInputMs_ >= TerminalDecoder::kEscapeWaitMs) {
    units_.flush();
  }
  TerminalUnit unit;
  while (units_.next(unit)) passToShell(pc, unit);
}

void TerminalFace::idle(Pc& pc) {
  if (detached_) throw NoTerminal();
  if (!started_) return;
  if (host_ != nullptr) {
    const bool shell = host_->shellShown(pc);
    if (shell != shellMode_) {
      shellMode_ = shell;
      if (shell) {
        enterShell();
      } else {
        leaveShell();
      }
    }
    if (shell) {
      shellIdle(pc);
      return;
    }
  }
  if (resized) {
    resized = 0;
    renderer_.invalidate();
    followSize(pc);
  }
  present(pc);

  const std::size_t waiting = queued_.size();
  deliverQueued(pc);
  if (queued_.size() != waiting) return;

  // An idle after a stretch of work (a long search looking for Esc between
  // pages) only looks at the terminal; idles in quick succession (a loop
  // waiting for a key) wait, so that they do not spin.
  int timeoutMs = nowMs() - lastIdleMs_ >= kIdleWaitMs ? 0 : kIdleWaitMs;
  if (decoder_.hasPartial()) {
    const std::uint64_t since = nowMs() - lastInputMs_;
    timeoutMs = since >= TerminalDecoder::kEscapeWaitMs
                    ? 0
                    : static_cast<int>(TerminalDecoder::kEscapeWaitMs - since);
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&input, 1, timeoutMs);
  if (ready > 0) {
    char bytes[4096];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
      if (awaitingAttributes_) {
        takeAttributes(bytes, static_cast<std::size_t>(count));
      } else {
        decoder_.push(bytes, static_cast<std::size_t>(count));
      }
      lastInputMs_ = nowMs();
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      pc.fault("the terminal went away");
    }
  }
  // Bytes held as the possible start of the answer that no more bytes
  // followed: the user's own (an Esc), so they go on.
  if (!attributeBytes_.empty() && nowMs() - lastInputMs_ >= kHeldAnswerMs) {
    decoder_.push(attributeBytes_.data(), attributeBytes_.size());
    attributeBytes_.clear();
  }
  if (decoder_.hasPartial() && nowMs() - lastInputMs_ >= TerminalDecoder::kEscapeWaitMs) {
    decoder_.flush();
  }
  TerminalEvent event;
  while (decoder_.next(event)) {
    // The mouse is a device of its own, as on a PC: its reports reach the
    // driver at once, never held back behind keys waiting for room in the
    // key buffer (a release stuck there would keep a press held for good).
    if (event.kind == TerminalEvent::Kind::mouse) {
      mouseReported_ = true;
      terminalDeliver(pc, event);
    } else {
      queued_.push_back(event);
    }
  }
  deliverQueued(pc);
  lastIdleMs_ = nowMs();
}

}  // namespace mirvo::platform
