// The open database's bytes as the kernel reads them: all of them, in
// pieces, through its own open file (so a file renamed into the name since
// gives none of its bytes), with the pages still read right afterwards.
#include <filesystem>
#include <string>

#include "kernel/kernel_fixture.h"

namespace mirvo::kernel {
namespace {

using testing::FixtureDatabase;
using testing::FixturePage;

void collect(void* context, const std::uint8_t* bytes, std::uint16_t count) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), count);
}

// Pages enough that the file takes several of the reader's pieces.
FixtureDatabase manyPages(bool compressed = false) {
  FixtureDatabase db;
  db.title = "Many Pages";
  db.compressed = compressed;
  for (int i = 0; i < 40; ++i) {
    FixturePage page;
    page.name = "Page " + std::to_string(i);
    for (int l = 0; l < 8; ++l) {
      page.lines.push_back("line " + std::to_string(l) + " of page " + std::to_string(i) +
                           std::string(40, static_cast<char>('a' + l)));
    }
    db.pages.push_back(page);
  }
  return db;
}

// Plain and compressed: the expander reads the file in long pieces and
// keeps their tail, the plain records go through the small buffer.
class FileBytesTest : public KernelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FileBytesTest, TheOpenFilesBytesAreAllOfItAndThePagesStillRead) {
  const std::string file = testing::writeDatabase(manyPages(GetParam()));
  ASSERT_GT(file.size(), 2u * 4096u);
  ASSERT_EQ(open(file), KdbResult::ok);
  ASSERT_EQ(kdbLoadPage(20), KdbResult::ok);
  EXPECT_EQ(line(0).substr(0, 15), "line 0 of page ");
  std::string bytes;
  ASSERT_EQ(kdbReadFileBytes(collect, &bytes), KdbResult::ok);
  EXPECT_TRUE(bytes == file) << bytes.size() << " bytes of " << file.size();
  // The reader goes on where it was: the same page's next line, other pages
  // (the next one, whose record the reader may hold already, and far ones),
  // with the bytes read again between every two.
  EXPECT_EQ(line(1), "line 1 of page 20" + std::string(40, 'b'));
  for (std::uint16_t page : {21, 22, 3, 39, 38, 0, 1}) {
    ASSERT_EQ(kdbLoadPage(page), KdbResult::ok) << page;
    EXPECT_EQ(line(7), "line 7 of page " + std::to_string(page) + std::string(40, 'h')) << page;
    bytes.clear();
    ASSERT_EQ(kdbReadFileBytes(collect, &bytes), KdbResult::ok) << page;
    EXPECT_TRUE(bytes == file) << page;
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, FileBytesTest, ::testing::Bool());

TEST_F(KernelTest, AFileRenamedIntoTheNameGivesNoneOfItsBytes) {
  const std::string file = testing::writeDatabase(manyPages());
  ASSERT_EQ(open(file), KdbResult::ok);
  FixtureDatabase other = onePage({"other commands"});
  writeFile("other.qdb", testing::writeDatabase(other));
  std::filesystem::rename(path("other.qdb"), path("db.qdb"));
  std::string bytes;
  ASSERT_EQ(kdbReadFileBytes(collect, &bytes), KdbResult::ok);
  EXPECT_TRUE(bytes == file);
}

TEST_F(KernelTest, ReadingTheBytesWithoutADatabaseOrWithAFailingDisk) {
  std::string bytes;
  EXPECT_EQ(kdbReadFileBytes(collect, &bytes), KdbResult::noDatabase);
  const std::string file = testing::writeDatabase(manyPages());
  ASSERT_EQ(open(file), KdbResult::ok);
  ASSERT_EQ(kdbLoadPage(5), KdbResult::ok);
  failRead(1);  // the second piece
  EXPECT_EQ(kdbReadFileBytes(collect, &bytes), KdbResult::fileError);
  // The kernel reads on from where it was, once the disk reads again.
  ASSERT_EQ(kdbLoadPage(6), KdbResult::ok);
  EXPECT_EQ(line(2), "line 2 of page 6" + std::string(40, 'c'));
  ASSERT_EQ(kdbClose(), KdbResult::ok);
  EXPECT_EQ(kdbReadFileBytes(collect, &bytes), KdbResult::noDatabase);
}

}  // namespace
}  // namespace mirvo::kernel
