// The programming interface over the socket: each call a host program makes
// reaches the PC's int 2Fh as AH = EEh with the strings in the PC's memory,
// and the AX the handler answered comes back; a wait (06h) that comes in
// during a pop-up is answered after it; a socket nobody listens on is no
// resident copy; another user is not answered.
#include "platform/host/resident_link.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <string>

#include "platform/host/headless_pc.h"
#include "platform/host/runtime_dir.h"

namespace mirvo::platform {
namespace {

struct Seen {
  std::uint16_t ax = 0;
  std::uint16_t dx = 0;
  std::string name;
  std::string path;
  std::string topic;
  std::uint16_t page = 0;
  bool topicNull = false;
};

std::string readString(const PcMemory& memory, RealAddress at) {
  std::string text;
  for (std::uint16_t i = 0;; ++i) {
    const auto c = memory.read8(RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + i)});
    if (c == 0) return text;
    text.push_back(static_cast<char>(c));
  }
}

class ResidentLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pc& pc = machine_.pc();
    // A stand-in resident kernel: answers like the real one and notes the call.
    pc.setVector(0x2F, pc.addEntry("test multiplex", [this, &pc](Registers& r) {
      if (r.ah() != 0xEE) return;
      seen_.ax = r.ax;
      seen_.dx = r.dx;
      const PcMemory& memory = pc.memory();
      if (r.al() == 0x01) seen_.name = readString(memory, RealAddress{r.ds, r.dx});
      if (r.al() == 0x03) {
        const RealAddress record{r.ds, r.dx};
        seen_.path = readString(memory, RealAddress::fromPacked(memory.read32(record)));
        const std::uint32_t topic = memory.read32(
            RealAddress{record.segment, static_cast<std::uint16_t>(record.offset + 4)});
        seen_.topicNull = topic == 0;
        if (topic != 0) seen_.topic = readString(memory, RealAddress::fromPacked(topic));
        seen_.page = memory.read16(
            RealAddress{record.segment, static_cast<std::uint16_t>(record.offset + 8)});
      }
      r.ax = r.al() == 0x00 ? 0x00FF : r.al() == 0x06 ? 0x00F1 : 0;
    }));
    std::string error;
    ASSERT_TRUE(server_.listen(path_, error)) << error;
    ASSERT_EQ(::setenv(kResidentSocketVariable, path_.c_str(), 1), 0);
  }
  void TearDown() override {
    ::unsetenv(kResidentSocketVariable);
    runtimeDirectoryRemove();
  }

  // Makes the call from another thread while this one serves the socket.
  std::uint16_t call(const ResidentCall& request,
                     ResidentLinkServer::Level level = ResidentLinkServer::Level::application) {
    auto answer = std::async(std::launch::async, [&request] {
      std::uint16_t ax = 0xDEAD;
      std::string error;
      EXPECT_TRUE(residentLinkCall(request, ax, error)) << error;
      return ax;
    });
    while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
      server_.serve(machine_.pc(), level);
      // A wait kept during a pop-up is answered once the pop-up is over.
      level = ResidentLinkServer::Level::application;
    }
    return answer.get();
  }

  HeadlessPc machine_{{.timer = false}};
  ResidentLinkServer server_;
  std::string path_;
  Seen seen_;
};

TEST_F(ResidentLinkTest, EachCallReachesTheMultiplexInterruptWithItsArguments) {
  EXPECT_EQ(call(ResidentCall{}), 0x00FF);
  EXPECT_EQ(seen_.ax, 0xEE00);

  ResidentCall lookup;
  lookup.function = 0x01;
  lookup.topic = std::string("Bookmarks") + std::string(80, 'x');  // longer than the kernel takes
  EXPECT_EQ(call(lookup), 0);
  EXPECT_EQ(seen_.ax, 0xEE01);
  EXPECT_EQ(seen_.name, lookup.topic.substr(0, 62));

  ResidentCall page;
  page.function = 0x02;
  page.page = 17;
  EXPECT_EQ(call(page), 0);
  EXPECT_EQ(seen_.dx, 17);

  ResidentCall open;
  open.function = 0x03;
  open.path = "/usr/share/mirvo/help.qdb";
  open.topic = "Keys";
  open.hasTopic = true;
  open.page = 3;
  EXPECT_EQ(call(open), 0);
  EXPECT_EQ(seen_.path, open.path);
  EXPECT_EQ(seen_.topic, "Keys");
  EXPECT_FALSE(seen_.topicNull);
  EXPECT_EQ(seen_.page, 3);
  open.hasTopic = false;
  EXPECT_EQ(call(open), 0);
  EXPECT_TRUE(seen_.topicNull);

  ResidentCall wait;
  wait.function = 0x06;
  EXPECT_EQ(call(wait, ResidentLinkServer::Level::popUp), 0x00F1);
  EXPECT_EQ(seen_.ax, 0xEE06);
}

TEST_F(ResidentLinkTest, NoListeningSocketIsNoResidentCopy) {
  std::string error;
  std::uint16_t ax = 0;
  ASSERT_EQ(::setenv(kResidentSocketVariable, (path_ + ".gone").c_str(), 1), 0);
  EXPECT_FALSE(residentLinkCall(ResidentCall{}, ax, error));
  EXPECT_NE(error.find("no resident copy"), std::string::npos) << error;
  ASSERT_EQ(::setenv(kResidentSocketVariable, "/tmp/mirvo-none/resident.sock", 1), 0);
  EXPECT_FALSE(residentLinkCall(ResidentCall{}, ax, error));
  ::unsetenv(kResidentSocketVariable);
  EXPECT_FALSE(residentLinkCall(ResidentCall{}, ax, error));
  EXPECT_FALSE(residentLinkConnect(machine_.pc()));
}

// Another user's program is turned away by the resident copy even where the
// directory would let it reach the socket: a check it would answer from
// this user gets no answer, and no call reaches the PC.
TEST_F(ResidentLinkTest, AnotherUsersCallIsNotAnswered) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can call as another user";
  const std::string directory = path_.substr(0, path_.rfind('/'));
  ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path_.c_str(), 0777), 0);
  // The check (function 00h) as it goes over the socket: "MRV1", the
  // function, whether a topic comes, the page, a path and a topic of 64.
  std::string request = std::string("MRV1") + std::string(4 + 64 + 64, '\0');
  // Exit status 0: answered; 1: the connection was closed unanswered.
  auto askAs = [&](uid_t user) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (user != 0 && ::setuid(user) != 0) ::_exit(3);
      const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
      if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::_exit(2);
      }
      (void)!::write(s, request.data(), request.size());
      pollfd in{s, POLLIN, 0};
      char answer[8];
      if (::poll(&in, 1, 5000) <= 0) ::_exit(4);
      ::_exit(::read(s, answer, sizeof answer) > 0 && std::memcmp(answer, "MRV1", 4) == 0 ? 0 : 1);
    }
    int status = -1;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      server_.serve(machine_.pc(), ResidentLinkServer::Level::application);
      ::usleep(1000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(askAs(0), 0);  // the same request from this user is answered
  EXPECT_EQ(seen_.ax, 0xEE00);
  seen_ = Seen{};
  EXPECT_EQ(askAs(65534), 1);
  EXPECT_EQ(seen_.ax, 0);
}

}  // namespace
}  // namespace mirvo::platform
