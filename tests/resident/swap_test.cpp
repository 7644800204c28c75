// Swapping the resident viewer to EMS, XMS or disk: only the kernel area
// stays in conventional memory, each pop-up finds the viewer's memory as the
// last one left it, the application gets its memory back byte for byte
// (also when a swap-in fails part-way), and uninstalling gives the medium
// back.
#include <cstring>
#include <filesystem>
#include <vector>

#include "installed_fixture.h"
#include "platform/devices/ems.h"
#include "platform/devices/xms.h"

namespace mirvo::resident::test {
namespace {

using platform::RealAddress;
using platform::Registers;

struct Medium {
  const char* name;
  std::uint16_t swapKind;
  const char* reported;  // as the install report names it
};
constexpr Medium kMedia[] = {{"EMS", 'E', "EMS"}, {"XMS", 'X', "XMS"}, {"disk", 'D', "disk"}};

class Swapping : public ResidentKernel {
 public:
  using ResidentFixture::machine;
  using ResidentFixture::pc;

  // Installs with `medium` on a fresh PC, with `ems` pages of expanded
  // and `xms` KB of extended memory.
  int installWith(const Medium& medium, std::uint16_t ems = 64, std::uint16_t xms = 1024) {
    residentReset();
    log = PopUpLog{};
    popUpLog = &log;
    viewerFound.clear();
    counts.clear();
    pageBuffers.clear();
    during = nullptr;
    installOptions.swapKind = medium.swapKind;
    emsPages = ems;
    xmsKilobytes = xms;
    return install();
  }

  std::filesystem::path swapFile(const char* name) const { return directory() / "private" / name; }

  Registers ems(std::uint16_t ax) {
    Registers r;
    r.ax = ax;
    pc().interrupt(platform::kIntExpandedMemory, r);
    return r;
  }
  std::uint16_t xmsFreeKilobytes() {
    Registers find;
    find.ax = 0x4310;
    pc().interrupt(platform::kIntMultiplex, find);
    Registers r;
    r.setAh(0x08);
    pc().callFar(RealAddress{find.es, find.bx}, r);
    return r.dx;
  }

  // The application takes the memory behind the kernel area and fills it;
  // the bytes of the whole swap area as it left them.
  std::vector<std::uint8_t> fillApplicationMemory() {
    const ResidentState& state = residentState();
    std::uint16_t segment = 0, largest = 0;
    EXPECT_EQ(platform::emudosAllocateBlock(pc(), 0x7000, segment, largest),
              platform::DosError::none);
    EXPECT_LE(segment, state.swapBase + 1);
    for (std::uint32_t i = 0; i < 0x7000u * 16; ++i) {
      pc().memory().write8(RealAddress{segment, 0}.linear().plus(i),
                           static_cast<std::uint8_t>(i * 7 + 3));
    }
    return swapArea();
  }
  std::vector<std::uint8_t> swapArea() {
    const ResidentState& state = residentState();
    const std::uint32_t paragraphs =
        state.swapKind == 'E' ? std::uint32_t{state.emsPages} * 1024 : state.swapParagraphs;
    std::vector<std::uint8_t> bytes(paragraphs * 16);
    pc().memory().copyOut(RealAddress{state.swapBase, 0}.linear(), bytes);
    return bytes;
  }

  // Inside each pop-up: whether the viewer's memory was there, and a count
  // the viewer keeps in it (as a bookmark set in one pop-up is there in
  // the next).
  void watchTheViewer() {
    log.during = [this] {
      platform::PcMemory& memory = pc().memory();
      std::string mark;
      for (RealAddress at = viewerMark(); memory.read8(at) != 0; ++at.offset) {
        mark += static_cast<char>(memory.read8(at));
      }
      viewerFound.push_back(mark == kViewerMark);
      const RealAddress count{viewerMark().segment,
                              static_cast<std::uint16_t>(viewerMark().offset + sizeof kViewerMark)};
      counts.push_back(memory.read8(count));
      memory.write8(count, static_cast<std::uint8_t>(memory.read8(count) + 1));
      pageBuffers.push_back(kernelLink().pageBufferSegment);
      if (during) during();
    };
  }

