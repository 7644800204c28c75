// Reading a host file for the tools: a regular file whole, the magic first,
// never more than the size the file had when opened (a file that says it
// is empty but goes on giving bytes, as those of /proc do, gives none), and
// everything else refused at once with the reason.
#include "authoring/host_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace mirvo::authoring {
namespace {

namespace fs = std::filesystem;

TEST(HostFile, ReadsNoMoreThanTheSizeAndTheMagicFirst) {
  const std::string dir = mirvo::test::makeTempDirectory();
  std::ofstream(dir + "/db") << "ZmH!rest of it";
  std::ofstream(dir + "/other") << "PK\x03\x04 a zip";
  std::string bytes, problem;
  ASSERT_TRUE(readRegularFile(dir + "/db", "ZmH!", bytes, problem)) << problem;
  EXPECT_EQ(bytes, "ZmH!rest of it");
  EXPECT_FALSE(readRegularFile(dir + "/other", "ZmH!", bytes, problem));
  EXPECT_NE(problem.find("not a hypertext database"), std::string::npos) << problem;
  EXPECT_EQ(bytes.size(), 4u) << "only the magic's bytes were read";
  // Size 0, yet it reads on: nothing is read past the size.
  struct stat info {};
  ASSERT_EQ(::stat("/proc/self/status", &info), 0);
  ASSERT_EQ(info.st_size, 0);
  ASSERT_TRUE(readRegularFile("/proc/self/status", {}, bytes, problem)) << problem;
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(readRegularFile("/proc/self/status", "ZmH!", bytes, problem));
  fs::remove_all(dir);
}

TEST(HostFile, WhatIsNoRegularFileIsRefusedAtOnceWithItsReason) {
  const std::string dir = mirvo::test::makeTempDirectory();
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);  // no writer: a read would wait
  fs::create_directory(dir + "/folder");
  const struct {
    std::string path;
    const char* problem;
    const char* note;
  } cases[] = {
      {dir + "/pipe", "not a regular file", " (not a regular file)"},
      {"/dev/zero", "not a regular file", " (not a regular file)"},
      {dir + "/folder", "is a directory, not a file", " (is a directory, not a file)"},
      {dir + "/missing", "No such file or directory", " (No such file or directory)"},
  };
  for (const auto& c : cases) {
    std::string bytes, problem;
    errno = 0;
    EXPECT_FALSE(readRegularFile(c.path, {}, bytes, problem)) << c.path;
    EXPECT_EQ(problem, c.problem) << c.path;
    EXPECT_EQ(unreadableNote(c.path, errno), c.note) << c.path;
  }
  EXPECT_EQ(unreadableNote(dir + "/missing", 0), "");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace mirvo::authoring
