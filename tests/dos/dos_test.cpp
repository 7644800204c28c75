// The DOS wrappers: each one's results on success and on failure, the
// critical-error rule, the environment and the program's path.
#include "dos/dos.h"

#include <unistd.h>

#include <cstring>

#include "platform/emudos_fixture.h"

namespace mirvo::dos {
namespace {

using platform::CriticalAnswer;
using platform::CriticalError;
using platform::DosConfig;
using platform::DosError;
using platform::DosFault;
using platform::Registers;

// Fixture for the wrapper tests. Both helpers replace interrupt vectors of the PC that boot()
// made, so they are called after boot() and again after the next one.
class DosLayer : public platform::DosFixture {
 protected:
  // Puts a handler in front of int 21h that sees each call first; it
  // returns true when it answered the call itself.
  void hook(std::function<bool(Registers&)> first) {
    // The old vector is captured by value, because the handler runs after this function has
    // returned. Several hooks can be stacked, each passing on to the one before it.
    const RealAddress previous = pc().vector(0x21);
    pc().setVector(0x21, pc().addEntry("test int 21h hook", [this, previous, first](Registers& r) {
      // On false DOS gets the same registers and answers as usual; on true the caller sees what
      // the hook put into them.
      if (!first(r)) pc().callFar(previous, r);
    }));
  }
  // An int 24h handler as a session's: records the code and answers.
  void criticalHandler(CriticalAnswer answer) {
    pc().setVector(0x24, pc().addEntry("session int 24h", [answer](Registers& r) {
      // DOS passes the error code in the low byte of DI. Storing it lets a wrapper see the error
      // even when the answer makes DOS carry on.
      critErrorCode() = r.di & 0xFF;
      r.setAl(static_cast<std::uint8_t>(answer));
    }));
  }
};

// Ten bytes are read six at a time, giving 6, then 4, then the end. The end has a code of its own,
// -2, so a loop can tell it from an error, -1.
TEST_F(DosLayer, FilesOpenReadToTheEndWriteAndClose) {
  writeFile("Book.Txt", "0123456789");
  boot();
  const int handle = dosOpen("BOOK.TXT", kOpenRead);
  // DOS gives handles 0 to 4 to the standard devices, so the first file gets 5 or more.
  ASSERT_GE(handle, 5);
  char buffer[8] = {};
  std::uint16_t got = 0;
  EXPECT_EQ(dosRead(handle, buffer, 6, &got), 0);
  EXPECT_EQ(got, 6);
  EXPECT_EQ(dosRead(handle, buffer, 6, &got), 0);  // a short read still read something
  EXPECT_EQ(got, 4);
  // Only the first 4 bytes are new. The two after them still hold "45" from the first read, so the
  // count decides what is valid.
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(dosRead(handle, buffer, 6, &got), -2);  // the end of the file
  EXPECT_EQ(got, 0);
  EXPECT_EQ(dosWrite(handle, "x", 1), -1);  // opened for reading
  EXPECT_EQ(dosClose(handle), 0);
  EXPECT_EQ(dosClose(handle), -1);
  EXPECT_EQ(dosRead(handle, buffer, 1), -1);
  EXPECT_EQ(dosOpen("missing.txt", kOpenRead), -1);

  const int created = dosCreate("out.txt");
  ASSERT_GE(created, 5);
  EXPECT_EQ(dosWrite(created, "written", 7), 0);
  EXPECT_EQ(dosClose(created), 0);
  EXPECT_EQ(readFile("out.txt"), "written");
  EXPECT_EQ(dosCreate("nodir/out.txt"), -1);
  // The failed opens and the failed create must not hold a handle either.
  EXPECT_EQ(platform::emudosOpenHandles(pc()), 0);
}

TEST_F(DosLayer, SeeksTellAndTheLengthThatKeepsThePosition) {
  writeFile("f.bin", "abcdefghij");
  boot();
  const int handle = dosOpen("f.bin", kOpenReadWrite);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(dosSeekStart(handle, 3), 0);
  EXPECT_EQ(dosTell(handle), 3u);
  EXPECT_EQ(dosFileLength(handle), 10u);
  EXPECT_EQ(dosTell(handle), 3u);  // the length did not move the position
  // The offset from the end is signed: 10 - 2 = 8.
  EXPECT_EQ(dosSeekEnd(handle, -2), 0);
  EXPECT_EQ(dosTell(handle), 8u);
  char two[2];
  EXPECT_EQ(dosRead(handle, two, 2), 0);
  EXPECT_EQ(std::string(two, 2), "ij");
  EXPECT_EQ(dosClose(handle), 0);
  EXPECT_EQ(dosSeekStart(handle, 0), -1);
  // On a closed handle both functions return 0, which is also a valid position and length, so the
  // value alone does not show the failure.
  EXPECT_EQ(dosTell(handle), 0u);
  EXPECT_EQ(dosFileLength(handle), 0u);
}

TEST_F(DosLayer, AFileIsReplacedThroughATemporaryFileAndARename) {
  writeFile("settings/mirvo.ini", "old");
  boot();
  EXPECT_EQ(dosMakeDirectory("Fresh"), 0);
  // Names are compared without regard to case, so "fresh" already exists.
  EXPECT_EQ(dosMakeDirectory("fresh"), -1);
  const int temporary = dosCreate("SETTINGS/mirvo.tmp");
  ASSERT_GE(temporary, 0);
  EXPECT_EQ(dosWrite(temporary, "new", 3), 0);
  EXPECT_EQ(dosClose(temporary), 0);
  // The target exists and is replaced without being deleted first.
  EXPECT_EQ(dosRename("settings/MIRVO.TMP", "Settings/Mirvo.Ini"), 0);
  EXPECT_EQ(readFile("settings/mirvo.ini"), "new");
  EXPECT_FALSE(exists("settings/mirvo.tmp"));
  EXPECT_EQ(dosRename("settings/mirvo.tmp", "x"), -1);
}

// Handles 0, 1 and 2 are standard input, output and error, and 4 is the printer: a device, but not
// ready here.
TEST_F(DosLayer, DeviceChecksAndDelete) {
  writeFile("gone.txt", "g");
  boot();
  const struct {
    int handle;
    bool device, ready;
  } cases[] = {{0, true, true}, {1, true, true}, {2, true, true}, {4, true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(dosIsDevice(c.handle), c.device) << c.handle;
    EXPECT_EQ(dosOutputReady(c.handle), c.ready) << c.handle;
  }
  const int file = dosOpen("gone.txt", kOpenRead);
  EXPECT_FALSE(dosIsDevice(file));
  // A disk file is no device and still counts as ready for output.
  EXPECT_TRUE(dosOutputReady(file));
  EXPECT_EQ(dosClose(file), 0);
  EXPECT_FALSE(dosIsDevice(file));  // closed: no device, no file
  EXPECT_EQ(dosDelete("GONE.TXT"), 0);
  EXPECT_FALSE(exists("gone.txt"));
  EXPECT_EQ(dosDelete("gone.txt"), -1);
}

TEST_F(DosLayer, FindFirstAndNextFillTheDtaAndFileExistsKeepsIt) {
  writeFile("one.qdb", "1");
  writeFile("Two.QDB", "22");
  writeFile("notes.txt", "n");
  boot();
  const RealAddress dta = scratch(0x400);
  dosSetDta(dta);
  EXPECT_EQ(dosGetDta(), dta);
  // Each find writes its name to the same place in the DTA, so this one pointer shows the latest
  // match.
  const char* name = static_cast<const char*>(dosPointer(
      RealAddress{dta.segment, static_cast<std::uint16_t>(dta.offset + kDtaNameOffset)}, 256));
  ASSERT_EQ(dosFindFirst("*.qdb"), 0);
  EXPECT_STREQ(name, "Two.QDB");  // name order: upper case first
  ASSERT_EQ(dosFindNext(), 0);
  EXPECT_STREQ(name, "one.qdb");
  EXPECT_EQ(dosFindNext(), -1);
  EXPECT_EQ(dosFindFirst("*.hlp"), -1);

  // This search leaves "notes.txt" in the DTA. Had dosFileExists searched through the caller's
  // DTA, the name would read "one.qdb" afterwards.
  ASSERT_EQ(dosFindFirst("*.txt"), 0);
  EXPECT_TRUE(dosFileExists("ONE.QDB"));
  EXPECT_FALSE(dosFileExists("three.qdb"));
  EXPECT_EQ(dosGetDta(), dta);
  EXPECT_STREQ(name, "notes.txt");  // the caller's DTA is untouched
}

TEST_F(DosLayer, DriveDirectoryAndDiskFree) {
  std::filesystem::create_directory(directory() / "inner");
  boot();
  EXPECT_EQ(dosCurrentDrive(), 'C');
  char here[256];
  // Drive 0 means the current one, and a letter is taken in either case.
  ASSERT_TRUE(dosCurrentDirectory(0, here, sizeof here));
  EXPECT_EQ(std::string(here), directory().string() + "/");
  ASSERT_TRUE(dosCurrentDirectory('c', here, sizeof here));
  EXPECT_EQ(std::string(here), directory().string() + "/");
  EXPECT_FALSE(dosCurrentDirectory('A', here, sizeof here));
  char tiny[4];
  // A path that does not fit is refused, not cut.
  EXPECT_FALSE(dosCurrentDirectory(0, tiny, sizeof tiny));  // does not fit
  EXPECT_EQ(dosDiskFreeKb('A'), -1);
  EXPECT_GE(dosDiskFreeKb(0), 0);
  // A disk with more than FF00h kilobytes free reports FF00h.
  hook([](Registers& r) {
    // Function 36h is answered here: 64 sectors of 512 bytes make 32 KB a cluster, and 65535 free
    // clusters make 2097120 KB, far above the limit.
    if (r.ah() != 0x36) return false;
    r.ax = 64;
    r.bx = 0xFFFF;
    r.cx = 512;
    r.dx = 0xFFFF;
    return true;
  });
  EXPECT_EQ(dosDiskFreeKb(0), 65280);
}

TEST_F(DosLayer, AllocateReturnsOffsetTwelveAndFreeChecksIt) {
  boot();
  const std::uint16_t before = platform::emudosLargestFreeBlock(pc());
  const RealAddress block = dosAllocate(65500);
  ASSERT_FALSE(block.isNull());
  EXPECT_EQ(block.offset, 12);
  // Sizes are in paragraphs of 16 bytes: 65500 bytes round up to 4094, and the block's arena
  // header takes one more.
  EXPECT_EQ(platform::emudosLargestFreeBlock(pc()), before - (65500 + 15) / 16 - 1);
  // The returned offset skips 12 bytes, so 65488 of the 65500 are left for the caller.
  EXPECT_NE(dosPointer(block, 65500 - 12), nullptr);
  // An offset other than 12 is refused with a code of its own, before any question of whether the
  // block exists.
  EXPECT_EQ(dosFree(RealAddress{block.segment, 0}), -3);
  EXPECT_EQ(dosFree(block), 0);
  EXPECT_EQ(platform::emudosLargestFreeBlock(pc()), before);
  EXPECT_EQ(dosFree(block), 0);  // a free block may be freed again, as on DOS
  EXPECT_EQ(dosFree(RealAddress{0x9FF0, 12}), -1);
  // One byte more than the largest free block needs one paragraph too many.
  EXPECT_TRUE(dosAllocate(std::uint32_t{before} * 16 + 1).isNull());
  // This is 65536 paragraphs, which in 16 bits would become 0, so the size has to be checked
  // before it is narrowed.
  EXPECT_TRUE(dosAllocate(0x10000u * 16).isNull());
}

TEST_F(DosLayer, TheVersionIsAskedOnce) {
  DosConfig config;
  config.version = 0x0500;
  boot(config);
  int asked = 0;
  // The hook only counts; returning false leaves the answer to DOS.
  hook([&](Registers& r) {
    if (r.ah() == 0x30) ++asked;
    return false;
  });
  EXPECT_EQ(dosVersion(), 0x0500);
  EXPECT_EQ(dosVersion(), 0x0500);
  EXPECT_EQ(asked, 1);
  // A new PC is asked again.
  config.version = 0x0314;
  boot(config);
  // The remembered version must not outlive the PC it came from.
  EXPECT_EQ(dosVersion(), 0x0314);
}

// MIRVOPATH stands before MIRVO, so a lookup comparing only the start of the name would return
// "/a;/b" for MIRVO. "MIRV" checks the same for a name that is not there at all.
TEST_F(DosLayer, EnvironmentLookupFoldsTheNameAndCutsTheValue) {
  DosConfig config;
  config.environment = {"COMSPEC=/bin/sh", "MIRVOPATH=/a;/b", "MIRVO=short", "EMPTY="};
  config.programPath = "/opt/mirvo/bin/mirvo";
  boot(config);
  // The word at 2Ch in the PSP holds the environment segment.
  EXPECT_EQ(dosEnvironmentSegment(),
            memory().read16(RealAddress{platform::emudosPspSegment(pc()), 0x2C}));
  char value[80];
  const struct {
    const char* name;
    int found;
    const char* value;
    std::size_t size;
  } cases[] = {
      {"COMSPEC", 1, "/bin/sh", 80}, {"comspec", 1, "/bin/sh", 80}, {"MirvoPath", 1, "/a;/b", 80},
      {"MIRVO", 1, "short", 80},     {"MIRVOPATH", 1, "/a;", 4},    {"EMPTY", 1, "", 80},
      {"MIRV", 0, "", 80},           {"PATH", 0, "", 80},
  };
  // With size 4 the value is cut to "/a;" and a zero, and the result is still 1: a shortened value
  // counts as found.
  for (const auto& c : cases) {
    std::strcpy(value, "");
    EXPECT_EQ(dosGetEnv(c.name, value, c.size), c.found) << c.name;
    EXPECT_STREQ(value, c.value) << c.name;
  }
  char program[64];
  ASSERT_TRUE(dosProgramPath(program, sizeof program));
  EXPECT_STREQ(program, "/opt/mirvo/bin/mirvo");
  char small[8];
  // Unlike a variable, the program path is not shortened, since a cut path would name another
  // file.
  EXPECT_FALSE(dosProgramPath(small, sizeof small));
}

TEST_F(DosLayer, TheProgramPathNeedsDosThree) {
  DosConfig config;
  // The high byte is the major version, so this is DOS 2. The path after the environment strings
  // came with DOS 3, so the wrapper must refuse although a path is configured.
  config.version = 0x0214;
  config.programPath = "/usr/bin/mirvo";
  boot(config);
  char program[64];
  EXPECT_FALSE(dosProgramPath(program, sizeof program));
}

TEST_F(DosLayer, StandardErrorGetsTheText) {
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  DosConfig config;
  config.stderrFd = err[1];
  boot(config);
  dosWriteStdErr("Usage: mirvo\r\n");
  char buffer[32] = {};
  // Twelve characters plus CR LF make 14: the text passes through unchanged. The zeroed buffer
  // supplies the terminator for the comparison below.
  EXPECT_EQ(::read(err[0], buffer, sizeof buffer), 14);
  EXPECT_STREQ(buffer, "Usage: mirvo\r\n");
  ::close(err[0]);
  ::close(err[1]);
}

TEST_F(DosLayer, BuffersOutsideThePcMoveInPiecesAndInsideItGoStraight) {
  std::string big(10000, ' ');
  // A pattern repeating every 26 bytes does not line up with pieces of a power of two, so one that
  // is lost or doubled shows.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  writeFile("big.txt", big);
  boot();
  int handle = dosOpen("big.txt", kOpenRead);
  std::vector<char> host(big.size());
  std::uint16_t got = 0;
  EXPECT_EQ(dosRead(handle, host.data(), static_cast<std::uint16_t>(host.size()), &got), 0);
  // The count is the sum over all pieces, not the size of the last one.
  EXPECT_EQ(got, big.size());
  EXPECT_EQ(std::string(host.begin(), host.end()), big);
  EXPECT_EQ(dosClose(handle), 0);

  const RealAddress block = dosAllocate(12000);
  auto* inside = static_cast<char*>(dosPointer(block, 10000));
  std::vector<RealAddress> targets;
  // Records where DOS was told to put the data, which is DS:DX for a read.
  hook([&](Registers& r) {
    if (r.ah() == 0x3F) targets.push_back(RealAddress{r.ds, r.dx});
    return false;
  });
  handle = dosOpen("big.txt", kOpenRead);
  EXPECT_EQ(dosRead(handle, inside, 10000, &got), 0);
  EXPECT_EQ(std::string(inside, 10000), big);
  // Exactly one call, aimed at the block itself, shows that nothing was copied on the way. The
  // linear form is compared because different segment and offset pairs can mean the same byte.
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].linear(), block.linear());
  EXPECT_EQ(dosClose(handle), 0);

