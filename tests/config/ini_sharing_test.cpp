// The configuration file shared by several programs and written under
// hostile conditions: a change is applied to the file as another program
// left it under the lock, a save that runs into the host's file size limit
// or is killed halfway leaves the old file whole and no temporary file, and
// a file too large to read is said so and never written over.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/config_fixture.h"
#include "config/ini.h"

namespace mirvo::config::test {
namespace {

// Another program's save, as the engine takes its lock: an open-file lock
// on the first byte of the lock file.
struct OtherProgram {
  pid_t pid = -1;
  int ready[2] = {-1, -1};
};

OtherProgram holdLockAndWrite(const std::string& config, const std::string& contents) {
  OtherProgram other;
  EXPECT_EQ(::pipe(other.ready), 0);
  other.pid = ::fork();
  if (other.pid == 0) {
    const int lock = ::open((config + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
    struct flock region {};
    region.l_type = F_WRLCK;
    region.l_whence = SEEK_SET;
    region.l_len = 1;
    if (lock < 0 || ::fcntl(lock, F_OFD_SETLKW, &region) != 0) ::_exit(2);
    (void)::write(other.ready[1], "x", 1);
    ::usleep(300 * 1000);  // the other program is still changing the file
    const int out = ::open(config.c_str(), O_WRONLY | O_TRUNC);
    if (out < 0 ||
        ::write(out, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
      ::_exit(3);
    }
    ::close(out);
    ::_exit(0);  // the lock goes with the process
  }
  char byte = 0;
  EXPECT_EQ(::read(other.ready[0], &byte, 1), 1);
  return other;
}

int exitStatus(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(IniSharing, AChangeIsAppliedToTheFileAsTheOtherProgramLeftIt) {
  ConfigMachine machine;
  machine.writeConfig("[Tour]\r\nbkmk1=1,0,One\r\n");
  const OtherProgram other = holdLockAndWrite(
      machine.configFile(), "[Tour]\r\nbkmk1=1,0,One\r\n[Help]\r\nbkmk1=2,0,Two\r\n");
  // Waits for the lock, then reads the file as the other program left it.
  ASSERT_EQ(iniOpen(machine.configFile().c_str()), IniResult::ok);
  EXPECT_EQ(iniSetString("Tour", "bkmk2", "3,0,Three"), IniResult::ok);
  EXPECT_EQ(iniClose(), IniResult::ok);
  EXPECT_EQ(exitStatus(other.pid), 0);
  EXPECT_EQ(machine.readConfig(),
            "[Tour]\r\nbkmk2=3,0,Three\r\nbkmk1=1,0,One\r\n[Help]\r\nbkmk1=2,0,Two\r\n");
  EXPECT_EQ(machine.names(), std::vector<std::string>{"MIRVO.INI"});
}

TEST(IniSharing, TheFileSizeLimitIsAnOrdinaryWriteError) {
  ConfigMachine machine;
  const std::string before = "[A]\r\n; " + std::string(3700, 'x') + "\r\nk=1\r\n";
  machine.writeConfig(before);
  const pid_t child = ::fork();
  if (child == 0) {
    // As under "ulimit -f 4": the rewritten file would pass 4096 bytes.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    if (iniOpen(machine.configFile().c_str()) != IniResult::ok) ::_exit(3);
    if (iniSetString("A", "big", std::string(500, 'y').c_str()) != IniResult::ok) ::_exit(4);
    ::_exit(iniClose() == IniResult::fileError ? 0 : 5);
  }
  EXPECT_EQ(exitStatus(child), 0);
  EXPECT_EQ(machine.readConfig(), before);
  EXPECT_EQ(machine.names(), std::vector<std::string>{"MIRVO.INI"});
}

TEST(IniSharing, AKilledSaveLeavesAWholeFileAndNoTemporary) {
  // Killed after a number of whole saves, while the next one runs: each
  // count lands the kill at another point of a save.
  for (const int saves : {1, 2, 5, 9, 17}) {
    ConfigMachine machine;
    machine.writeConfig("[A]\r\nk=0\r\n");
    int done[2] = {-1, -1};
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      for (int round = 1;; ++round) {
        if (iniOpen(machine.configFile().c_str()) != IniResult::ok) ::_exit(3);
        const std::string value = std::to_string(round) + std::string(900, 'v');
        (void)iniSetString("A", "k", value.c_str());
        if (iniClose() != IniResult::ok) ::_exit(4);
        (void)::write(done[1], "x", 1);  // one more save is whole
      }
    }
    ::close(done[1]);
    // Waits for the saves to be done, however slowly the child runs.
    int reported = 0;
    char byte = 0;
    while (reported < saves && ::read(done[0], &byte, 1) == 1) ++reported;
    ::kill(child, SIGKILL);
    ::close(done[0]);
    ASSERT_EQ(reported, saves) << "the child ended before it was killed";
    EXPECT_EQ(exitStatus(child), 128 + SIGKILL) << saves;
    // A kill in the instant between the temporary file taking its name and
    // replacing the old one leaves it, complete; the next open removes it.
    ASSERT_EQ(iniOpen(machine.configFile().c_str()), IniResult::ok);
    EXPECT_EQ(iniClose(), IniResult::ok);
    const std::string after = machine.readConfig();
    // One whole version, of the last save reported or of a later one: the
    // header, one entry of a full value, its line end.
    ASSERT_EQ(after.rfind("[A]\r\nk=", 0), 0u) << after.substr(0, 40);
    const int round = std::atoi(after.c_str() + 7);
    EXPECT_GE(round, saves) << after.substr(0, 40);
    EXPECT_EQ(after, "[A]\r\nk=" + std::to_string(round) + std::string(900, 'v') + "\r\n") << saves;
    EXPECT_EQ(machine.names(), std::vector<std::string>{"MIRVO.INI"}) << saves;
  }
}

TEST(IniSharing, TheNextOpenRemovesATemporaryAKilledSaveLeftNamed) {
  ConfigMachine machine;
  machine.writeConfig("[A]\r\nk=1\r\n");
  const std::string left = machine.directory() + "/0A1B2C3D";
  const std::string outside = mirvo::test::makeTempDirectory() + "/0A1B2C3D";
  for (const std::string& recorded : {left, outside}) {
    machine.writeFile(left, "[A]\r\nk=2\r\n");
    machine.writeFile(outside, "someone else's");
    machine.writeFile(machine.configFile() + ".lock", recorded);
    ASSERT_EQ(iniOpen(machine.configFile().c_str()), IniResult::ok);
    EXPECT_EQ(iniClose(), IniResult::ok);
    EXPECT_EQ(std::filesystem::exists(left), recorded != left) << recorded;
    EXPECT_TRUE(std::filesystem::exists(outside)) << "only the configuration's directory";
    EXPECT_EQ(machine.readFile(machine.configFile() + ".lock"), "");
    std::filesystem::remove(left);
  }
  std::filesystem::remove_all(std::filesystem::path(outside).parent_path());
}

TEST(IniSharing, AFileReachedThroughALinkIsChangedWhereItIs) {
  ConfigMachine machine;
  const std::string elsewhere = mirvo::test::makeTempDirectory();
  const std::string real = elsewhere + "/managed.ini";
  machine.writeFile(real, "[A]\r\nk=1\r\n");
  std::filesystem::create_symlink(real, machine.configFile());
  ASSERT_EQ(iniOpen(machine.configFile().c_str()), IniResult::ok);
  EXPECT_EQ(iniSetString("A", "k", "2"), IniResult::ok);
  EXPECT_EQ(iniClose(), IniResult::ok);
  EXPECT_TRUE(std::filesystem::is_symlink(machine.configFile()));
  EXPECT_EQ(machine.readFile(real), "[A]\r\nk=2\r\n");
  // No temporary file is left beside the link or beside the file.
  EXPECT_EQ(machine.names(), std::vector<std::string>{"MIRVO.INI"});
  std::vector<std::string> there;
  for (const auto& entry : std::filesystem::directory_iterator(elsewhere)) {
    there.push_back(entry.path().filename().string());
  }
  std::sort(there.begin(), there.end());
  EXPECT_EQ(there, (std::vector<std::string>{"managed.ini", "managed.ini.lock"}));
  std::filesystem::remove_all(elsewhere);
}

TEST(IniSharing, AFileTooLargeToReadIsSaidAndNeverWrittenOver) {
  ConfigMachine machine;
  const std::string big = "[Viewer Global]\r\n; " + std::string(19000, 'x') + "\r\n";
  machine.writeConfig(big);
  ViewerSettings settings;
  readGlobalConfig(settings);
  EXPECT_TRUE(configState().tooLarge);
  reportUnreadConfig();
  ASSERT_EQ(recordedMessages().size(), 1u);
  EXPECT_EQ(recordedMessages()[0].row1, "Configuration file too large to read, kept as it is:");
  EXPECT_EQ(recordedMessages()[0].row2, machine.configFile());
  EXPECT_EQ(saveConfiguration(1, 1, settings, "Tour", "/t.qdb"), SaveResult::openFailed);
  EXPECT_EQ(recordedMessages().back().row1, "Unable to open configuration file.");
  EXPECT_EQ(machine.readConfig(), big);
}

TEST(IniSharing, ANameThatIsNoFileIsSaidAndNeverWrittenOver) {
  for (const char* kind : {"fifo", "device", "directory"}) {
    ConfigMachine machine;
    const std::string name = machine.configFile();
    if (std::string(kind) == "fifo") {
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    } else if (std::string(kind) == "device") {
      std::filesystem::create_symlink("/dev/zero", name);
    } else {
      std::filesystem::create_directory(name);
    }
    const auto type = std::filesystem::symlink_status(name).type();
    ViewerSettings settings;
    readGlobalConfig(settings);  // at once: the FIFO is not waited on
    EXPECT_TRUE(configState().unreadable) << kind;
    EXPECT_FALSE(configState().tooLarge) << kind;
    reportUnreadConfig();
    ASSERT_EQ(recordedMessages().size(), 1u) << kind;
    EXPECT_EQ(recordedMessages()[0].row1, "Configuration file cannot be read, kept as it is:");
    EXPECT_EQ(recordedMessages()[0].row2, name);
    EXPECT_EQ(saveConfiguration(1, 1, settings, "Tour", "/t.qdb"), SaveResult::openFailed) << kind;
    EXPECT_EQ(std::filesystem::symlink_status(name).type(), type) << kind;
  }
}

}  // namespace
}  // namespace mirvo::config::test
