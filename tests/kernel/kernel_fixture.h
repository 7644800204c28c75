// Shared set-up of the kernel's tests: a headless PC with DOS over a fresh
// temporary directory, a page buffer from DOS, databases written there by
// the fixture writer, and the arena's invariants checked at the end.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "kernel/arena.h"
#include "kernel/database_writer.h"
#include "kernel/kdb.h"
#include "kernel/kdb_internal.h"
#include "platform/emudos_fixture.h"

namespace mirvo::kernel {

inline void PrintTo(KdbResult result, std::ostream* os) {
  *os << static_cast<int>(result);
}

inline constexpr std::uint16_t kPageBufferSize = 65500;

class KernelTest : public platform::DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    start();
  }
  void TearDown() override {
    EXPECT_TRUE(arenaCheck(kernelState().arena));
    (void)kdbClose();
    EXPECT_EQ(platform::emudosOpenHandles(pc()), 0);
    DosFixture::TearDown();
  }

  // A fresh PC (and so an empty fault plan) with a new page buffer.
  void start(platform::DosConfig config = {}) {
    (void)kdbClose();
    boot(config);
    block_ = dos::dosAllocate(kPageBufferSize);
    ASSERT_FALSE(block_.isNull());
  }
  // The `after` + 1st DOS read from now fails (all later ones too when
  // `persistent`).
  void failRead(int after, bool persistent = false) {
    platform::emudosAddFault(
        pc(), platform::DosFault{.function = 0x3F, .after = after, .persistent = persistent});
  }

  KdbResult open(const std::string& bytes, std::uint16_t blockSize = kPageBufferSize) {
    writeFile("db.qdb", bytes);
    return kdbOpen("db.qdb", block_, blockSize);
  }
  KdbResult open(const testing::FixtureDatabase& db, std::uint16_t blockSize = kPageBufferSize) {
    return open(testing::writeDatabase(db), blockSize);
  }

  std::string line(std::uint16_t n) {
    char text[133];
    EXPECT_EQ(kdbGetLine(n, sizeof text, text), KdbResult::ok) << "line " << n;
    return text;
  }

  platform::RealAddress block_;
};

// A database of one page holding `lines`; tests change what they need.
inline testing::FixtureDatabase onePage(std::vector<std::string> lines, bool compressed = false) {
  testing::FixtureDatabase db;
  db.compressed = compressed;
  testing::FixturePage page;
  page.name = "Only page";
  page.lines = std::move(lines);
  db.pages.push_back(page);
  return db;
}

}  // namespace mirvo::kernel
