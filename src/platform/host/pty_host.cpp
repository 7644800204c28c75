#include "platform/host/pty_host.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/emudos/emudos_kernel.h"
#include "platform/host/terminal_run.h"
#include "platform/machine/bios_data.h"
#include "platform/machine/cp437.h"
#include "platform/machine/pc.h"

namespace mirvo::platform {

namespace {

// The device whose presence tells the system it may stay resident.
class ResidentHost final : public PcDevice {};

// ANSI colour numbers to the PC's (BGR order).
constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::uint8_t pcColour(const VTermScreen* screen, VTermColor colour, std::uint8_t fallback) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    const std::uint8_t i = colour.indexed.idx;
    return static_cast<std::uint8_t>(kAnsiToPc[i & 7] | (i >= 8 ? 8 : 0));
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  const int r = colour.rgb.red, g = colour.rgb.green, b = colour.rgb.blue;
  const int bright = (r > 170 || g > 170 || b > 170) ? 8 : 0;
  return static_cast<std::uint8_t>((r > 85 ? 4 : 0) | (g > 85 ? 2 : 0) | (b > 85 ? 1 : 0) | bright);
}

// What a terminal sends for a BIOS key word.
std::string keyBytes(std::uint16_t word) {
  const auto character = static_cast<std::uint8_t>(word & 0xFF);
  const auto scan = static_cast<std::uint8_t>(word >> 8);
  if (character == 0x08 && scan == 0x0E) return "\x7F";
  if (character != 0 && character != 0xE0) return std::string(1, static_cast<char>(character));
  switch (scan) {
    case 0x48:
      return "\x1B[A";
    case 0x50:
      return "\x1B[B";
    case 0x4D:
      return "\x1B[C";
    case 0x4B:
      return "\x1B[D";
    case 0x47:
      return "\x1B[H";
    case 0x4F:
      return "\x1B[F";
    case 0x49:
      return "\x1B[5~";
    case 0x51:
      return "\x1B[6~";
    case 0x52:
      return "\x1B[2~";
    case 0x53:
      return "\x1B[3~";
    case 0x3B:
      return "\x1BOP";
    case 0x3C:
      return "\x1BOQ";
    case 0x3D:
      return "\x1BOR";
    case 0x3E:
      return "\x1BOS";
    default:
      break;
  }
  // Alt with a letter or a digit: Esc and the key.
  static constexpr char kRows[] = "qwertyuiop....asdfghjkl.....zxcvbnm";
  if (scan >= 0x10 && scan < 0x10 + sizeof kRows - 1 && kRows[scan - 0x10] != '.') {
    return std::string("\x1B") + kRows[scan - 0x10];
  }
  if (scan >= 0x78 && scan <= 0x80)
    return std::string("\x1B") + static_cast<char>('1' + scan - 0x78);
  return {};
}

struct VTermDeleter {
  void operator()(VTerm* vt) const { vterm_free(vt); }
};

class ShellSession {
 public:
  ShellSession(Pc& pc, int rows, int columns) : pc_(pc), rows_(rows), columns_(columns) {}
  ~ShellSession() {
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
    for (const char c : bytes) {
      const auto byte = static_cast<std::uint8_t>(c);
      // Line ends and other controls stay controls for the emulator.
      appendUtf8(report_, byte < 0x80 ? char32_t{byte} : kCp437[byte]);
    }
    if (::ftruncate(STDERR_FILENO, 0) == 0) (void)::lseek(STDERR_FILENO, 0, SEEK_SET);
  }

  bool start(std::string& error) {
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
      ::setenv(kResidentVariable, "1", 1);
      ::setenv("TERM", "xterm", 1);
      ::execl(shell, shell, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    (void)::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    vt_.reset(vterm_new(rows_, columns_));
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    if (!report_.empty()) vterm_input_write(vt_.get(), report_.data(), report_.size());
    return true;
  }

  // Until the shell ends: its output into the emulator, its screen onto
  // the PC's, the BIOS's keys to it, and the PC's wait in between.
  // A pop-up runs inside the PC's wait, so nothing here draws over it; when
  // it returns the viewer has put the shell's screen back.
  int run() {
    for (;;) {
      pump();
      followScreenSize();
      show();
      sendKeys();
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        ended_ = true;
        pump();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      pc_.idle();
    }
  }

 private:
  void pump() {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return;
      vterm_input_write(vt_.get(), buffer, static_cast<std::size_t>(got));
      // The emulator's answers to the shell's queries (cursor position,
      // device attributes) go back to it.
      char answer[256];
      for (std::size_t n; (n = vterm_output_read(vt_.get(), answer, sizeof answer)) > 0;) {
        pending_.append(answer, n);
      }
    }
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
    vterm_set_size(vt_.get(), rows_, columns_);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    (void)::ioctl(master_, TIOCSWINSZ, &size);
  }

  void show() {
    PcMemory& memory = pc_.memory();
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        std::uint8_t character = ' ';
        if (cell.chars[0] != 0) {
          const auto mapped = cp437FromUnicode(static_cast<char32_t>(cell.chars[0]));
          character = mapped.has_value() ? *mapped : '?';
        }
        std::uint8_t fg = pcColour(screen_, cell.fg, 7);
        std::uint8_t bg = pcColour(screen_, cell.bg, 0);
        if (cell.attrs.bold) fg |= 8;
        if (cell.attrs.reverse) std::swap(fg, bg);
        const auto attribute = static_cast<std::uint8_t>((bg & 7) << 4 | fg);
        const auto offset = static_cast<std::uint16_t>((row * columns_ + column) * 2);
        memory.write8(RealAddress{0xB800, offset}, character);
        memory.write8(RealAddress{0xB800, static_cast<std::uint16_t>(offset + 1)}, attribute);
      }
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &cursor);
    Registers r;
    r.ax = 0x0200;
    r.bx = 0;
    r.dx = static_cast<std::uint16_t>(cursor.row << 8 | cursor.col);
    pc_.interrupt(0x10, r);
  }

  void sendKeys() {
    for (;;) {
      Registers peek;
      peek.ax = 0x0100;
      pc_.interrupt(0x16, peek);
      if (peek.zero()) break;
      Registers read;
      read.ax = 0x0000;
      pc_.interrupt(0x16, read);
      pending_ += keyBytes(read.ax);
    }
    flush();
  }

  Pc& pc_;
  int rows_;
  int columns_;
  int master_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  std::unique_ptr<VTerm, VTermDeleter> vt_;
  VTermScreen* screen_ = nullptr;
  std::string report_;
  std::string pending_;
};

}  // namespace

int runResidentCapableOnTerminal(int argc, char** argv, const std::function<int()>& program) {
  TerminalRunHooks hooks;
  // A shell started by a resident copy does not host another one.
  if (std::getenv(kResidentVariable) == nullptr) {
    hooks.prepare = [](Pc& pc) { pc.attach("resident host", std::make_unique<ResidentHost>()); };
  }
  hooks.finish = [](Pc& pc, int code) {
    if (!emudosKeptProcess(pc).has_value()) return code;
    Registers mode;
    mode.ax = 0x0F00;
    pc.interrupt(0x10, mode);
    const int columns = mode.ah();
    const int rows = pc.memory().read8(bios::at(bios::kVideoRowsMinusOne)) + 1;
    ShellSession shell(pc, rows, columns);
    shell.takeHeldReport();
    std::string error;
    if (!shell.start(error)) throw PcFault(error);
    return shell.run();
  };
  return runOnTerminal(argc, argv, program, hooks);
}

}  // namespace mirvo::platform