  std::vector<bool> viewerFound;
  std::vector<int> counts;
  std::vector<std::uint16_t> pageBuffers;
  std::function<void()> during;
};

TEST_F(Swapping, InstallKeepsOnlyTheKernelAreaAndStoresTheImage) {
  for (const Medium& medium : kMedia) {
    SCOPED_TRACE(medium.name);
    ASSERT_EQ(installWith(medium), 0) << report();
    const ResidentState& state = residentState();
    const auto kept = platform::emudosKeptProcess(pc());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->paragraphs, state.residentParagraphs);
    EXPECT_LT(state.residentParagraphs, startupProgramParagraphs());
    EXPECT_EQ(state.swapBase, kernelLink().pspSegment + state.residentParagraphs);
    EXPECT_EQ(state.imageParagraphs, startupProgramParagraphs());
    EXPECT_EQ(state.swapParagraphs, state.imageParagraphs + (4000 + 15) / 16 + 256);
    EXPECT_EQ(kernelLink().pageBufferSegment, state.swapBase + state.imageParagraphs);
    const std::string text = report();
    const std::string expected = "Using " + std::to_string(state.residentParagraphs / 64) +
                                 "K memory, " + std::to_string(state.swapParagraphs / 64) + "K " +
                                 medium.reported + " swapping storage.\r\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    switch (medium.swapKind) {
      case 'E':
        EXPECT_EQ(ems(0x4200).bx, 64 - state.emsPages);
        break;
      case 'X':
        EXPECT_EQ(xmsFreeKilobytes(), 1024 - (state.imageParagraphs + 63) / 64);
        break;
      case 'D':
        EXPECT_EQ(std::filesystem::file_size(swapFile("{mr}swap.tsr")),
                  std::uintmax_t{state.imageParagraphs} * 16);
        break;
    }
    EXPECT_EQ(platform::emudosCheckArena(pc()), platform::DosError::none);
  }
}

TEST_F(Swapping, EachPopUpFindsTheViewerAndGivesTheApplicationItsMemoryBack) {
  for (const Medium& medium : kMedia) {
    SCOPED_TRACE(medium.name);
    ASSERT_EQ(installWith(medium), 0) << report();
    const std::vector<std::uint8_t> application = fillApplicationMemory();
    watchTheViewer();
    machine().key("alt+h");
    machine().wait(200);
    machine().key("x");
    machine().key("alt+h");
    machine().wait(200);
    machine().key("y");
    machine().key("a");
    machine().key("q");
    EXPECT_EQ(runApplication(), "a");
    EXPECT_EQ(log.keys, "xy");
    EXPECT_EQ(viewerFound, (std::vector<bool>{true, true}));
    EXPECT_EQ(counts, (std::vector<int>{0, 1}));
    const std::uint16_t pageBuffer = residentState().swapBase + residentState().imageParagraphs;
    EXPECT_EQ(pageBuffers, (std::vector<std::uint16_t>{pageBuffer, pageBuffer}));
    EXPECT_TRUE(swapArea() == application) << "the application's memory changed";
    EXPECT_EQ(platform::emudosCheckArena(pc()), platform::DosError::none);
    EXPECT_FALSE(std::filesystem::exists(swapFile("{mr}swap.mem")));
    EXPECT_EQ(machine().face().bells(), 0);
  }
}

TEST_F(Swapping, UninstallGivesTheMediumBack) {
  for (const Medium& medium : kMedia) {
    SCOPED_TRACE(medium.name);
    ASSERT_EQ(installWith(medium), 0) << report();
    EXPECT_EQ(uninstallFromSecondCopy(), 0);
    for (int i = 0; i < kHookedCount; ++i) EXPECT_EQ(pc().vector(kHooked[i]), before[i]);
    EXPECT_EQ(ems(0x4200).bx, 64);
    EXPECT_EQ(xmsFreeKilobytes(), 1024);
    EXPECT_FALSE(std::filesystem::exists(swapFile("{mr}swap.tsr")));
    EXPECT_EQ(platform::emudosCheckArena(pc()), platform::DosError::none);
  }
}

