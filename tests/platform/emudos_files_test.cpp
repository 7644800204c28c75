// Files, handles, devices and directories of the DOS kernel, through int
// 21h and through the typed functions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "platform/emudos_fixture.h"

namespace mirvo::platform {
namespace {

using DosFiles = DosFixture;

// Runs the DOS kernel's file services against real files in the fixture's host directory, partly
// with int 21h registers and partly through typed functions that return a DosError. A test usually
// lays out host files, boots, works through the handles that open or create gave it, and then
// looks at the host directory for the effect. Names and data for int 21h first have to be placed
// in emulated memory. Several tests end by counting open handles, so a handle left open shows up.
// Booting again ends the previous run, which is how leftovers such as unfinished temporary files
// are checked.
TEST_F(DosFiles, NamesResolveComponentByComponentWithoutRegardToCase) {
  writeFile("manual.qdb", "m");
  writeFile("Sub/Mixed.TXT", "x");
  writeFile("Sub/Inner/Leaf.txt", "l");
  boot();
  // The table keeps a bare pointer into this string, so it has to live as long as the cases do.
  const std::string absolute = directory().string() + "/SUB/MIXED.TXT";
  // Components that match take the case stored on the host. From the first one that matches
  // nothing, the rest stays as typed, so "sub/Inner/Missing/leaf.txt" becomes
  // "Sub/Inner/Missing/leaf.txt". A leading "." is dropped while ".." is kept.
  const struct {
    const char* given;
    std::string expected;
  } cases[] = {
      {"MANUAL.QDB", path("manual.qdb")},
      {"sub/mixed.txt", path("Sub/Mixed.TXT")},
      {"SUB\\MIXED.TXT", path("Sub/Mixed.TXT")},
      {"./Sub/../MANUAL.qdb", path("Sub/../manual.qdb")},
      {"New.Txt", path("New.Txt")},          // nothing matches: as given
      {"SUB/New.Txt", path("Sub/New.Txt")},  // the directory still matches
      {"NoSuch/Deeper.txt", path("NoSuch/Deeper.txt")},
      // A leading part as written, then components that match only ignoring case.
      {"Sub/INNER/leaf.TXT", path("Sub/Inner/Leaf.txt")},
      {"Sub/Inner/LEAF.TXT", path("Sub/Inner/Leaf.txt")},
      {"Sub/Inner/../Inner/leaf.txt", path("Sub/Inner/../Inner/Leaf.txt")},
      {"sub/Inner/Missing/leaf.txt", path("Sub/Inner/Missing/leaf.txt")},
      {"Sub/Inner/Missing/leaf.txt", path("Sub/Inner/Missing/leaf.txt")},
      {absolute.c_str(), path("Sub/Mixed.TXT")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(emudosResolvePath(pc(), c.given), c.expected) << c.given;
  }
}

TEST_F(DosFiles, CreateWriteSeekReadAndCloseThroughInt21) {
  boot();
  const RealAddress name = putString("Notes.TXT");
  Registers r = dos(0x3C00, name);  // create
  ASSERT_FALSE(r.carry());
  const std::uint16_t handle = r.ax;
  // Handles 0 to 4 are the standard ones, so a new file starts at 5 or above.
  EXPECT_GE(handle, 5);
  const RealAddress text = putString("hello, world", 0x100);
  r = dos(0x4000, text, handle, 12);
  ASSERT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 12);
  // The registers still hold the last answer; clearing them also makes CX, the high half of the
  // offset, zero.
  r = Registers{};
  r.ax = 0x4200;  // from the start: CX:DX = 0:7
  r.bx = handle;
  r.dx = 7;
  r = dos(r);
  ASSERT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 7);
  r = dos(0x3F00, scratch(0x200), handle, 100);
  ASSERT_FALSE(r.carry());
  // The file has 12 bytes and the position is 7, so 5 of the 100 asked for are left.
  EXPECT_EQ(r.ax, 5);  // a short read at the end of the file
  EXPECT_EQ(getString(scratch(0x200)).substr(0, 5), "world");
  r = dos(0x3F00, scratch(0x200), handle, 100);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 0);  // at the end: nothing, and no error
  r = Registers{};
  r.ax = 0x4202;  // one back from the end: CX:DX = -1
  r.bx = handle;
  // CX and DX together form a signed 32-bit offset, so both halves are filled for -1: 12 - 1 = 11,
  // returned with its high half in DX.
  r.cx = 0xFFFF;
  r.dx = 0xFFFF;
  r = dos(r);
  EXPECT_EQ(r.ax, 11);
  EXPECT_EQ(r.dx, 0);
  EXPECT_FALSE(dos(0x3E00, {}, handle).carry());
  EXPECT_TRUE(dos(0x3E00, {}, handle).carry());  // closed already
  EXPECT_EQ(readFile("Notes.TXT"), "hello, world");
  // The five standard handles are not counted.
  EXPECT_EQ(emudosOpenHandles(pc()), 0);
}

