/*
 * Carries int 2Fh calls with AH = EEh from one process's PC to another's over a Unix stream
 * socket. On the resident side serve accepts connections, answer reads and checks the record, and
 * respond has call turn it into registers and PC memory, raise the interrupt and hand back AX. On
 * the asking side the handler hooked by residentLinkConnect turns a program's registers and far
 * strings into a ResidentCall, which residentLinkCall sends. The server keeps the listening
 * socket, the waits put off and the string block between calls, and serve does nothing until
 * listen has succeeded.
 */
#include "platform/host/resident_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/runtime_dir.h"
#include "platform/machine/pc.h"

namespace mirvo::platform {

namespace {

// What goes over the socket: one request record in, one answer out.
constexpr char kMagic[4] = {'M', 'R', 'V', '1'};
constexpr std::size_t kNameSize = 64;  // as the kernel's buffers; at most 62 characters are used
constexpr std::size_t kNameLimit = 62;

// Sent as raw memory in the machine's own byte order, so both ends must agree on the layout. The
// fields fall on their natural alignment: 4 + 1 + 1 + 2 + 64 + 64 = 136 bytes without padding.
struct WireRequest {
  char magic[4];
  std::uint8_t function;
  std::uint8_t hasTopic;
  std::uint16_t page;
  char path[kNameSize];
  char topic[kNameSize];
};

struct WireAnswer {
  char magic[4];
  std::uint16_t ax;
  std::uint16_t reserved;
};

// The strings' block in the resident PC: the 03h record, the path, the topic.
constexpr std::uint16_t kBlockParagraphs = 10;
// Each string has 64 bytes: the path runs from 10h to 4Fh and the topic from 50h to 8Fh, so 144 of
// the block's 160 bytes are spoken for.
constexpr std::uint16_t kRecordAt = 0x00;
constexpr std::uint16_t kPathAt = 0x10;
constexpr std::uint16_t kTopicAt = 0x50;

// How long one side waits for the other's record; the wait (06h) may wait
// for a pop-up the user is reading, so its answer has no limit.
constexpr int kRecordWaitMs = 2000;

// A failed query counts as a stranger, so the connection is refused when the peer's user cannot be
// learned.
bool samePeer(int socket) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
         peer.uid == ::geteuid();
}

// Reads exactly `size` bytes, waiting at most `waitMs` for each piece (-1:
// without limit).
bool readAll(int socket, void* into, std::size_t size, int waitMs) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    pollfd in{socket, POLLIN, 0};
    const int ready = ::poll(&in, 1, waitMs);
    // A signal restarts the wait with its full time; a timeout (0) or a poll error gives up.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = ::read(socket, bytes, size);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero means the peer closed before the record was complete.
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool writeAll(int socket, const void* from, std::size_t size) {
  const auto* bytes = static_cast<const char*>(from);
  while (size > 0) {
    // Without MSG_NOSIGNAL, a peer that has already closed would end this process with SIGPIPE;
    // with it the send just fails.
    const ssize_t put = ::send(socket, bytes, size, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EAGAIN) {
      pollfd out{socket, POLLOUT, 0};
      if (::poll(&out, 1, kRecordWaitMs) <= 0) return false;
      continue;
    }
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// Clearing the whole field first keeps stray memory off the socket and leaves at least two zero
// bytes after the longest name.
void copyName(char (&to)[kNameSize], const std::string& from) {
  std::memset(to, 0, sizeof to);
  std::memcpy(to, from.data(), std::min(from.size(), kNameLimit));
}

// The length is bounded because a received field need not hold a NUL.
std::string nameOf(const char (&from)[kNameSize]) {
  return std::string(from, strnlen(from, kNameLimit));
}

// A NUL-terminated string of the PC's memory, as the kernel copies it.
std::string readFar(const PcMemory& memory, RealAddress at) {
  std::string text;
  for (std::size_t i = 0; i < kNameLimit; ++i) {
    const auto c = static_cast<char>(
        memory.read8(RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + i)}));
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}

// Writes the terminator too, at most 63 bytes in all: "abc" takes 4 bytes, while a 70-character
// text is cut to 62 and its NUL goes to offset 62, still inside the 64-byte slot.
void writeFar(PcMemory& memory, RealAddress at, const std::string& text) {
  for (std::size_t i = 0; i <= text.size() && i <= kNameLimit; ++i) {
    const auto c = i < text.size() && i < kNameLimit ? static_cast<std::uint8_t>(text[i]) : 0;
    memory.write8(RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + i)}, c);
  }
}

