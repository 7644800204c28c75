// Shared set-up of the kernel's tests: a database written by the fixture
// writer, opened in a block from the DOS layer, and closed again with the
// arena's invariants checked.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dos/dos.h"
#include "kernel/arena.h"
#include "kernel/database_writer.h"
#include "kernel/host_dos_stub.h"
#include "kernel/kdb.h"
#include "kernel/kdb_internal.h"

namespace mirvo::kernel {

inline void PrintTo(KdbResult result, std::ostream* os) {
  *os << static_cast<int>(result);
}

class KernelTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(arenaCheck(kernelState().arena));
    (void)kdbClose();
    testing::hostDosFailReadsAfter(-1);
    testing::hostDosRemoveFiles();
    EXPECT_EQ(testing::hostDosOpenHandles(), 0);
  }

  KdbResult open(const std::string& bytes, std::uint16_t blockSize = 65500) {
    testing::hostDosPutFile("db.qdb", bytes);
    block_ = dos::dosAllocate(blockSize);
    return kdbOpen("db.qdb", block_, blockSize);
  }
  KdbResult open(const testing::FixtureDatabase& db, std::uint16_t blockSize = 65500) {
    return open(testing::writeDatabase(db), blockSize);
  }

  std::string line(std::uint16_t n) {
    char text[133];
    EXPECT_EQ(kdbGetLine(n, sizeof text, text), KdbResult::ok) << "line " << n;
    return text;
  }

  platform::RealAddress block_;
};

// A database whose one page holds `lines` and a built page's worth of
// defaults; tests change what they need.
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
