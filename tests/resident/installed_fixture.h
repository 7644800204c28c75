// The resident kernel installed on a headless PC through the start-up code
// and Keep Process, with a stand-in for the viewer's pop-up entry that logs
// each request, and an application that reads keys (and can sit inside
// DOS, write to the disk or wait at a DOS prompt) to drive it with.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "platform/machine/bios_data.h"
#include "platform/machine/private_directory.h"
#include "resident/install.h"
#include "resident/resident_internal.h"
#include "resident/resident_kernel.h"
#include "resident/startup_code.h"
#include "resident_fixture.h"

namespace mirvo::resident::test {

using platform::RealAddress;
using platform::Registers;

// What the viewer's pop-up entry saw, and what it reads while popped up.
struct PopUpLog {
  std::vector<std::uint16_t> requests;
  std::vector<std::uint32_t> arguments;
  std::string keys;  // one key read by each pop-up ('-' when it reads none)
  bool readKey = true;
  int result = 0;
  std::function<void()> during;  // runs inside each pop-up, before the key
};
inline PopUpLog* popUpLog = nullptr;

inline int testPopUpEntry() {
  popUpLog->requests.push_back(kernelLink().popUpRequest);
  popUpLog->arguments.push_back(kernelLink().requestArgument);
  if (popUpLog->during) popUpLog->during();
  if (popUpLog->readKey) {
    Registers r;
    r.ax = 0;
    platform::pcInt(0x16, r);
    popUpLog->keys += static_cast<char>(r.al());
  }
  return popUpLog->result;
}

struct InstallOptions {
  std::uint16_t popUp = 0x0823;   // Alt+H
  std::uint16_t lookup = 0x0826;  // Alt+L
  bool quiet = false;
  std::uint16_t swapKind = 0;  // 'E', 'X', 'D' or 0
};
inline InstallOptions installOptions;

// What the viewer's own memory holds at installation: a mark in its near
// heap, which a swapped-out viewer must find again at every pop-up.
inline constexpr char kViewerMark[] = "the viewer's heap";
inline platform::RealAddress viewerMark() {
  return RealAddress{kernelLink().pspSegment, kernelLink().heapStart};
}

inline int installingMainLine(int, const char* const*, int) {
  KernelLink& link = kernelLink();
  link.swapKind = installOptions.swapKind;
  if (installOptions.swapKind == 0) {
    const RealAddress buffer = dos::dosAllocate(4000 + 12);
    link.pageBufferSegment = buffer.segment;
  }
  link.pageBufferParagraphs = (4000 + 15) / 16;
  for (std::size_t i = 0; i < sizeof kViewerMark; ++i) {
    platform::pc().memory().write8(viewerMark().linear().plus(static_cast<std::uint32_t>(i)),
                                   static_cast<std::uint8_t>(kViewerMark[i]));
  }
  link.hotKeyPopUp = installOptions.popUp;
  link.hotKeyLookup = installOptions.lookup;
  setPopUpEntry(testPopUpEntry);
  InstallReport report;
  report.databaseName = "help.qdb";
  report.popUpText = "<Alt>+<H>";
  report.lookupText = installOptions.lookup != 0 ? "<Alt>+<L>" : "(not used)";
  report.programName = "mirvo";
  report.quiet = installOptions.quiet;
  return goResident(report) == -1 ? 1 : 0;
}

inline int uninstallingMainLine(int, const char* const*, int residentFlag) {
  if (residentFlag == 0) return 1;
  return static_cast<int>(uninstallResident());
}

class ResidentKernel : public ResidentFixture {
 protected:
  void SetUp() override {
    ResidentFixture::SetUp();
    residentReset();
    popUpLog = &log;
  }
  void TearDown() override {
    popUpLog = nullptr;
    installOptions = InstallOptions{};
    residentReset();
    ResidentFixture::TearDown();
  }

