// Any bytes as a database file: probe it, open it in a full block and in the
// block its sizing asks for, load every page (up to a bound) and run every
// query and move kind on what loads, then build and grow a page. Nothing may
// read or write outside its buffers, hang, or leave the arena inconsistent,
// and the next open must work.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "dos/dos.h"
#include "kernel/arena.h"
#include "kernel/kdb.h"
#include "kernel/kdb_internal.h"
#include "platform/emudos/emudos_kernel.h"
#include "platform/host/headless_pc.h"

namespace {

using namespace mirvo::kernel;

constexpr std::uint16_t kMostPages = 512;     // loaded
constexpr std::uint16_t kMostExercised = 24;  // and queried in full
constexpr std::uint16_t kMostLines = 160;
constexpr std::int16_t kMostLinks = 48;
constexpr std::uint16_t kBlockSize = 65500;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// One headless PC with DOS over a temporary directory, and the page buffer.
struct Machine {
  ~Machine() {
    pc.reset();
    if (!directory.empty()) std::filesystem::remove_all(directory);
  }
  std::filesystem::path directory;
  std::unique_ptr<mirvo::platform::HeadlessPc> pc;
  mirvo::platform::RealAddress block;
};

Machine& machine() {
  static Machine m;
  if (m.pc == nullptr) {
    char pattern[] = "/tmp/mirvo-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) require(false);
    m.directory = pattern;
    mirvo::platform::HeadlessOptions options;
    options.keyboard = options.timer = options.mouse = false;
    options.dosConfig.currentDirectory = m.directory.string();
    m.pc = std::make_unique<mirvo::platform::HeadlessPc>(options);
    m.block = mirvo::dos::dosAllocate(kBlockSize);
    require(!m.block.isNull());
  }
  return m;
}

// A guard byte after a caller's buffer catches any write past it.
template <std::size_t N>
struct Guarded {
  char bytes[N + 1];
  Guarded() { bytes[N] = '\x5A'; }
  ~Guarded() { require(bytes[N] == '\x5A'); }
};

void exercisePage() {
  PageInfo page;
  require(kdbGetPageInfo(&page) == KdbResult::ok);
  require(std::strlen(page.name) <= 132);
  const std::uint8_t attributes[8] = {7, 1, 2, 3, 4, 5, 6, 0x70};
  for (std::uint16_t n = 0; n < page.lineCount && n < kMostLines; ++n) {
    Guarded<133> text;
    require(kdbGetLine(n, 133, text.bytes) == KdbResult::ok);
    require(std::strlen(text.bytes) <= 132);
    KdbCell cells[133];
    std::uint16_t count = static_cast<std::uint16_t>(n * 7 % 140);
    const std::uint16_t asked = count;
    require(kdbGetLineCells(n, &count, cells, attributes, 8) == KdbResult::ok);
    require(count <= asked && count <= 132);
  }
  const std::int16_t links = page.linkCount < kMostLinks ? page.linkCount : kMostLinks;
  for (std::int16_t n = 0; n < links; ++n) {
    LinkInfo link;
    require(kdbGetLink(n, &link) == KdbResult::ok);
    require(link.attribute >= 1 && link.attribute <= 8);
    Guarded<64> text;
    require(kdbGetLinkText(n, text.bytes) == KdbResult::ok);
    std::int16_t found = 0;
    const KdbResult r = kdbFindLink(text.bytes, &found);
    require(r == KdbResult::ok && found >= 0 && found <= n);
    for (std::uint16_t kind = 0; kind <= 10; ++kind) {
      // Letter moves decode every link they pass: only for the first few.
      if ((kind == 2 || kind == 3) && n > 8) continue;
      std::int16_t moved = n;
      const KdbResult m = kdbMoveLink(&moved, kind, text.bytes[0] != 0 ? text.bytes[0] : 'a');
      require((m == KdbResult::ok && moved >= 0 && moved < page.linkCount) ||
              (m == KdbResult::notFound && moved == -1));
    }
  }
  std::int16_t none = -1;
  (void)kdbMoveLink(&none, kMoveNext, 0);
  Guarded<8> value;
  for (const char* name : {"Fill", "_rA", "fill", ""})
    (void)kdbGetPageSetting(value.bytes, name, 8);
  for (std::uint16_t i = 0; i <= page.pictureCount && i < 10; ++i) {
    PictureInfo picture;
    const KdbResult r = kdbGetPicture(i, &picture);
    require((r == KdbResult::ok) == (i < page.pictureCount));
    if (r == KdbResult::ok && picture.rowsLength > 0) {
      volatile std::uint8_t last = picture.rows[picture.rowsLength - 1];
      (void)last;
    }
  }
}

void exerciseDatabase() {
  DatabaseInfo info;
  require(kdbGetDatabaseInfo(&info) == KdbResult::ok);
  Guarded<12> value;
  for (const char* name : {"Colors", "ShortName", "_bA", "(c)", "shortname", "x"})
    (void)kdbGetDatabaseSetting(value.bytes, name, 12);
  for (std::int16_t special = -29; special <= 2; ++special) {
    std::int16_t target = 0;
    const KdbResult r = kdbRedirect(special, &target);
    require(r == KdbResult::ok || (r == KdbResult::notFound && target == special));
  }
  std::uint16_t exercised = 0;
  for (std::uint16_t n = 0; n < info.pageCount && n < kMostPages; ++n) {
    if (kdbLoadPage(n) == KdbResult::ok && exercised++ < kMostExercised) exercisePage();
    require(arenaCheck(kernelState().arena));
  }
  const LinkInfo links[] = {{0, 0, 4, 1, 3}, {1, 2, 200, 7, -8}};
  if (kdbBuildPage(-20, "Built", 2, links, 1, links, 2, "built line\0\x03\x01 more\0") ==
      KdbResult::ok) {
    exercisePage();
    if (kdbAppendLines(1, "\x02\x00\xFF\x01tail\0", 9) == KdbResult::ok) exercisePage();
  }
  require(arenaCheck(kernelState().arena));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Machine& m = machine();
  std::ofstream(m.directory / "fuzz.qdb", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::uint16_t needed = 0;
  Guarded<41> title;
  const KdbResult probed = kdbProbe("fuzz.qdb", &needed, title.bytes);
  require((probed == KdbResult::ok) == (needed != 0));
  require(std::strlen(title.bytes) <= 40);
  // The full block, then exactly what the sizing pass asked for.
  for (const std::uint16_t blockSize : {kBlockSize, needed}) {
    if (blockSize == 0) continue;
    if (kdbOpen("fuzz.qdb", m.block, blockSize) == KdbResult::ok) exerciseDatabase();
    require(arenaCheck(kernelState().arena));
  }
  (void)kdbClose();
  require(mirvo::platform::emudosOpenHandles(m.pc->pc()) == 0);
  return 0;
}
