// A real terminal emulator (libvterm) for the terminal face's tests: feed
// it what the face writes and read back its cells, colours, attributes and
// cursor. `PtyProgram` runs a program in a pseudo-terminal of a fixed size,
// with the environment given, and feeds everything it writes to such a
// screen; tests poll it with a deadline, never a fixed sleep.
#pragma once

#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::platform::testing {

class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  VTermScreenCell cell(int row, int column) const;
  char32_t character(int row, int column) const;  // a blank cell reads as a space
  std::string rowText(int row) const;             // UTF-8, trailing blanks dropped
  bool contains(std::string_view text) const;     // on any one row
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool altScreen() const { return altScreen_; }

 private:
  static int onTermProp(VTermProp prop, VTermValue* value, void* user);
  VTerm* vterm_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool altScreen_ = false;
};

class PtyProgram {
 public:
  // Runs argv[0] with exactly `environment` ("NAME=value").
  PtyProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             int rows, int columns);
  // Runs `child` in a forked process on the pty, with `environment` added
  // to the current one; its result is the exit status.
  PtyProgram(const std::function<int()>& child, const std::vector<std::string>& environment,
             int rows, int columns);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  void send(std::string_view bytes);
  // Reads the program's output until `done` holds or `timeout` passes.
  bool waitFor(const std::function<bool(const VtermScreen&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for the program to end; its wait status, or -1 on timeout.
  int waitExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void signal(int number);
  const VtermScreen& screen() const { return screen_; }
  const std::string& output() const { return output_; }  // everything written so far

 private:
  bool pump(int timeoutMs);
  VtermScreen screen_;
  int master_ = -1;
  int pid_ = -1;
  int status_ = -1;
  std::string output_;
};

}  // namespace mirvo::platform::testing