TEST_F(DosFiles, OpenReportsEachKindOfFailure) {
  writeFile("present.txt", "p");
  std::filesystem::create_directory(directory() / "folder");
  boot();
  // The low bits of the mode choose the access: 0x42 is read and write with a sharing bit added,
  // and 3 is no access at all. A missing last component is reported as a missing file, but a
  // missing directory, or a file used as one, as a missing path.
  const struct {
    const char* name;
    std::uint8_t mode;
    DosError expected;
  } cases[] = {
      {"PRESENT.TXT", 0, DosError::none},
      {"present.txt", 0x42, DosError::none},  // sharing bits are ignored
      {"missing.txt", 0, DosError::fileNotFound},
      {"nodir/missing.txt", 0, DosError::pathNotFound},
      {"present.txt/inside", 0, DosError::pathNotFound},
      {"folder", 0, DosError::accessDenied},
      {"present.txt", 3, DosError::invalidAccess},
      {"", 0, DosError::pathNotFound},
  };
  for (const auto& c : cases) {
    std::uint16_t handle = 0;
    EXPECT_EQ(emudosOpenFile(pc(), c.name, c.mode, handle), c.expected) << c.name;
    // Closing the successful opens here is what lets the count after the loop be zero.
    if (c.expected == DosError::none) EXPECT_EQ(emudosCloseHandle(pc(), handle), DosError::none);
  }
  EXPECT_EQ(emudosOpenHandles(pc()), 0);
}

TEST_F(DosFiles, AccessModesAreEnforcedPerHandle) {
  writeFile("data.bin", "abc");
  boot();
  std::uint16_t reader = 0, writer = 0, count = 0;
  // The two opens are independent, each with its own position and access, although they share the
  // file.
  ASSERT_EQ(emudosOpenFile(pc(), "data.bin", 0, reader), DosError::none);
  ASSERT_EQ(emudosOpenFile(pc(), "data.bin", 1, writer), DosError::none);
  std::uint8_t buffer[4] = {'x', 'y', 'z', 0};
  EXPECT_EQ(emudosWriteHandle(pc(), reader, std::span(buffer, 3), count), DosError::accessDenied);
  EXPECT_EQ(emudosReadHandle(pc(), writer, std::span(buffer, 3), count), DosError::accessDenied);
  EXPECT_EQ(emudosWriteHandle(pc(), writer, std::span(buffer, 2), count), DosError::none);
  // The refused calls moved nothing, so the reader still starts at 0. It sees the writer's two
  // bytes before either handle is closed: "abc" has become "xyc".
  EXPECT_EQ(emudosReadHandle(pc(), reader, std::span(buffer, 3), count), DosError::none);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "xyc");
  EXPECT_EQ(emudosReadHandle(pc(), 99, std::span(buffer, 3), count), DosError::invalidHandle);
  EXPECT_EQ(emudosCloseHandle(pc(), reader), DosError::none);
  EXPECT_EQ(emudosCloseHandle(pc(), writer), DosError::none);
}

// In DOS a write of no bytes sets the file's length to the current position, so seeking to 4 in
// ten digits leaves "0123".
TEST_F(DosFiles, WritingZeroBytesTruncatesAtThePosition) {
  writeFile("long.txt", "0123456789");
  boot();
  std::uint16_t handle = 0, count = 0;
  std::uint32_t position = 0;
  ASSERT_EQ(emudosOpenFile(pc(), "long.txt", 2, handle), DosError::none);
  ASSERT_EQ(emudosSeekHandle(pc(), handle, 0, 4, position), DosError::none);
  EXPECT_EQ(emudosWriteHandle(pc(), handle, {}, count), DosError::none);
  EXPECT_EQ(emudosCloseHandle(pc(), handle), DosError::none);
  EXPECT_EQ(readFile("long.txt"), "0123");
}