bool socketAddress(const std::string& path, sockaddr_un& address, std::string& error) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  // The path's NUL must fit as well, so a path exactly as long as sun_path is refused.
  if (path.size() >= sizeof address.sun_path) {
    error = "the socket's path is too long: " + path;
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

// Clients whose wait is still put off see their connection close without an answer, which
// residentLinkCall reports as a failure. The socket file is removed only if listen succeeded.
ResidentLinkServer::~ResidentLinkServer() {
  for (const int connection : deferred_) ::close(connection);
  if (listening_ >= 0) {
    ::close(listening_);
    ::unlink(path_.c_str());
  }
}

bool ResidentLinkServer::listen(std::string& path, std::string& error) {
  const std::string directory = runtimeDirectory(error);
  if (directory.empty()) return false;
  path_ = directory + "/resident.sock";
  sockaddr_un address;
  if (!socketAddress(path_, address, error)) return false;
  listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listening_ < 0 ||
      ::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening_, 8) != 0) {
    // The message is made before the close, which could change errno.
    error = "cannot listen on " + path_ + ": " + std::strerror(errno);
    if (listening_ >= 0) ::close(listening_);
    // Back to -1, so that serve returns at once and the destructor leaves the path alone.
    listening_ = -1;
    return false;
  }
  path = path_;
  return true;
}

void ResidentLinkServer::serve(Pc& pc, Level level) {
  if (listening_ < 0) return;
  if (level == Level::application) {
    while (!deferred_.empty()) {
      const int connection = deferred_.front();
      // Taken off the queue before the call, because the interrupt may enter serve again and a
      // descriptor still queued could be answered and closed twice.
      deferred_.pop_front();
      ResidentCall wait;
      wait.function = 0x06;
      respond(pc, connection, wait);
    }
  }
  for (;;) {
    // The listening socket is non-blocking, so accept4 fails once no client is waiting, and that
    // ends the loop.
    const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) break;
    if (!samePeer(connection)) {
      ::close(connection);
      continue;
    }
    answer(pc, connection, level);
  }
}

void ResidentLinkServer::answer(Pc& pc, int connection, Level level) {
  WireRequest request{};
  // A client that is slow, leaves early or sends the wrong magic is closed without an answer. The
  // read holds up the host meanwhile, hence the time limit.
  if (!readAll(connection, &request, sizeof request, kRecordWaitMs) ||
      std::memcmp(request.magic, kMagic, sizeof kMagic) != 0) {
    ::close(connection);
    return;
  }
  // The wait gives DOS idle time, in which a pending pop-up would start
  // inside the one running now: it waits for the host's own loop.
  if (request.function == 0x06 && level == Level::popUp) {
    // The queue now owns the connection. Only the descriptor is kept, since serve can rebuild the
    // request from the function number alone.
    deferred_.push_back(connection);
    return;
  }
  ResidentCall call;
  call.function = request.function;
  call.page = request.page;
  call.path = nameOf(request.path);
  call.topic = nameOf(request.topic);
  call.hasTopic = request.hasTopic != 0;
  respond(pc, connection, call);
}

// Owns the connection and closes it whether or not the answer could be sent; a client that has
// gone does not matter to the host.
void ResidentLinkServer::respond(Pc& pc, int connection, const ResidentCall& request) {
  WireAnswer reply{};
  std::memcpy(reply.magic, kMagic, sizeof kMagic);
  reply.ax = call(pc, request);
  (void)writeAll(connection, &reply, sizeof reply);
  ::close(connection);
}

std::uint16_t ResidentLinkServer::call(Pc& pc, const ResidentCall& request) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0xEE00 | request.function);
  if (request.function == 0x01 || request.function == 0x03) {
    // The block is allocated by the first call that needs strings and reused afterwards; 0 means
    // there is none yet.
    if (block_ == 0) {
      Registers allocate;
      allocate.ax = 0x4800;
      allocate.bx = kBlockParagraphs;
      pc.interrupt(0x21, allocate);
      // DOS reports failure in the carry flag. The caller then gets this AX without the kernel
      // being asked, and block_ stays 0, so the next such call tries again.
      if (allocate.carry()) return 0x00F0;
      block_ = allocate.ax;
    }
    PcMemory& memory = pc.memory();
    if (request.function == 0x01) {
      writeFar(memory, RealAddress{block_, kTopicAt}, request.topic);
      r.ds = block_;
      r.dx = kTopicAt;
    } else {
      writeFar(memory, RealAddress{block_, kPathAt}, request.path);
      writeFar(memory, RealAddress{block_, kTopicAt}, request.topic);
      const RealAddress record{block_, kRecordAt};
      // The record holds the packed far pointer to the path at 0, the one to the topic at 4 and
      // the page at 8. A zero topic pointer says that no topic was given, which an empty string
      // would not.
      memory.write32(record, RealAddress{block_, kPathAt}.packed());
      memory.write32(RealAddress{block_, kRecordAt + 4},
                     request.hasTopic ? RealAddress{block_, kTopicAt}.packed() : 0);
      memory.write16(RealAddress{block_, kRecordAt + 8}, request.page);
      r.ds = block_;
      r.dx = kRecordAt;
    }
  } else if (request.function == 0x02) {
    r.dx = request.page;
  }
  pc.interrupt(0x2F, r);
  return r.ax;
}

