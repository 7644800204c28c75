// Find first / find next: DOS wildcards without regard to case, the
// attribute filter and the DTA's layout.
#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include "platform/emudos_fixture.h"

namespace mirvo::platform {
namespace {

// Tests DOS file search at three levels: the name matcher alone, the find calls against real files
// in the temporary directory, and the same search through int 21h. A find-first call fills a DTA
// in emulated memory and find-next carries on from that same DTA, so results are read back out of
// memory. Files are written on the host first; boot() must then run before a DTA address, pc() or
// memory() is used.
TEST(DosNameMatches, DosWildcardsWithoutRegardToCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.qdb", "manual.qdb", true},
      {"*.QDB", "Manual.Qdb", true},
      {"*.qdb", "manual.qdb.bak", false},
      {"*.qdb", "qdb", false},
      {"*", "noext", true},
      {"*.*", "noext", true},
      {"*.*", "a.b.c", true},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"man*", "MANUAL.QDB", true},
      {"*.", "noext", true},
      {"*.", "a.b", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"MANUAL.QDB", "manual.qdb", true},
      {"manual.qdb", "manual.qd", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(emudosNameMatches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

class DosFind : public DosFixture {
 protected:
  // Placed 400h bytes into scratch memory so that a pattern put at offset 0 by putString does not
  // overwrite it.
  RealAddress dta() { return scratch(0x400); }
  std::string foundName() {
    return getString(
        RealAddress{dta().segment, static_cast<std::uint16_t>(dta().offset + kDtaNameOffset)});
  }
  // Every name a search finds, in order.
  std::vector<std::string> findAll(const std::string& pattern, std::uint16_t attribute = 0) {
    std::vector<std::string> names;
    // Any error gives an empty list, so a missing directory and a pattern without matches look
    // alike here; tests that tell them apart call emudosFindFirstFile themselves.
    if (emudosFindFirstFile(pc(), pattern, attribute, dta()) != DosError::none) return names;
    // The first call has already stored a name, so it is read before the search is continued.
    do {
      names.push_back(foundName());
    } while (emudosFindNextFile(pc(), dta()) == DosError::none);
    return names;
  }
};

TEST_F(DosFind, PatternsFindNormalFilesInNameOrder) {
  writeFile("b.qdb", "bb");
  writeFile("A.QDB", "a");
  writeFile("c.txt", "c");
  writeFile(".hidden.qdb", "h");
  writeFile("Sub/inner.TXT", "i");
  std::filesystem::create_directory(directory() / "folder.qdb");
  boot();
  using Names = std::vector<std::string>;
  EXPECT_EQ(findAll("*.qdb"), (Names{"A.QDB", "b.qdb"}));
  EXPECT_EQ(findAll("*.QDB"), (Names{"A.QDB", "b.qdb"}));
  EXPECT_EQ(findAll("*.*"), (Names{"A.QDB", "b.qdb", "c.txt"}));
  EXPECT_EQ(findAll("*"), (Names{"A.QDB", "b.qdb", "c.txt"}));
  EXPECT_EQ(findAll("B.QDB"), (Names{"b.qdb"}));
  EXPECT_EQ(findAll("SUB/*.txt"), (Names{"inner.TXT"}));
  EXPECT_EQ(findAll(path("sub") + "/*"), (Names{"inner.TXT"}));
  // Attribute bit 10h adds directories to the normal files; it does not select directories alone.
  EXPECT_EQ(findAll("*.qdb", 0x10), (Names{"A.QDB", "b.qdb", "folder.qdb"}));
  // 12h is 10h for directories plus 02h for hidden, and a host name with a leading dot counts as
  // hidden. It comes first because '.' sorts before 'A'.
  EXPECT_EQ(findAll("*.qdb", 0x12), (Names{".hidden.qdb", "A.QDB", "b.qdb", "folder.qdb"}));
  EXPECT_EQ(emudosFindFirstFile(pc(), "*.zip", 0, dta()), DosError::noMoreFiles);
  EXPECT_EQ(emudosFindFirstFile(pc(), "nodir/*.qdb", 0, dta()), DosError::pathNotFound);
}

TEST_F(DosFind, TheDtaHoldsAttributeTimeDateSizeAndTheWholeName) {
  // A name of 204 characters is far beyond 8.3, and 70000 bytes do not fit in 16 bits, so both
  // words of the size field matter.
  const std::string longName = std::string(200, 'n') + ".qdb";
  writeFile(longName, std::string(70000, 'x'));
  std::tm when{};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 2;  // March
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 30;
  when.tm_sec = 21;
  when.tm_isdst = -1;
  const std::time_t stamp = std::mktime(&when);
  const utimbuf times{stamp, stamp};
  ASSERT_EQ(::utime(path(longName).c_str(), &times), 0);
  boot();
  ASSERT_EQ(emudosFindFirstFile(pc(), "N*.QDB", 0, dta()), DosError::none);
  const LinearAddress at = dta().linear();
  EXPECT_EQ(memory().read8(at.plus(21)), 0x20);  // archive: a normal file
  // Seconds are kept in units of two, so 21 becomes 10.
  EXPECT_EQ(memory().read16(at.plus(22)), (14 << 11) | (30 << 5) | 10);
  // Years count from 1980 and months from 1, so the tm_mon of 2 appears as 3.
  EXPECT_EQ(memory().read16(at.plus(24)), ((2024 - 1980) << 9) | (3 << 5) | 5);
  EXPECT_EQ(memory().read32(at.plus(26)), 70000u);
  EXPECT_EQ(foundName(), longName);
}

TEST_F(DosFind, SearchesInTwoDtasContinueIndependently) {
  writeFile("1.a", "");
  writeFile("2.a", "");
  writeFile("3.a", "");
  boot();
  const RealAddress first = scratch(0x400), second = scratch(0x800);
  const auto name = [&](RealAddress dta) {
    return getString(
        RealAddress{dta.segment, static_cast<std::uint16_t>(dta.offset + kDtaNameOffset)});
  };
  ASSERT_EQ(emudosFindFirstFile(pc(), "*.a", 0, first), DosError::none);
  // Starting a second search before the first goes on shows that the position belongs to the DTA
  // and not to the kernel as a whole.
  ASSERT_EQ(emudosFindFirstFile(pc(), "*.A", 0, second), DosError::none);
  ASSERT_EQ(emudosFindNextFile(pc(), first), DosError::none);
  EXPECT_EQ(name(first), "2.a");
  EXPECT_EQ(name(second), "1.a");
  ASSERT_EQ(emudosFindNextFile(pc(), second), DosError::none);
  ASSERT_EQ(emudosFindNextFile(pc(), second), DosError::none);
  EXPECT_EQ(name(second), "3.a");
  EXPECT_EQ(emudosFindNextFile(pc(), second), DosError::noMoreFiles);
  // The second search has run out by now, yet the first still has 3.a to deliver.
  ASSERT_EQ(emudosFindNextFile(pc(), first), DosError::none);
  EXPECT_EQ(name(first), "3.a");
}

TEST_F(DosFind, Int21UsesTheCurrentDta) {
  writeFile("only.txt", "1234");
  boot();
  const RealAddress dtaAt = scratch(0x400);
  Registers r;
  r.ax = 0x1A00;
  r.ds = dtaAt.segment;
  r.dx = dtaAt.offset;
  dos(r);
  const Registers got = dos(0x2F00);
  EXPECT_EQ((RealAddress{got.es, got.bx}), dtaAt);
  EXPECT_FALSE(dos(0x4E00, putString("ONLY.*"), 0, 0).carry());
  EXPECT_EQ(memory().read32(dtaAt.linear().plus(26)), 4u);
  const Registers next = dos(0x4F00);
  EXPECT_TRUE(next.carry());
  // 18 is the DOS code for no more files.
  EXPECT_EQ(next.ax, 18);
}

}  // namespace
}  // namespace mirvo::platform