TEST_F(DosFiles, TheHandleTableHoldsTwentyAndDuplicatesShareThePosition) {
  writeFile("f.txt", "abcdef");
  boot();
  std::vector<std::uint16_t> handles;
  std::uint16_t handle = 0;
  while (emudosOpenFile(pc(), "f.txt", 0, handle) == DosError::none) handles.push_back(handle);
  EXPECT_EQ(emudosOpenFile(pc(), "f.txt", 0, handle), DosError::tooManyOpenFiles);
  EXPECT_EQ(handles.size(), 15u);  // 20 less the five standard handles
  // Handles number from 0, so the last of twenty is 19, and the fifteen opened here run from 5 to
  // 19.
  EXPECT_EQ(handles.back(), 19);
  EXPECT_EQ(emudosCloseHandle(pc(), handles[3]), DosError::none);
  ASSERT_EQ(emudosOpenFile(pc(), "f.txt", 0, handle), DosError::none);
  EXPECT_EQ(handle, handles[3]);  // the lowest free handle comes back
  // The reopened file took the number in handles[3], so the list again names exactly the open
  // handles and each is closed once.
  for (std::uint16_t h : handles) EXPECT_EQ(emudosCloseHandle(pc(), h), DosError::none);
  EXPECT_EQ(emudosOpenHandles(pc()), 0);

  std::uint16_t original = 0, copy = 0, count = 0;
  ASSERT_EQ(emudosOpenFile(pc(), "f.txt", 0, original), DosError::none);
  ASSERT_EQ(emudosDuplicateHandle(pc(), original, copy), DosError::none);
  std::uint8_t buffer[3];
  EXPECT_EQ(emudosReadHandle(pc(), original, std::span(buffer, 2), count), DosError::none);
  // The copy goes on where the original stopped: the first read took "ab" and this one takes "cd".
  EXPECT_EQ(emudosReadHandle(pc(), copy, std::span(buffer, 2), count), DosError::none);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "cd");
  EXPECT_EQ(emudosCloseHandle(pc(), original), DosError::none);
  EXPECT_EQ(emudosOpenHandles(pc()), 1);  // the copy keeps the file open
  EXPECT_EQ(emudosReadHandle(pc(), copy, std::span(buffer, 2), count), DosError::none);
  EXPECT_EQ(emudosCloseHandle(pc(), copy), DosError::none);
  EXPECT_EQ(emudosOpenHandles(pc()), 0);
}

// A device name wins in either case and with a trailing colon, but an extension makes it an
// ordinary file name. The host file nul.txt is there to tell the two apart.
TEST_F(DosFiles, DevicesAreKnownByTheirWholeNameOnly) {
  writeFile("nul.txt", "a file");
  boot();
  const struct {
    const char* name;
    bool device;
  } cases[] = {
      {"NUL", true}, {"nul", true},  {"CON", true},      {"PRN", true},      {"lpt1:", true},
      {"AUX", true}, {"COM1", true}, {"nul.txt", false}, {"NUL.TXT", false},
  };
  for (const auto& c : cases) {
    std::uint16_t handle = 0, info = 0;
    ASSERT_EQ(emudosOpenFile(pc(), c.name, 2, handle), DosError::none) << c.name;
    ASSERT_EQ(emudosDeviceInfo(pc(), handle, info), DosError::none);
    // Bit 7 of the device information marks a character device.
    EXPECT_EQ((info & 0x80) != 0, c.device) << c.name;
    EXPECT_EQ(emudosCloseHandle(pc(), handle), DosError::none);
  }
  for (std::uint16_t standard = 0; standard < 5; ++standard) {
    const Registers r = dos(0x4400, {}, standard);
    EXPECT_FALSE(r.carry());
    EXPECT_NE(r.dx & 0x80, 0) << "handle " << standard;
  }
  // Writing to NUL succeeds and goes nowhere.
  std::uint16_t handle = 0, count = 0;
  ASSERT_EQ(emudosOpenFile(pc(), "NUL", 1, handle), DosError::none);
  const std::uint8_t data[] = {'x', 'y'};
  EXPECT_EQ(emudosWriteHandle(pc(), handle, data, count), DosError::none);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(emudosCloseHandle(pc(), handle), DosError::none);
  // The write to NUL reported both bytes as written, yet the file with the similar name is
  // unchanged.
  EXPECT_EQ(readFile("nul.txt"), "a file");
}

