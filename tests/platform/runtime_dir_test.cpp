// The private runtime directory: made 0700 under $XDG_RUNTIME_DIR/mirvo
// when that is private to the user, else under the temporary directory;
// never through a symbolic link nor into a directory someone made before;
// removed with its files.
#include "platform/host/runtime_dir.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace mirvo::platform {
namespace {

namespace fs = std::filesystem;

// Points XDG_RUNTIME_DIR and TMPDIR into a fresh root before a test, so both choices can be
// spoiled without touching the user's own directories.
class RuntimeDir : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = mirvo::test::makeTempDirectory("mirvo-runtime-test");
    ASSERT_FALSE(root_.empty());
    xdg_ = root_ / "xdg";
    tmp_ = root_ / "tmp";
    fs::create_directory(xdg_);
    fs::create_directory(tmp_);
    // Modes are set outright, as the umask takes bits from those given at creation: 0700 for the
    // user's directory, 1777 for the temporary one, like a usual /tmp.
    fs::permissions(xdg_, fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(tmp_, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", xdg_.c_str(), 1);
    ::setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    // The directory is kept for the whole process, so without this the next test would be handed
    // this one's path. It also has to go before its root does.
    runtimeDirectoryRemove();
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("TMPDIR");
    fs::remove_all(root_);
  }

  // lstat does not follow links, so a link in place of a directory shows up as a link.
  static mode_t modeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
  }
  // The process's directory, which must be made.
  static fs::path made() {
    std::string error;
    const std::string path = runtimeDirectory(error);
    EXPECT_FALSE(path.empty()) << error;
    return path;
  }

  fs::path root_, xdg_, tmp_;
};

TEST_F(RuntimeDir, IsMadePrivateUnderTheUsersRuntimeDirectoryAndStaysTheSame) {
  const fs::path path = made();
  EXPECT_EQ(path.parent_path(), xdg_ / "mirvo");
  EXPECT_TRUE(path.filename().string().starts_with(std::to_string(::getpid()) + "."));
  EXPECT_TRUE(S_ISDIR(modeOf(path)));
  EXPECT_EQ(modeOf(path) & 0777, 0700u);
  EXPECT_EQ(modeOf(xdg_ / "mirvo") & 0777, 0700u);
  // A second call hands back the same directory instead of making another.
  EXPECT_EQ(made(), path);
  std::string error;
  EXPECT_EQ(runtimeUserDirectory(error), (xdg_ / "mirvo").string()) << error;
  EXPECT_TRUE(runtimeDirectoryIsPrivate(path, error)) << error;
}

TEST_F(RuntimeDir, RemovalTakesTheFilesAndTheDirectoryAndANewOneIsFresh) {
  const fs::path path = made();
  // A directory with files in it cannot be removed by rmdir alone, so the removal has to empty it
  // first.
  std::ofstream(path / "{mr}swap.tsr") << "image";
  std::ofstream(path / "{mr}swap.mem") << "memory";
  runtimeDirectoryRemove();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(xdg_ / "mirvo"));  // shared by the user's processes
  runtimeDirectoryRemove();                 // a second removal does nothing
  const fs::path again = made();
  EXPECT_NE(again, path);
  EXPECT_TRUE(fs::is_empty(again));
}

// Each unfit user directory sends the process directory to the temporary
// directory, and the user directory is reported unusable.
TEST_F(RuntimeDir, AnUnfitUserDirectoryFallsBackToTheTemporaryDirectory) {
  // spoil gets a good runtime directory and a path beside it that does not exist yet, and breaks
  // one thing.
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& xdg, const fs::path& elsewhere);
  };
  const Case cases[] = {
      {"runtime directory open to others",
       [](const fs::path& xdg, const fs::path&) {
         fs::permissions(xdg,
                         fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec,
                         fs::perm_options::replace);
       }},
      {"mirvo is a link to another directory",
       [](const fs::path& xdg, const fs::path& elsewhere) {
         // The target is itself 0700, so the link is the one thing wrong here.
         fs::create_directory(elsewhere);
         fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
         fs::create_directory_symlink(elsewhere, xdg / "mirvo");
       }},
      {"mirvo open to others",
       [](const fs::path& xdg, const fs::path&) {
         fs::create_directory(xdg / "mirvo");
         fs::permissions(xdg / "mirvo", fs::perms::all, fs::perm_options::replace);
       }},
      {"mirvo is a file",
       [](const fs::path& xdg, const fs::path&) { std::ofstream(xdg / "mirvo") << "x"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a link and not what it points to, so the target from the link case is
    // cleared on its own below.
    fs::remove_all(xdg_);
    fs::create_directory(xdg_);
    fs::permissions(xdg_, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path elsewhere = root_ / "elsewhere";
    fs::remove_all(elsewhere);
    c.spoil(xdg_, elsewhere);
    const fs::path path = made();
    EXPECT_EQ(path.parent_path(), tmp_);
    EXPECT_TRUE(path.filename().string().starts_with("mirvo-" + std::to_string(::getpid())));
    EXPECT_EQ(modeOf(path) & 0777, 0700u);
    // It exists after the link case; had the link been followed, a directory would be in it.
    if (fs::exists(elsewhere)) EXPECT_TRUE(fs::is_empty(elsewhere));
    std::string error;
    EXPECT_EQ(runtimeUserDirectory(error), "");
    EXPECT_FALSE(error.empty());
    // Forgets the directory, so the next case has to choose afresh.
    runtimeDirectoryRemove();
    EXPECT_FALSE(fs::exists(path));
  }
}

TEST_F(RuntimeDir, WithoutXdgATemporaryDirectoryOthersCanRenameInIsSkipped) {
  ::unsetenv("XDG_RUNTIME_DIR");
  // Without the sticky bit, anyone who may write to the directory can rename or replace the
  // entries of others, so 0777 is passed over for /tmp. TearDown removes what is made there, as it
  // lies outside the root.
  fs::permissions(tmp_, fs::perms::all, fs::perm_options::replace);  // not sticky
  const fs::path path = made();
  EXPECT_EQ(path.parent_path(), fs::path("/tmp"));
  EXPECT_EQ(modeOf(path) & 0777, 0700u);
}

TEST_F(RuntimeDir, PrivacyCheckRefusesLinksOpenModesAndMissingDirectories) {
  const fs::path good = root_ / "good";
  fs::create_directory(good);
  fs::permissions(good, fs::perms::owner_all, fs::perm_options::replace);
  // Points to the directory that passes, so being a link is the one reason to refuse it.
  const fs::path link = root_ / "link";
  fs::create_directory_symlink(good, link);
  const fs::path open = root_ / "open";
  fs::create_directory(open);
  // 0710: a single bit for the group is enough to be refused.
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_exec, fs::perm_options::replace);
  std::string error;
  EXPECT_TRUE(runtimeDirectoryIsPrivate(good, error)) << error;
  for (const fs::path& bad : {link, open, root_ / "missing"}) {
    // Cleared so that the path found in the message comes from this call.
    error.clear();
    EXPECT_FALSE(runtimeDirectoryIsPrivate(bad, error)) << bad;
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace mirvo::platform