TEST_F(Swapping, AnInstallWithoutRoomInTheMediumFailsWithNothingHooked) {
  const struct {
    const char* what;
    Medium medium;
    std::uint16_t emsPages, xmsKilobytes;
  } cases[] = {
      {"too few EMS pages", kMedia[0], 2, 1024},
      {"too little XMS", kMedia[1], 64, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(installWith(c.medium, c.emsPages, c.xmsKilobytes), 1);
    for (int i = 0; i < kHookedCount; ++i) EXPECT_EQ(pc().vector(kHooked[i]), before[i]);
    EXPECT_FALSE(platform::emudosKeptProcess(pc()).has_value());
    EXPECT_EQ(ems(0x4200).bx, c.emsPages);
    EXPECT_EQ(xmsFreeKilobytes(), c.xmsKilobytes);
  }
}

// The next call of DOS function `function` fails with `error`.
void failNext(Swapping& t, std::uint8_t function, platform::DosError error) {
  platform::emudosAddFault(t.pc(), platform::DosFault{.function = function, .error = error});
}
void failNextDiskRead(Swapping& t) {
  failNext(t, 0x3F, platform::DosError::readFault);
}

// A swap-in that fails aborts the pop-up with two beeps, and the
// application's memory is as it was, wherever the failure came.
TEST_F(Swapping, AFailedSwapInLeavesTheApplicationAsItWas) {
  const struct {
    const char* what;
    Medium medium;
    std::function<void(Swapping&)> fail;
  } cases[] = {
      {"an EMS mapping fails part-way through the exchange", kMedia[0],
       // the pop-up maps page 0 once, then the exchange maps each page
       [](Swapping& t) { platform::emsFailMappings(t.pc(), 2, 1); }},
      {"the image cannot come back from XMS", kMedia[1],
       [](Swapping& t) { platform::xmsFailMoves(t.pc(), 1, 1); }},
      {"no room in XMS for the application's memory", kMedia[1],
       [](Swapping& t) {
         Registers find;
         find.ax = 0x4310;
         t.pc().interrupt(platform::kIntMultiplex, find);
         Registers r;
         r.setAh(0x09);
         r.dx = t.xmsFreeKilobytes();
         t.pc().callFar(RealAddress{find.es, find.bx}, r);
       }},
      {"the image file cannot be read", kMedia[2], failNextDiskRead},
      {"the memory file cannot be written", kMedia[2],
       [](Swapping& t) { failNext(t, 0x40, platform::DosError::writeFault); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(installWith(c.medium), 0) << report();
    const std::vector<std::uint8_t> application = fillApplicationMemory();
    c.fail(*this);
    const int bells = machine().face().bells();
    machine().key("alt+h");
    machine().wait(200);
    machine().key("x");
    machine().key("q");
    EXPECT_EQ(runApplication(), "x");
    EXPECT_TRUE(log.requests.empty());
    EXPECT_EQ(machine().face().bells() - bells, 2);
    EXPECT_TRUE(swapArea() == application) << "the application's memory changed";
    EXPECT_EQ(platform::emudosCheckArena(pc()), platform::DosError::none);
    EXPECT_FALSE(std::filesystem::exists(swapFile("{mr}swap.mem")));
  }
}

// A swap-out that fails keeps the user in the viewer, with three beeps,
// until one succeeds; the application's memory comes back all the same.
TEST_F(Swapping, AFailedSwapOutKeepsTheUserInTheViewerUntilOneSucceeds) {
  const struct {
    const char* what;
    Medium medium;
    std::function<void(Swapping&)> fail;
  } cases[] = {
      {"XMS", kMedia[1], [](Swapping& t) { platform::xmsFailMoves(t.pc(), 1, 1); }},
      {"disk", kMedia[2], failNextDiskRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(installWith(c.medium), 0) << report();
    const std::vector<std::uint8_t> application = fillApplicationMemory();
    watchTheViewer();
    bool failed = false;
    during = [&] {
      if (!failed) c.fail(*this);
      failed = true;
    };
    const int bells = machine().face().bells();
    machine().key("alt+h");
    machine().wait(200);
    machine().key("x");
    machine().key("y");  // read by the viewer, back after the failed swap-out
    machine().key("q");
    EXPECT_EQ(runApplication(), "");
    EXPECT_EQ(log.requests, (std::vector<std::uint16_t>{0, 0}));
    EXPECT_EQ(log.keys, "xy");
    EXPECT_EQ(viewerFound, (std::vector<bool>{true, true}));
    EXPECT_EQ(machine().face().bells() - bells, 3);
    EXPECT_TRUE(swapArea() == application) << "the application's memory changed";
    EXPECT_FALSE(std::filesystem::exists(swapFile("{mr}swap.mem")));
  }
}

// The EMS-swapping pop-up uses the page frame; the application's own
// pages are shown there again afterwards, with what it wrote in them.
TEST_F(Swapping, TheApplicationsExpandedMemoryMapComesBack) {
  ASSERT_EQ(installWith(kMedia[0]), 0) << report();
  Registers allocate;
  allocate.ax = 0x4300;
  allocate.bx = 2;
  pc().interrupt(platform::kIntExpandedMemory, allocate);
  ASSERT_EQ(allocate.ah(), 0);
  const char* texts[] = {"the application's page 0", "the application's page 1"};
  for (std::uint16_t page = 0; page < 2; ++page) {
    Registers map;
    map.ax = static_cast<std::uint16_t>(0x4400 | (page * 3));  // physical pages 0 and 3
    map.bx = page;
    map.dx = allocate.dx;
    pc().interrupt(platform::kIntExpandedMemory, map);
    ASSERT_EQ(map.ah(), 0);
    const RealAddress at{static_cast<std::uint16_t>(0xE000 + page * 3 * 0x400), 0};
    for (std::size_t i = 0; i <= std::strlen(texts[page]); ++i) {
      pc().memory().write8(at.linear().plus(static_cast<std::uint32_t>(i)),
                           static_cast<std::uint8_t>(texts[page][i]));
    }
  }
  std::vector<std::uint8_t> frame(4 * 16384);
  pc().memory().copyOut(RealAddress{0xE000, 0}.linear(), frame);
  watchTheViewer();
  machine().key("alt+h");
  machine().wait(200);
  machine().key("x");
  machine().key("q");
  EXPECT_EQ(runApplication(), "");
  EXPECT_EQ(viewerFound, (std::vector<bool>{true}));
  std::vector<std::uint8_t> after(4 * 16384);
  pc().memory().copyOut(RealAddress{0xE000, 0}.linear(), after);
  EXPECT_TRUE(after == frame) << "the page frame changed";
}

int detectingMainLine(int, const char* const*, int) {
  return kernelLink().emsPresent | kernelLink().xmsPresent << 1;
}

// The start-up finds EMS by the manager's name at its vector's segment and
// by its answers, and XMS by the multiplex interrupt.
TEST_F(Swapping, TheStartUpFindsTheDriversThatAreThere) {
  const struct {
    const char* what;
    std::uint16_t emsPages, xmsKilobytes;
    bool impostor;  // an int 67h handler that answers but has no name
    int found;      // 1 EMS, 2 XMS
  } cases[] = {
      {"neither", 0, 0, false, 0},
      {"both", 16, 64, false, 3},
      {"XMS alone", 0, 64, false, 2},
      {"an int 67h without the manager's name", 0, 0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    emsPages = c.emsPages;
    xmsKilobytes = c.xmsKilobytes;
    boot();
    if (c.impostor) {
      pc().setVector(platform::kIntExpandedMemory,
                     pc().addEntry("answers all", [](Registers& r) { r.setAh(0); }));
    }
    const int found = pc().runProgram([] {
      startupEntry(detectingMainLine, 0, nullptr);
      return 0;
    });
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(residentState().emsPresent, (c.found & 1) != 0);
  }
}

}  // namespace
}  // namespace mirvo::resident::test