TEST_F(DosFiles, ThePrinterWritesToTheConfiguredFileAndIsReady) {
  DosConfig config;
  config.printerPath = path("printer.out");
  boot(config);
  std::uint16_t handle = 0, count = 0;
  bool ready = false;
  ASSERT_EQ(emudosOpenFile(pc(), "PRN", 1, handle), DosError::none);
  EXPECT_EQ(emudosOutputStatus(pc(), handle, ready), DosError::none);
  // Configuring a path is enough to make the printer ready, even before anything has been written
  // to it.
  EXPECT_TRUE(ready);
  const std::string line = "page one\r\n";
  EXPECT_EQ(emudosWriteHandle(
                pc(), handle,
                std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()), count),
            DosError::none);
  EXPECT_EQ(emudosCloseHandle(pc(), handle), DosError::none);
  // Handle 4 is the printer too.
  EXPECT_EQ(emudosWriteHandle(
                pc(), 4, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()),
                count),
            DosError::none);
  // PRN opened by name and the standard handle 4 feed one output, so the second line follows the
  // first and does not replace it.
  EXPECT_EQ(readFile("printer.out"), line + line);

  // Or into a command.
  DosConfig piped;
  // The quotes keep the path in one piece for the shell, even if it contains blanks; cat receives
  // the printed bytes on its standard input.
  piped.printerCommand = "cat > '" + path("piped.out") + "'";
  boot(piped);
  EXPECT_EQ(emudosWriteHandle(
                pc(), 4, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()),
                count),
            DosError::none);
  // The file can be compared only after this, since cat may still be waiting for more input or not
  // have written everything yet.
  boot();  // powering off ends the command
  EXPECT_EQ(readFile("piped.out"), line);
}

TEST_F(DosFiles, StandardOutputAndErrorGoToTheHostDescriptors) {
  int out[2], err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  DosConfig config;
  // DOS gets the writing ends of the pipes, and the test reads what arrives at the other ends.
  config.stdoutFd = out[1];
  config.stderrFd = err[1];
  boot(config);
  const RealAddress text = putString("to out");
  EXPECT_EQ(dos(0x4000, text, 1, 6).ax, 6);
  const RealAddress more = putString("to err", 0x10);
  EXPECT_EQ(dos(0x4000, more, 2, 6).ax, 6);
  char buffer[16] = {};
  // The bytes are already in the pipe, so this returns at once. The writing end is still open, so
  // an empty pipe would make the read wait instead of returning 0.
  EXPECT_EQ(::read(out[0], buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer, 6), "to out");
  EXPECT_EQ(::read(err[0], buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer, 6), "to err");
  for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
}

TEST_F(DosFiles, DeleteRemovesFilesOnly) {
  writeFile("Old.Txt", "x");
  std::filesystem::create_directory(directory() / "dir");
  boot();
  EXPECT_EQ(emudosDeleteFile(pc(), "OLD.TXT"), DosError::none);
  EXPECT_FALSE(exists("Old.Txt"));
  EXPECT_EQ(emudosDeleteFile(pc(), "old.txt"), DosError::fileNotFound);
  // A directory that does not exist gives a different error from a file that is absent from an
  // existing one.
  EXPECT_EQ(emudosDeleteFile(pc(), "gone/old.txt"), DosError::pathNotFound);
  // The name does match the directory "dir" without regard to case; it is refused for being a
  // directory.
  EXPECT_EQ(emudosDeleteFile(pc(), "DIR"), DosError::accessDenied);
  EXPECT_TRUE(exists("dir"));
}

