#include "platform/host/pty_host.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/emudos/emudos_kernel.h"
#include "platform/host/resident_link.h"
#include "platform/host/shell_screen.h"
#include "platform/host/terminal_face.h"
#include "platform/host/terminal_run.h"
#include "platform/machine/bios_data.h"
#include "platform/machine/cp437.h"
#include "platform/machine/pc.h"

namespace mirvo::platform {

namespace {

// The device whose presence tells the system it may stay resident.
class ResidentHost final : public PcDevice {};

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd out{fd, POLLOUT, 0};
        (void)::poll(&out, 1, 100);
        continue;
      }
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// The shell under the resident program. Three threads share it:
//
// - the pump reads the shell's output and writes it straight to the
//   terminal while no pop-up runs (so the terminal shows every colour and
//   character the shell wrote, as fast as the terminal takes it), and hands
//   the same bytes to the shadow;
// - the shadow brings the ShellScreen up to date, off the pump's way; the
//   pump waits for it only when more than kBacklogLimit bytes are behind;
// - the PC's thread copies the ShellScreen's code page 437 view into video
//   memory, passes keys to the shell, serves the programming interface's
//   socket, and runs the PC (whose hot keys pop the viewer up in its wait).
//
// While a pop-up runs the pump reads nothing (the shell's output waits in
// its pseudo-terminal, as a DOS program waits under a pop-up); when it
// ends, the ShellScreen is drawn back whole, with the shell's modes.
class ShellSession final : public TerminalShellHost {
 public:
  static constexpr std::size_t kBacklogLimit = 16 * 1024 * 1024;
  static constexpr std::size_t kPumpChunk = 64 * 1024;
  static constexpr int kHotKeyCatchUpMs = 40;

  ShellSession(Pc& pc, TerminalFace& face, int rows, int columns)
      : pc_(pc), face_(face), screen_(rows, columns), rows_(rows), columns_(columns) {}
  ~ShellSession() override {
    face_.setShellHost(nullptr);
    stopThreads();
    if (master_ >= 0) ::close(master_);
    if (child_ > 0 && !ended_) {
      ::kill(child_, SIGHUP);
      int status = 0;
      (void)::waitpid(child_, &status, 0);
    }
  }
  ShellSession(const ShellSession&) = delete;
  ShellSession& operator=(const ShellSession&) = delete;

