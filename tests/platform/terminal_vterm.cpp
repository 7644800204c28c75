/*
 * Runs a program on a pseudo-terminal and replays what it writes into a libvterm screen that tests
 * can query. Output moves only while pump runs: it reads the master side, keeps the raw bytes and
 * feeds the same bytes to the screen. Waiting for a condition, waiting for the exit and a blocked
 * send call it, so the screen is as fresh as the last such call. The stored status stays -1 until
 * the child is reaped, which tells the destructor whether a process is left to kill.
 */
#include "terminal_vterm.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/machine/cp437.h"

namespace mirvo::platform::testing {

VtermScreen::VtermScreen(int rows, int columns) : rows_(rows), columns_(columns) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  // Static because libvterm keeps the pointer, not a copy. The callbacks are set before the reset
  // so that the properties it sets are reported too.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &VtermScreen::onTermProp,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  vterm_free(vterm_);
}

int VtermScreen::onTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
  return 1;
}

void VtermScreen::feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

// The cell starts zeroed, so a position libvterm has no cell for reads as blank.
VTermScreenCell VtermScreen::cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  return cell;
}

char32_t VtermScreen::character(int row, int column) const {
  const VTermScreenCell found = cell(row, column);
  return found.chars[0] == 0 ? U' ' : static_cast<char32_t>(found.chars[0]);
}

std::string VtermScreen::rowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) appendUtf8(text, character(row, column));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// rowText has dropped trailing blanks, so a text ending in a space matches only if something
// follows it on the row.
bool VtermScreen::contains(std::string_view text) const {
  for (int row = 0; row < rows_; ++row) {
    if (rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

int VtermScreen::cursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row;
}

int VtermScreen::cursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col;
}

PtyProgram::PtyProgram(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment, int rows, int columns)
    : screen_(rows, columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
      arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<char*> variables;
    for (const std::string& variable : environment) {
      variables.push_back(const_cast<char*>(variable.c_str()));
    }
    variables.push_back(nullptr);
    // execve does not search PATH, so argv[0] must be a path. It returns only on failure, and 127
    // then reports it as shells do.
    execve(arguments[0], arguments.data(), variables.data());
    _exit(127);
  }
  // Non-blocking, so that a full pty makes write fail with EAGAIN and send can drain output
  // instead of hanging.
  if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::PtyProgram(const std::function<int()>& child,
                       const std::vector<std::string>& environment, int rows, int columns)
    : screen_(rows, columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    // putenv keeps the pointer itself; the strings outlive their use because the child never
    // leaves this constructor.
    for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
    // _exit keeps the forked copy from returning into the test runner or running its exit
    // handlers.
    _exit(child());
  }
  if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
  // A pid of -1 from a failed fork must not reach kill, where it means every process that may be
  // signalled. SIGKILL cannot be ignored, so the waitpid ends.
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtyProgram::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0) {
      // The program may be stuck writing output nobody reads; pumping frees it to take its input.
      if (errno == EINTR || errno == EAGAIN) {
        pump(1);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool PtyProgram::pump(int timeoutMs) {
  pollfd input{master_, POLLIN, 0};
  if (poll(&input, 1, timeoutMs) <= 0) return false;
  char bytes[8192];
  const ssize_t count = read(master_, bytes, sizeof bytes);
  // On Linux a read fails with EIO once the program's side is closed, so false means no more data
  // for now or at all.
  if (count <= 0) return false;
  output_.append(bytes, static_cast<std::size_t>(count));
  screen_.feed(std::string_view(bytes, static_cast<std::size_t>(count)));
  return true;
}

bool PtyProgram::waitFor(const std::function<bool(const VtermScreen&)>& done,
                         std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the deadline, so a zero timeout still checks once.
  while (!done(screen_)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pump(20);
  }
  return true;
}

int PtyProgram::waitExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Once reaped, the pid cannot be waited for again, so later calls return the stored status.
  while (status_ == -1) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    // Reading while waiting matters: a program blocked on a full pty would never exit.
    pump(20);
  }
  // Output can remain in the pty after the exit; drain it so the final screen is complete.
  while (pump(0)) {
  }
  return status_;
}

void PtyProgram::signal(int number) {
  kill(pid_, number);
}

}  // namespace mirvo::platform::testing