// Opens a new connection for each call and sets `ax` only when it returns true.
bool residentLinkCall(const ResidentCall& request, std::uint16_t& ax, std::string& error) {
  const char* path = std::getenv(kResidentSocketVariable);
  if (path == nullptr || *path == '\0') {
    error = "no resident copy: MIRVO_SOCKET is not set";
    return false;
  }
  const std::string socketPath = path;
  // Only a socket in a directory private to this user is asked.
  const std::size_t slash = socketPath.rfind('/');
  // A bare name such as "resident.sock" has no slash, so the current directory is checked instead.
  const std::string directory = slash == std::string::npos ? "." : socketPath.substr(0, slash);
  if (!runtimeDirectoryIsPrivate(directory, error)) {
    error = "no resident copy at " + socketPath + ": " + error;
    return false;
  }
  sockaddr_un address;
  if (!socketAddress(socketPath, address, error)) return false;
  const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connection < 0 ||
      ::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = "no resident copy answers at " + socketPath + ": " + std::strerror(errno);
    if (connection >= 0) ::close(connection);
    return false;
  }
  // Checked before anything is sent, so another user's server never sees the request.
  if (!samePeer(connection)) {
    ::close(connection);
    error = "the socket " + socketPath + " belongs to another user";
    return false;
  }
  WireRequest wire{};
  std::memcpy(wire.magic, kMagic, sizeof kMagic);
  wire.function = request.function;
  wire.hasTopic = request.hasTopic ? 1 : 0;
  wire.page = request.page;
  copyName(wire.path, request.path);
  copyName(wire.topic, request.topic);
  WireAnswer reply{};
  // The server may hold a wait back until its pop-up is over, so only 06h is read without a limit.
  const int waitMs = request.function == 0x06 ? -1 : kRecordWaitMs;
  const bool ok = writeAll(connection, &wire, sizeof wire) &&
                  readAll(connection, &reply, sizeof reply, waitMs) &&
                  std::memcmp(reply.magic, kMagic, sizeof kMagic) == 0;
  ::close(connection);
  if (!ok) {
    error = "the resident copy at " + socketPath + " did not answer";
    return false;
  }
  ax = reply.ax;
  return true;
}

// The default ResidentCall has function 00h, the installation check, and only the answer 00FFh
// leads to the hook. The handler keeps a reference to `pc`, which must therefore outlive it.
bool residentLinkConnect(Pc& pc) {
  std::uint16_t ax = 0;
  std::string error;
  ResidentCall check;
  if (!residentLinkCall(check, ax, error) || ax != 0x00FF) return false;
  const RealAddress previous = pc.vector(0x2F);
  pc.setVector(0x2F, pc.addEntry("resident link", [&pc, previous](Registers& r) {
    if (r.ah() == 0xEE) {
      const PcMemory& memory = pc.memory();
      ResidentCall call;
      call.function = r.al();
      // Right for 02h only. For 01h and 03h DX is an offset: 03h replaces the page with the
      // record's below, and the server ignores it for 01h.
      call.page = r.dx;
      const RealAddress at{r.ds, r.dx};
      if (call.function == 0x01) {
        call.topic = readFar(memory, at);
      } else if (call.function == 0x03) {
        const std::uint32_t path = memory.read32(at);
        const std::uint32_t topic =
            memory.read32(RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + 4)});
        // Read from offset 8 of the caller's record, the same layout that the server's call
        // writes.
        call.page =
            memory.read16(RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + 8)});
        call.path = readFar(memory, RealAddress::fromPacked(path));
        call.hasTopic = topic != 0;
        if (call.hasTopic) call.topic = readFar(memory, RealAddress::fromPacked(topic));
      }
      std::uint16_t answer = 0;
      std::string failure;
      if (residentLinkCall(call, answer, failure)) {
        r.ax = answer;
        return;
      }
    }
    // Reached for other AH values and when the resident copy does not answer. The registers are
    // still as the program set them, so the earlier handler sees the original request.
    pc.callFar(previous, r);
  }));
  return true;
}

}  // namespace mirvo::platform