TEST_F(DosFiles, RenameReplacesTheTargetAndDirectoriesComeAndGo) {
  writeFile("mirvo.$$$", "new settings");
  writeFile("Mirvo.Ini", "old settings");
  boot();
  // Through int 21h: DS:DX the old name, ES:DI the new one.
  Registers r;
  r.ax = 0x5600;
  const RealAddress from = putString("MIRVO.$$$");
  const RealAddress to = putString("mirvo.ini", 0x100);
  // Rename takes two addresses, so the registers are filled by hand.
  r.ds = from.segment;
  r.dx = from.offset;
  r.es = to.segment;
  r.di = to.offset;
  EXPECT_FALSE(dos(r).carry());
  // The target existed as Mirvo.Ini, so it is replaced under that spelling and no second file
  // appears beside it in the case that was asked for.
  EXPECT_EQ(readFile("Mirvo.Ini"), "new settings");  // the existing name's case is kept
  EXPECT_FALSE(exists("mirvo.$$$"));
  EXPECT_EQ(emudosRenameFile(pc(), "missing", "x"), DosError::fileNotFound);
  EXPECT_EQ(emudosRenameFile(pc(), "mirvo.ini", "nodir/x"), DosError::pathNotFound);

  EXPECT_EQ(emudosMakeDirectory(pc(), "Config"), DosError::none);
  EXPECT_EQ(emudosMakeDirectory(pc(), "CONFIG"), DosError::accessDenied);  // it exists
  EXPECT_EQ(emudosMakeDirectory(pc(), "no/such"), DosError::pathNotFound);
  std::uint16_t attributes = 0;
  EXPECT_EQ(emudosGetAttributes(pc(), "config", attributes), DosError::none);
  // 0x10 is the directory attribute.
  EXPECT_EQ(attributes, 0x10);
  EXPECT_EQ(emudosRemoveDirectory(pc(), "CONFIG"), DosError::none);
  EXPECT_FALSE(exists("Config"));

  EXPECT_EQ(emudosSetAttributes(pc(), "MIRVO.INI", 0x01), DosError::none);
  EXPECT_EQ(emudosGetAttributes(pc(), "mirvo.ini", attributes), DosError::none);
  // 0x21 is the archive bit 0x20 together with the read-only bit 0x01 that was just set.
  if (::geteuid() != 0) EXPECT_EQ(attributes, 0x21);  // root may write anything
  // Setting 0x20 leaves the read-only bit out, which makes the file writable again.
  EXPECT_EQ(emudosSetAttributes(pc(), "mirvo.ini", 0x20), DosError::none);
  EXPECT_EQ(emudosGetAttributes(pc(), "mirvo.ini", attributes), DosError::none);
  EXPECT_EQ(attributes, 0x20);
}

TEST_F(DosFiles, CurrentDirectoryChangesAndIsReportedWithoutTheLeadingSlash) {
  std::filesystem::create_directories(directory() / "Books" / "Old");
  boot();
  EXPECT_EQ(emudosChangeDirectory(pc(), "BOOKS"), DosError::none);
  Registers r;
  r.ax = 0x4700;
  // In this call 0 means the current drive and 1 means A:, whereas function 19h below counts from
  // 0 for A:, so its 2 is C:.
  r.setDl(0);
  r.ds = scratch().segment;
  r.si = scratch().offset;
  r = dos(r);
  ASSERT_FALSE(r.carry());
  // DOS leaves out the leading separator, so it is put back before comparing. The directory
  // appears as stored, "Books", and not as it was asked for.
  EXPECT_EQ("/" + getString(scratch()), path("Books"));
  // Relative names now start there.
  EXPECT_EQ(emudosResolvePath(pc(), "old"), path("Books/Old"));
  EXPECT_EQ(emudosChangeDirectory(pc(), "nowhere"), DosError::pathNotFound);
  r.setDl(1);  // drive A: does not exist
  EXPECT_TRUE(dos(r).carry());
  EXPECT_EQ(dos(0x1900).al(), 2);  // drive C:
}

TEST_F(DosFiles, DiskSpaceOfTheOneDrive) {
  boot();
  // 0 is the current drive and 3 is C:, which are the same drive here.
  for (std::uint8_t drive : {0, 3}) {
    Registers r;
    r.ax = 0x3600;
    r.setDl(drive);
    r = dos(r);
    // This function reports a bad drive by 0xFFFF in AX, as drive A: does below; otherwise AX
    // holds the sectors in a cluster.
    EXPECT_NE(r.ax, 0xFFFF);
    EXPECT_EQ(r.cx, 512);
    EXPECT_LE(r.bx, r.dx);  // free clusters within the total
  }
  Registers r;
  r.ax = 0x3600;
  r.setDl(1);
  EXPECT_EQ(dos(r).ax, 0xFFFF);
}

}  // namespace
}  // namespace mirvo::platform