  const int out = dosCreate("copy.txt");
  EXPECT_EQ(dosWrite(out, host.data(), static_cast<std::uint16_t>(host.size())), 0);
  EXPECT_EQ(dosClose(out), 0);
  EXPECT_EQ(readFile("copy.txt"), big);
}

TEST_F(DosLayer, TheProgramsBlockIsNeverUsedForTransfers) {
  // The program keeps its near heap in its own block after the PSP.
  writeFile("in.txt", std::string(6000, 'i'));
  boot();
  const std::uint16_t psp = platform::emudosPspSegment(pc());
  // The paragraph before the PSP is the block's arena header, and its word at offset 3 is the
  // block's size in paragraphs.
  const std::uint16_t paragraphs =
      memory().read16(RealAddress{static_cast<std::uint16_t>(psp - 1), 3});
  const std::uint32_t start = RealAddress{psp, 0x100}.linear().value;
  const std::uint32_t end = RealAddress{psp, 0}.linear().value + paragraphs * 16u;
  // Fills everything after the PSP. As 7 is odd, the values repeat only every 256 bytes, so moved
  // data is noticed as well as cleared data.
  for (std::uint32_t at = start; at < end; ++at) {
    memory().write8(platform::LinearAddress{at}, static_cast<std::uint8_t>(at * 7));
  }
  // Host memory, outside the PC, so these transfers need a buffer inside it; that buffer must not
  // lie in the program's block.
  std::vector<char> host(6000);
  const int in = dosOpen("IN.TXT", kOpenRead);
  EXPECT_EQ(dosRead(in, host.data(), 6000), 0);
  EXPECT_EQ(dosClose(in), 0);
  const int out = dosCreate("out.txt");
  EXPECT_EQ(dosWrite(out, host.data(), 6000), 0);
  EXPECT_EQ(dosClose(out), 0);
  EXPECT_TRUE(dosFileExists("out.txt"));
  char here[256];
  EXPECT_TRUE(dosCurrentDirectory(0, here, sizeof here));
  dosWriteStdErr("");
  // ASSERT stops at the first changed byte and prints its address instead of reporting each one.
  for (std::uint32_t at = start; at < end; ++at) {
    ASSERT_EQ(memory().read8(platform::LinearAddress{at}), static_cast<std::uint8_t>(at * 7)) << at;
  }
}

// With fail DOS reports an error itself, while with ignore it goes on as if the call had worked.
// The wrapper must return -1 both times, so it has to look at the recorded code.
TEST_F(DosLayer, ACriticalErrorFailsTheWrapperWhateverDosAnswered) {
  writeFile("disk.txt", "data");
  const struct {
    const char* label;
    CriticalAnswer answer;
  } cases[] = {
      {"fail (DOS 3.0 and later)", CriticalAnswer::fail},
      {"ignore (DOS 2)", CriticalAnswer::ignore},
  };
  for (const auto& c : cases) {
    DosConfig config;
    config.faults.push_back(DosFault{
        .function = 0x3F, .after = 0, .critical = true, .criticalCode = CriticalError::notReady});
    // The first open passes and the second meets the error.
    config.faults.push_back(DosFault{
        .function = 0x3D, .after = 1, .critical = true, .criticalCode = CriticalError::notReady});
    boot(config);
    criticalHandler(c.answer);
    const int handle = dosOpen("disk.txt", kOpenRead);
    ASSERT_GE(handle, 0) << c.label;
    char buffer[4];
    EXPECT_EQ(dosRead(handle, buffer, 4), -1) << c.label;
    EXPECT_EQ(critErrorCode(), 2) << c.label;
    // A wrapper clears the code before its call; otherwise one old error would fail the calls
    // after it.
    EXPECT_EQ(dosSeekStart(handle, 0), 0) << c.label;  // the next call starts clean
    EXPECT_EQ(critErrorCode(), 0) << c.label;
    EXPECT_EQ(dosClose(handle), 0);
    // An open that DOS carried out after an ignored error leaks no handle.
    EXPECT_EQ(dosOpen("disk.txt", kOpenRead), -1) << c.label;
    // After ignore DOS has really opened the file, so the wrapper must close that handle before it
    // returns -1.
    EXPECT_EQ(platform::emudosOpenHandles(pc()), 0) << c.label;
  }
}

}  // namespace
}  // namespace mirvo::dos
