// A headless PC with keyboard, timer and DOS, whose current directory is a
// fresh temporary directory, and a near heap for the toolkit's windows.
// Every module state the resident code touches is forgotten between tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kernel/near_heap.h"
#include "platform/emudos/emudos_kernel.h"
#include "platform/host/headless_pc.h"
#include "support/temp_dir.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace mirvo::resident::test {

class ResidentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = mirvo::test::makeTempDirectory("mirvo-resident");
    ASSERT_FALSE(directory_.empty());
    heap_.resize(kernel::kNearHeapSize);
    kernel::nearHeapSetup(kernel::nearHeap(), heap_.data(), heap_.data() + heap_.size());
  }
  void TearDown() override {
    machine_.reset();
    forget();
    kernel::nearHeap() = kernel::NearHeap{};
    std::filesystem::remove_all(directory_);
  }

  platform::HeadlessPc& boot(platform::DosConfig config = {}, bool timer = true) {
    if (config.currentDirectory.empty()) config.currentDirectory = directory_.string();
    machine_.reset();
    forget();
    machine_ = std::make_unique<platform::HeadlessPc>(
        platform::HeadlessOptions{.timer = timer,
                                  .mouse = false,
                                  .dos = true,
                                  .dosConfig = config,
                                  .emsPages = emsPages,
                                  .xmsKilobytes = xmsKilobytes});
    return *machine_;
  }
  platform::HeadlessPc& machine() { return *machine_; }
  platform::Pc& pc() { return machine_->pc(); }
  const std::filesystem::path& directory() const { return directory_; }
  // Expanded and extended memory of the PCs `boot` makes (0: none).
  std::uint16_t emsPages = 0;
  std::uint16_t xmsKilobytes = 0;

  // The characters of one screen row.
  static std::string rowText(int row) {
    std::string text;
    for (int column = 0; column < ui::vidColumns(); ++column) {
      std::uint8_t c = 0, a = 0;
      ui::vidGetCell(row, column, &c, &a);
      text += static_cast<char>(c);
    }
    return text;
  }
  static std::string screenText() {
    std::string text;
    for (int row = 0; row < ui::vidRows(); ++row) text += rowText(row) + "\n";
    return text;
  }

 private:
  static void forget() {
    ui::vidReset();
    ui::mouForget();
    ui::winForget();
  }
  std::filesystem::path directory_;
  std::unique_ptr<platform::HeadlessPc> machine_;
  std::vector<std::uint8_t> heap_;
};

}  // namespace mirvo::resident::test