  // Boots a PC whose face keeps it running after the program, installs the
  // resident copy and returns the exit code of the installing run.
  int install(const std::function<void()>& beforeInstall = nullptr) {
    errorPath_ = (directory() / "stderr.txt").string();
    platform::DosConfig config;
    errorFd_ = ::open(errorPath_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    config.stderrFd = errorFd_;
    boot(config);
    pc().attach(kResidentHostDevice, std::make_unique<platform::PcDevice>());
    const std::string privateDirectory = (directory() / "private").string();
    std::filesystem::create_directories(privateDirectory);
    platform::pcAttachPrivateDirectory(pc(), [privateDirectory] { return privateDirectory; });
    if (beforeInstall) beforeInstall();
    for (int i = 0; i < kHookedCount; ++i) before[i] = pc().vector(kHooked[i]);
    return pc().runProgram([] {
      startupEntry(installingMainLine, 0, nullptr);
      return 0;
    });
  }
  std::string report() {
    ::close(errorFd_);
    std::ifstream in(errorPath_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A second copy of the program with /U: its own block above the
  // resident one, made the current PSP; the exit code of the run.
  int uninstallFromSecondCopy() {
    std::uint16_t segment = 0, largest = 0;
    EXPECT_EQ(platform::emudosAllocateBlock(pc(), 0x1000, segment, largest),
              platform::DosError::none);
    pc().memory().write16(RealAddress{segment, 0x2C}, 0);
    platform::emudosSetCurrentPsp(pc(), segment);
    const int code = pc().runProgram([] {
      startupEntry(uninstallingMainLine, 0, nullptr);
      return 0;
    });
    // DOS frees a terminated program's memory (its image stays there).
    EXPECT_EQ(platform::emudosFreeBlock(pc(), segment), platform::DosError::none);
    return code;
  }

  // The application: reads keys through int 16h until 'q'. 'b' and 'f'
  // raise and clear InDOS (a program inside DOS); 'd' writes to the disk
  // through int 13h (as slow as the test's disk); 'p' waits at a DOS
  // prompt: InDOS raised, idle calls until a key comes, then 'q' ends it.
  std::string runApplication() {
    std::string typed;
    machine().start([&typed] {
      platform::PcMemory& memory = platform::pc().memory();
      const RealAddress inDos{platform::kDosDataSegment, platform::kInDosOffset};
      for (;;) {
        Registers r;
        r.ax = 0;
        platform::pcInt(0x16, r);
        const char c = static_cast<char>(r.al());
        if (c == 'q') return;
        if (c == 'd') {
          Registers write;
          write.ax = 0x0301;
          platform::pcInt(0x13, write);
          continue;
        }
        if (c == 'b' || c == 'f') {
          memory.write8(inDos, c == 'b' ? 1 : 0);
          continue;
        }
        if (c == 'p') {
          memory.write8(inDos, 1);
          for (;;) {
            Registers idle;
            platform::pcInt(0x28, idle);
            Registers peek;
            peek.ax = 0x0100;
            platform::pcInt(0x16, peek);
            if (!peek.zero()) break;
          }
          memory.write8(inDos, 0);
          continue;
        }
        typed += c;
      }
    });
    EXPECT_TRUE(machine().finished()) << machine().faultMessage();
    return typed;
  }

  Registers multiplex(std::uint8_t function, std::uint16_t ds = 0, std::uint16_t dx = 0) {
    Registers r;
    r.setAh(kMultiplexId);
    r.setAl(function);
    r.ds = ds;
    r.dx = dx;
    pc().interrupt(0x2F, r);
    return r;
  }
  // Text in free low memory for the interface's arguments.
  RealAddress putText(std::uint16_t offset, const std::string& text) {
    const RealAddress at{0x9000, offset};
    for (std::size_t i = 0; i <= text.size(); ++i) {
      pc().memory().write8(RealAddress{at.segment, static_cast<std::uint16_t>(at.offset + i)},
                           i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
    return at;
  }
  std::string farText(std::uint32_t pointer) {
    std::string text;
    RealAddress at = RealAddress::fromPacked(pointer);
    for (std::uint8_t c; (c = pc().memory().read8(at)) != 0; ++at.offset)
      text += static_cast<char>(c);
    return text;
  }

  PopUpLog log;
  RealAddress before[kHookedCount];

 private:
  std::string errorPath_;
  int errorFd_ = -1;
};

}  // namespace mirvo::resident::test