namespace mirvo::platform {
namespace {

using DosHostFiles = DosFixture;

TEST_F(DosHostFiles, OnlyRegularFilesOpenForReading) {
  // Writing a file inside it creates "x.qdb" as a directory.
  writeFile("x.qdb/inside", "");  // a directory named like a database
  ASSERT_EQ(::mkfifo(path("pipe.qdb").c_str(), 0600), 0);
  boot();
  // Access 0 reads, 1 writes and 2 does both. The FIFO is refused in all three modes, and
  // /dev/zero in the two that read.
  const struct {
    std::string name;
    std::uint8_t access;
  } refused[] = {
      {"x.qdb", 0},    {"pipe.qdb", 0},  {"pipe.qdb", 2},
      {"pipe.qdb", 1}, {"/dev/zero", 0}, {"/dev/zero", 2},
  };
  for (const auto& c : refused) {
    std::uint16_t handle = 0;
    // At once: a FIFO with no writer would block an open for reading.
    EXPECT_EQ(emudosOpenFile(pc(), c.name, c.access, handle), DosError::accessDenied)
        << c.name << " access " << int(c.access);
  }
  std::uint16_t handle = 0;
  // Creating over an existing FIFO is refused too, so neither way of getting a handle reaches it.
  EXPECT_EQ(emudosCreateFile(pc(), "pipe.qdb", 0, handle), DosError::accessDenied);
  // A character device still takes output (a printer, /dev/null).
  ASSERT_EQ(emudosOpenFile(pc(), "/dev/null", 1, handle), DosError::none);
  EXPECT_EQ(emudosCloseHandle(pc(), handle), DosError::none);
}

TEST_F(DosHostFiles, ATemporaryFileHasItsNameOnlyOnceClosed) {
  boot();
  // Function 5Ah appends the name it chose to the path in the caller's memory, so the string has
  // to end in a separator and have room behind it.
  const RealAddress directoryName = putString(directory().string() + "/");
  Registers r = dos(0x5A00, directoryName);
  ASSERT_FALSE(r.carry());
  const std::uint16_t handle = r.ax;
  const std::string full = getString(directoryName);
  // Adding one skips the separator after the directory, which leaves the bare eight-character
  // name.
  const std::string name = full.substr(directory().string().size() + 1);
  ASSERT_EQ(name.size(), 8u) << full;
  EXPECT_FALSE(exists(name)) << "named before it is complete";
  const RealAddress text = putString("complete", 0x300);
  r = dos(0x4000, text, handle, 8);
  ASSERT_FALSE(r.carry());
  // This string goes to another place in memory, so the first name stays readable, and the first
  // file is still open while the second name is chosen.
  Registers second = dos(0x5A00, putString(directory().string() + "/", 0x400));
  ASSERT_FALSE(second.carry());
  EXPECT_NE(getString(scratch(0x400)), full) << "two temporary files, two names";
  r = Registers{};
  r.ax = 0x3E00;
  r.bx = handle;
  ASSERT_FALSE(dos(r).carry());
  EXPECT_EQ(readFile(name), "complete");
  // Never closed (the run ends): nothing is left.
  const std::string other = getString(scratch(0x400)).substr(directory().string().size() + 1);
  boot();
  EXPECT_FALSE(exists(other));
}

// A lock belongs to the open file and not to the process: both handles come from the same kernel,
// and still the second has to wait for the first. The locked byte at offset 0 need not exist, as
// the file is empty.
TEST_F(DosHostFiles, ALockedRegionIsRefusedToAnotherOpenFileUntilUnlocked) {
  writeFile("MIRVO.INI.lock", "");
  boot();
  std::uint16_t first = 0, second = 0;
  ASSERT_EQ(emudosOpenFile(pc(), "MIRVO.INI.lock", 2, first), DosError::none);
  ASSERT_EQ(emudosOpenFile(pc(), "MIRVO.INI.lock", 2, second), DosError::none);
  EXPECT_EQ(emudosLockRegion(pc(), first, true, 0, 1), DosError::none);
  // The other holder is waited for a few seconds: let it go from another thread.
  std::thread release([&] {
    ::usleep(200 * 1000);
    (void)emudosLockRegion(pc(), first, false, 0, 1);
  });
  // This call waits while the other thread sleeps for 200 ms, and succeeds once that thread has
  // unlocked the byte.
  EXPECT_EQ(emudosLockRegion(pc(), second, true, 0, 1), DosError::none);
  // The thread uses this test's variables by reference, and destroying a thread that was not
  // joined would end the whole program.
  release.join();
  EXPECT_EQ(emudosLockRegion(pc(), second, false, 0, 1), DosError::none);
}

}  // namespace
}  // namespace mirvo::platform
