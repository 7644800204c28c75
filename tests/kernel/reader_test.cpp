#include "kernel/reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/emudos_fixture.h"

namespace mirvo::kernel {
namespace {

class ReaderTest : public platform::DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    for (int i = 0; i < 400; ++i) bytes_ += static_cast<char>(i * 7 + 1);
    writeFile("data.bin", bytes_);
    start();
  }
  void TearDown() override {
    readerClose(reader_, handle_);
    EXPECT_EQ(platform::emudosOpenHandles(pc()), 0);
    DosFixture::TearDown();
  }
  // Boots the PC with a hook in front of int 21h that counts each function
  // and keeps the last open's access byte, then opens the file.
  void start(platform::DosConfig config = {}) {
    boot(config);
    const platform::RealAddress previous = pc().vector(0x21);
    pc().setVector(0x21,
                   pc().addEntry("counting int 21h", [this, previous](platform::Registers& r) {
                     ++calls_[r.ah()];
                     if (r.ah() == 0x3D) access_ = r.al();
                     pc().callFar(previous, r);
                   }));
    handle_ = readerOpen(reader_, "data.bin");
    ASSERT_GE(handle_, 0);
  }
  int reads() { return calls_[0x3F]; }
  int seeks() { return calls_[0x42]; }

  std::string read(std::uint16_t n) {
    std::string out(n, '\0');
    EXPECT_EQ(readerRead(reader_, handle_, n, out.data()), n);
    return out;
  }
  std::string bytes_;
  BlockReader reader_;
  int handle_ = -1;
  std::map<int, int> calls_;
  int access_ = -1;
};

TEST_F(ReaderTest, OpensReadOnlyDenyNoneFromDosThree) {
  EXPECT_EQ(access_, 0x40);
  readerClose(reader_, handle_);
  start(platform::DosConfig{.version = 0x0214});
  EXPECT_EQ(access_, 0x00);
}

TEST_F(ReaderTest, ATwoByteReadAcrossTheBufferEndTakesOneByteFromEachFill) {
  read(127);
  const int before = reads();
  EXPECT_EQ(read(2), bytes_.substr(127, 2));
  EXPECT_EQ(reads(), before + 1);  // one fresh fill of 128 bytes
  EXPECT_EQ(read(3), bytes_.substr(129, 3));
  EXPECT_EQ(readerPosition(reader_), 132u);
}

TEST_F(ReaderTest, ReadsUpTo128BytesGoThroughTheBufferAndLongerOnesGoOnFromTheFile) {
  EXPECT_EQ(read(128), bytes_.substr(0, 128));
  EXPECT_EQ(reader_.cursor, 128);
  EXPECT_EQ(read(129), bytes_.substr(128, 129));
  EXPECT_EQ(readerPosition(reader_), 257u);
  EXPECT_EQ(read(4), bytes_.substr(257, 4));
  // A long read takes what the buffer still holds, then one read of the file.
  ASSERT_EQ(readerSeek(reader_, handle_, 10), 0);
  EXPECT_EQ(read(2), bytes_.substr(10, 2));
  const int readsBefore = reads();
  const int seeksBefore = seeks();
  EXPECT_EQ(read(200), bytes_.substr(12, 200));
  EXPECT_EQ(reads(), readsBefore + 1);
  EXPECT_EQ(seeks(), seeksBefore);
}

// The next page's record starts just before where the read of this one
// ended: the last 128 bytes of a long read stay buffered.
TEST_F(ReaderTest, ASeekBackIntoTheEndOfALongReadTouchesNoFile) {
  ASSERT_EQ(readerSeek(reader_, handle_, 0), 0);
  EXPECT_EQ(read(300), bytes_.substr(0, 300));
  const int readsBefore = reads();
  const int seeksBefore = seeks();
  for (std::uint32_t back : {299u, 172u, 250u}) {
    ASSERT_EQ(readerSeek(reader_, handle_, back), 0);
    EXPECT_EQ(read(1), bytes_.substr(back, 1)) << back;
  }
  EXPECT_EQ(reads(), readsBefore);
  EXPECT_EQ(seeks(), seeksBefore);
  ASSERT_EQ(readerSeek(reader_, handle_, 171), 0);  // just before what stayed
  EXPECT_EQ(read(1), bytes_.substr(171, 1));
  EXPECT_EQ(seeks(), seeksBefore + 1);
  // A long read of fewer than 128 bytes keeps nothing: the buffer's size
  // still tells the end of the file.
  ASSERT_EQ(readerSeek(reader_, handle_, 390), 0);
  char out[20];
  EXPECT_EQ(readerReadSome(reader_, handle_, 20, out), 10);
  EXPECT_EQ(readerRead(reader_, handle_, 1, out), -1);
}

TEST_F(ReaderTest, SkippingInsideTheBufferTouchesNoFile) {
  read(2);
  const int readsBefore = reads();
  const int seeksBefore = seeks();
  EXPECT_EQ(readerSkip(reader_, handle_, 100), 100);
  EXPECT_EQ(readerSkip(reader_, handle_, 0), 0);
  EXPECT_EQ(reads(), readsBefore);
  EXPECT_EQ(seeks(), seeksBefore);
  EXPECT_EQ(read(2), bytes_.substr(102, 2));
  // A skip beyond the buffer seeks and empties it.
  EXPECT_EQ(readerSkip(reader_, handle_, 200), 200);
  EXPECT_EQ(reader_.cursor, -1);
  EXPECT_EQ(read(2), bytes_.substr(304, 2));
}

TEST_F(ReaderTest, NoReadServesBytesPastTheEndOfTheFile) {
  ASSERT_EQ(readerSeek(reader_, handle_, 390), 0);
  char out[200];
  EXPECT_EQ(readerRead(reader_, handle_, 11, out), -1);  // 10 bytes are left
  ASSERT_EQ(readerSeek(reader_, handle_, 390), 0);
  EXPECT_EQ(readerRead(reader_, handle_, 10, out), 10);
  EXPECT_EQ(readerRead(reader_, handle_, 1, out), -1);
  ASSERT_EQ(readerSeek(reader_, handle_, 250), 0);
  EXPECT_EQ(readerRead(reader_, handle_, 151, out), -1);
  // A skip past the end leaves nothing to read either.
  ASSERT_EQ(readerSeek(reader_, handle_, 300), 0);
  EXPECT_EQ(readerRead(reader_, handle_, 2, out), 2);
  EXPECT_EQ(readerSkip(reader_, handle_, 120), 120);
  EXPECT_EQ(readerRead(reader_, handle_, 1, out), -1);
}

TEST_F(ReaderTest, ADosFailureIsMinusOne) {
  platform::emudosAddFault(pc(), platform::DosFault{.function = 0x3F, .persistent = true});
  char out[4];
  EXPECT_EQ(readerRead(reader_, handle_, 4, out), -1);
  EXPECT_EQ(readerReadSome(reader_, handle_, 4, out), -1);
}

}  // namespace
}  // namespace mirvo::kernel
