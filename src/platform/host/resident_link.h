// The resident copy's programming interface (int 2Fh, AH = EEh) for the
// host's programs. The resident host listens on a Unix socket in the
// process's private runtime directory (0700, made by runtimeDirectory) and
// names it to its shell in MIRVO_SOCKET. Each connection carries one call:
// a fixed record (function, page, database path, topic) in, the AX the
// resident kernel answered out. A peer
// that is not this user (SO_PEERCRED) is turned away, and so is a server
// that is not.
//
// The server makes the call on its PC through int 2Fh with the strings in
// a block of its own, so the kernel's rules apply as to any program: a
// request made while the system is busy waits its 18 ticks and lapses.
// Calls that arrive while a pop-up runs are served at once, except the
// wait (06h), which gives DOS idle time and so waits until the pop-up is
// over.
//
// A copy of mirvo started in that shell finds the socket and answers
// AH = EEh on its own PC's multiplex interrupt by asking the resident copy
// (`residentLinkConnect`), so its start-up sees the resident copy. A
// variable left over in an unrelated shell names no listening socket and
// is ignored.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace mirvo::platform {

class Pc;

inline constexpr char kResidentSocketVariable[] = "MIRVO_SOCKET";

// One call of the interface. `function` is the AL value (00h-06h); `page`
// the DX of 02h and the record's page of 03h; `path` and `topic` the
// strings of 01h and 03h (at most 62 characters are used, as the kernel
// copies).
struct ResidentCall {
  std::uint8_t function = 0;
  std::uint16_t page = 0;
  std::string path;
  std::string topic;
  bool hasTopic = false;
};

class ResidentLinkServer {
 public:
  enum class Level : std::uint8_t {
    application,  // the host's own loop: every call is made
    popUp,        // inside a pop-up's wait: the wait (06h) is kept for later
  };

  ResidentLinkServer() = default;
  ~ResidentLinkServer();
  ResidentLinkServer(const ResidentLinkServer&) = delete;
  ResidentLinkServer& operator=(const ResidentLinkServer&) = delete;

  // Makes the socket; its path comes back for the shell's environment.
  bool listen(std::string& path, std::string& error);
  // Takes the calls waiting on the socket and answers them. Safe to enter
  // again from inside a call (a pop-up that a call lets run).
  void serve(Pc& pc, Level level);

 private:
  void answer(Pc& pc, int connection, Level level);
  void respond(Pc& pc, int connection, const ResidentCall& request);
  std::uint16_t call(Pc& pc, const ResidentCall& request);

  int listening_ = -1;
  std::string path_;
  std::deque<int> deferred_;  // waits (06h) read inside a pop-up, answered after it
  std::uint16_t block_ = 0;   // the PC's memory block for the strings
};

// The client: makes one call on the resident copy named by MIRVO_SOCKET.
// False with `error` set when there is none or it does not answer.
bool residentLinkCall(const ResidentCall& request, std::uint16_t& ax, std::string& error);

// In a copy started in the resident copy's shell: when the socket answers
// the installation check, hooks this PC's int 2Fh so that AH = EEh reaches
// the resident copy. False (nothing hooked) when there is none.
bool residentLinkConnect(Pc& pc);

}  // namespace mirvo::platform