  // What the program wrote to standard error (the installation report),
  // when that is a file the host holds: shown on the shell's screen first,
  // in code page 437, and not again at the end.
  void takeHeldReport() {
    struct stat status {};
    if (::fstat(STDERR_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return;
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    const ssize_t got = ::pread(STDERR_FILENO, bytes.data(), bytes.size(), 0);
    if (got <= 0) return;
    bytes.resize(static_cast<std::size_t>(got));
    std::string report;
    for (const char c : bytes) {
      const auto byte = static_cast<std::uint8_t>(c);
      // Line ends and other controls stay controls for the terminal.
      appendUtf8(report, byte < 0x80 ? char32_t{byte} : kCp437[byte]);
    }
    screen_.write(report.data(), report.size());
    if (::ftruncate(STDERR_FILENO, 0) == 0) (void)::lseek(STDERR_FILENO, 0, SEEK_SET);
  }

  bool start(std::string& error) {
    // Without its socket the resident copy still works, unreachable from the
    // shell's programs: the shell's screen says so first.
    std::string socketPath;
    std::string socketError;
    if (!link_.listen(socketPath, socketError)) {
      const std::string line =
          "mirvo: no programming interface for the shell's programs: " + socketError + "\r\n";
      screen_.write(line.data(), line.size());
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    const char* shell = std::getenv("SHELL");
    if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
    child_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (child_ < 0) {
      error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
      return false;
    }
    if (child_ == 0) {
      // The shell's programs write to the user's terminal itself, so TERM
      // stays what it is; a copy started there finds this one by the socket.
      if (socketPath.empty()) {
        ::unsetenv(kResidentSocketVariable);
      } else {
        ::setenv(kResidentSocketVariable, socketPath.c_str(), 1);
      }
      ::execl(shell, shell, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    (void)::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    pump_ = std::thread([this] { pumpLoop(); });
    shadow_ = std::thread([this] { shadowLoop(); });
    face_.setShellHost(this);
    return true;
  }

  // Until the shell ends: its screen onto the PC's, requests from the
  // socket into the PC, and the PC's wait, in which the face passes keys
  // and a pop-up may run.
  int run() {
    for (;;) {
      link_.serve(pc_, ResidentLinkServer::Level::application);
      followScreenSize();
      show();
      topIdle_ = true;
      pc_.idle();
      topIdle_ = false;
      flush();
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        ended_ = true;
        finishOutput();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
  }

  // --- TerminalShellHost ---------------------------------------------------

  // The first idle inside the host's own wait is the shell's; any other is
  // a program's wait inside it (the pop-up).
  bool shellShown(Pc& pc) override {
    if (!topIdle_) {
      link_.serve(pc, ResidentLinkServer::Level::popUp);
      return false;
    }
    topIdle_ = false;
    return true;
  }

  void hideShell() override {
    const std::lock_guard lock(control_);
    paused_ = true;
  }

  void showShell() override {
    waitForShadow();
    std::string out;
    {
      const std::lock_guard lock(screenMutex_);
      screen_.repaint(out);
      screen_.modes(out);
    }
    writeAll(STDOUT_FILENO, out.data(), out.size());
    {
      const std::lock_guard lock(control_);
      paused_ = false;
    }
    resume_.notify_all();
  }

  void toShell(std::string_view bytes) override {
    pending_.append(bytes);
    flush();
  }

  // Word capture and the pop-up read the PC's text screen: it catches up
  // with what the terminal shows, unless a flood keeps the shadow behind
  // (the hot key must act at once all the same).
  void keyKept() override {
    waitForShadow(std::chrono::milliseconds(kHotKeyCatchUpMs));
    show();
  }

  bool shellWantsMouse() override {
    const std::lock_guard lock(screenMutex_);
    return screen_.wantsMouse();
  }

 private:
  void pumpLoop() {
    std::vector<char> buffer(kPumpChunk);
    for (;;) {
      {
        std::unique_lock lock(control_);
        resume_.wait(lock, [this] { return !paused_ || stopping_; });
        if (stopping_) return;
      }
      // As much as is there, so that the terminal gets few large writes;
      // the wait only when nothing is (in a flood there always is).
      std::size_t size = 0;
      bool closed = false;
      while (size < buffer.size()) {
        const ssize_t got = ::read(master_, buffer.data() + size, buffer.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) break;
        if (got <= 0) {  // the shell's side is closed
          closed = true;
          break;
        }
        size += static_cast<std::size_t>(got);
      }
      if (size == 0 && !closed) {
        pollfd in{master_, POLLIN, 0};
        (void)::poll(&in, 1, 50);
        continue;
      }
      if (size > 0) {
        {
          const std::lock_guard lock(control_);
          if (!paused_) writeAll(STDOUT_FILENO, buffer.data(), size);
        }
        std::unique_lock lock(backlogMutex_);
        backlog_.append(buffer.data(), size);
        if (shadowWaiting_) backlogChanged_.notify_all();
        backlogChanged_.wait(lock, [this] { return backlog_.size() < kBacklogLimit || stopping_; });
      }
      if (closed) {
        const std::lock_guard lock(control_);
        pumpEnded_ = true;
        resume_.notify_all();
        return;
      }
    }
  }

  void shadowLoop() {
    constexpr std::size_t kPiece = 64 * 1024;
    std::string work;
    for (;;) {
      {
        std::unique_lock lock(backlogMutex_);
        shadowBusy_ = false;
        backlogChanged_.notify_all();
        shadowWaiting_ = true;
        backlogChanged_.wait(lock, [this] { return !backlog_.empty() || stopping_; });
        shadowWaiting_ = false;
        if (backlog_.empty()) return;
        work.clear();
        work.swap(backlog_);
        shadowBusy_ = true;
        backlogChanged_.notify_all();
      }
      // In pieces, so that the PC's thread reads the screen in between.
      for (std::size_t at = 0; at < work.size(); at += kPiece) {
        const std::lock_guard lock(screenMutex_);
        screen_.write(work.data() + at, std::min(kPiece, work.size() - at));
      }
    }
  }

  void waitForShadow() {
    std::unique_lock lock(backlogMutex_);
    backlogChanged_.wait(lock, [this] { return shadowDone(); });
  }
  void waitForShadow(std::chrono::milliseconds most) {
    std::unique_lock lock(backlogMutex_);
    backlogChanged_.wait_for(lock, most, [this] { return shadowDone(); });
  }
  bool shadowDone() const { return (backlog_.empty() && !shadowBusy_) || stopping_; }

  // The shell has ended: what it wrote last still reaches the terminal (a
  // program it left running may hold the pseudo-terminal open: then a
  // moment is enough).
  void finishOutput() {
    {
      std::unique_lock lock(control_);
      resume_.wait_for(lock, std::chrono::milliseconds(500), [this] { return pumpEnded_; });
    }
    waitForShadow();
    stopThreads();
  }

  void stopThreads() {
    {
      const std::lock_guard control(control_);
      const std::lock_guard backlog(backlogMutex_);
      stopping_ = true;
    }
    resume_.notify_all();
    backlogChanged_.notify_all();
    if (pump_.joinable()) pump_.join();
    if (shadow_.joinable()) shadow_.join();
  }

  // Bytes for the shell wait while its input is full.
  void flush() {
    while (!pending_.empty()) {
      const ssize_t put = ::write(master_, pending_.data(), pending_.size());
      if (put <= 0) return;
      pending_.erase(0, static_cast<std::size_t>(put));
    }
  }

  // A terminal resize changes the PC's text screen; the shell follows it.
  void followScreenSize() {
    const PcMemory& memory = pc_.memory();
    const int columns = memory.read16(bios::at(bios::kVideoColumns));
    const int rows = memory.read8(bios::at(bios::kVideoRowsMinusOne)) + 1;
    if ((rows == rows_ && columns == columns_) || rows < 2 || columns < 2) return;
    rows_ = rows;
    columns_ = columns;
    {
      const std::lock_guard lock(screenMutex_);
      screen_.resize(rows_, columns_);
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    (void)::ioctl(master_, TIOCSWINSZ, &size);
  }

  // The ShellScreen's code page 437 view as the PC's text screen, with the
  // cursor, whenever it changed.
  void show() {
    ShellCursor cursor;
    int rows = 0, columns = 0;
    {
      const std::lock_guard lock(screenMutex_);
      if (screen_.generation() == shownGeneration_) return;
      shownGeneration_ = screen_.generation();
      screen_.textView(words_);
      cursor = screen_.cursor();
      rows = screen_.rows();
      columns = screen_.columns();
    }
    PcMemory& memory = pc_.memory();
    const int shownRows = std::min(rows, rows_);
    const int shownColumns = std::min(columns, columns_);
    for (int row = 0; row < shownRows; ++row) {
      for (int column = 0; column < shownColumns; ++column) {
        const auto offset = static_cast<std::uint16_t>((row * columns_ + column) * 2);
        memory.write16(RealAddress{0xB800, offset},
                       words_[static_cast<std::size_t>(row * columns + column)]);
      }
    }
    Registers r;
    r.ax = 0x0200;
    r.bx = 0;
    r.dx = static_cast<std::uint16_t>(cursor.row << 8 | cursor.column);
    pc_.interrupt(0x10, r);
  }

  Pc& pc_;
  TerminalFace& face_;
  ResidentLinkServer link_;
  int master_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  bool topIdle_ = false;
  std::string pending_;

  // The screen, shared with the shadow thread.
  std::mutex screenMutex_;
  ShellScreen screen_;
  int rows_;
  int columns_;
  std::uint64_t shownGeneration_ = ~std::uint64_t{0};
  std::vector<std::uint16_t> words_;

  // The pump: paused until the face first shows the shell, and while a
  // pop-up runs.
  std::mutex control_;
  std::condition_variable resume_;
  bool paused_ = true;
  bool pumpEnded_ = false;
  bool stopping_ = false;
  std::thread pump_;

  std::mutex backlogMutex_;
  std::condition_variable backlogChanged_;
  std::string backlog_;
  bool shadowBusy_ = false;
  bool shadowWaiting_ = false;
  std::thread shadow_;
};

}  // namespace

int runResidentCapableOnTerminal(int argc, char** argv, const std::function<int()>& program) {
  TerminalRunHooks hooks;
  hooks.prepare = [](Pc& pc) {
    // A copy started in a resident copy's shell reaches that copy through
    // its multiplex interrupt and does not host another one.
    if (residentLinkConnect(pc)) return;
    pc.attach("resident host", std::make_unique<ResidentHost>());
  };
  hooks.finish = [](Pc& pc, TerminalFace& face, int code) {
    if (!emudosKeptProcess(pc).has_value()) return code;
    Registers mode;
    mode.ax = 0x0F00;
    pc.interrupt(0x10, mode);
    const int columns = mode.ah();
    const int rows = pc.memory().read8(bios::at(bios::kVideoRowsMinusOne)) + 1;
    ShellSession shell(pc, face, rows, columns);
    shell.takeHeldReport();
    std::string error;
    if (!shell.start(error)) throw PcFault(error);
    return shell.run();
  };
  return runOnTerminal(argc, argv, program, hooks);
}

}  // namespace mirvo::platform
