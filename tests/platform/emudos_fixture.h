// A headless PC with the DOS kernel whose current directory is a fresh
// temporary directory, removed again after the test, and helpers to make
// and read files there.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/emudos/emudos_kernel.h"
#include "platform/host/headless_pc.h"
#include "support/temp_dir.h"

namespace mirvo::platform {

// Gives a test its own temporary directory and, once boot() is called, an emulated PC whose DOS
// works in it. SetUp makes just the directory, so pc(), memory(), the scratch and string helpers
// and dos() need boot() first, while the host file helpers work before it too. Arguments travel
// through scratch memory and registers, and dos() hands back the registers as int 21h left them.
class DosFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = mirvo::test::makeTempDirectory("mirvo-dos");
    ASSERT_FALSE(directory_.empty());
  }
  void TearDown() override {
    // The machine goes first, so nothing in it can still be using the directory when that is
    // deleted.
    machine_.reset();
    std::filesystem::remove_all(directory_);
  }

  HeadlessPc& boot(DosConfig config = {}) {
    if (config.currentDirectory.empty()) config.currentDirectory = directory_.string();
    // Destroys an earlier machine before the next is built; assignment alone would let both exist
    // for a while. References from the earlier boot are dead after this.
    machine_.reset();
    machine_ = std::make_unique<HeadlessPc>(HeadlessOptions{
        .keyboard = false, .timer = false, .mouse = false, .dos = true, .dosConfig = config});
    return *machine_;
  }
  Pc& pc() { return machine_->pc(); }
  PcMemory& memory() { return machine_->memory(); }

  const std::filesystem::path& directory() const { return directory_; }
  std::string path(const std::string& name) const { return (directory_ / name).string(); }

  void writeFile(const std::string& name, const std::string& contents) const {
    std::filesystem::create_directories((directory_ / name).parent_path());
    // The temporary stream closes at the end of the statement, so the contents are on disk for the
    // next call.
    std::ofstream(directory_ / name, std::ios::binary) << contents;
  }
  std::string readFile(const std::string& name) const {
    std::ifstream in(directory_ / name, std::ios::binary);
    // A missing file also reads as an empty string; exists() tells the two apart.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(directory_ / name); }

  // Scratch memory inside the program's block, for the calls' arguments.
  RealAddress scratch(std::uint16_t offset = 0) const {
    // 100h paragraphs are 4096 bytes past the PSP, so the program's block must be larger than that
    // for scratch memory to lie inside it.
    return RealAddress{static_cast<std::uint16_t>(emudosPspSegment(machine_->pc()) + 0x100),
                       offset};
  }
  RealAddress putString(const std::string& text, std::uint16_t offset = 0) {
    const RealAddress at = scratch(offset);
    memory().copyIn(at.linear(),
                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    memory().write8(at.linear().plus(static_cast<std::uint32_t>(text.size())), 0);
    return at;
  }
  // The limit ends the loop when no zero byte turns up.
  std::string getString(RealAddress at, std::size_t limit = 1024) const {
    std::string text;
    for (std::size_t i = 0; i < limit; ++i) {
      const char c = static_cast<char>(
          machine_->memory().read8(at.linear().plus(static_cast<std::uint32_t>(i))));
      if (c == 0) break;
      text.push_back(c);
    }
    return text;
  }
  // An int 21h call.
  Registers dos(Registers r) {
    pc().interrupt(0x21, r);
    return r;
  }
  // ES cannot be given here; calls that take a segment in it use the overload above.
  Registers dos(std::uint16_t ax, RealAddress dsdx = {}, std::uint16_t bx = 0,
                std::uint16_t cx = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.ds = dsdx.segment;
    r.dx = dsdx.offset;
    return dos(r);
  }

 private:
  std::filesystem::path directory_;
  std::unique_ptr<HeadlessPc> machine_;
};

}  // namespace mirvo::platform
