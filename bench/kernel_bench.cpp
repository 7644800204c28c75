// The database kernel on a large compressed database: as many pages as the
// 65500-byte memory limit allows, with generated English-like text that uses
// the word table, runs, links and highlights. Measures probe and open,
// loading and decoding every page, expanding every record (beside the
// bit-by-bit expander it replaced and `gzip -d` on the same plain bytes),
// and building the cells of one 80×25 screen. The text is made by a seeded generator, so every run
// reads the same file; the "hash" counter shows a fast wrong answer.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "kernel/database_writer.h"
#include "kernel/expander.h"
#include "kernel/kdb.h"
#include "kernel/kdb_internal.h"
#include "kernel/reference_codec.h"
#include "platform/host/headless_pc.h"

namespace {

using namespace mirvo::kernel;
using mirvo::testing::FixtureDatabase;
using mirvo::testing::FixturePage;

// Size of the one DOS block that the database is opened into. The search in largeFile() writes the
// same number as a literal when it works out the room left, so the two must change together.
constexpr std::uint16_t kBlockSize = 65500;
// A bare name on purpose: host code puts machine().directory before it, while the kernel calls
// pass it as it is and rely on the DOS current directory that machine() sets.
constexpr const char* kPath = "large.qdb";

// A linear congruential generator, so the text depends only on the start state and the order of
// the draws. Adding, dropping or moving a call to next() changes all text after it, and with it
// the hash counters.
struct Random {
  std::uint32_t state = 12345;
  std::uint32_t next(std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    // The lowest bits of such a generator repeat quickly (bit 0 simply alternates), so the low
    // eight are dropped before the remainder. The result is 0 to bound - 1, and bound must not be
    // 0.
    return (state >> 8) % bound;
  }
};

// The order matters twice: a word's place sets how often it is drawn, early ones most, and its
// number in the word table. "select" stands here twice, and largeDatabase() enters it in the table
// once.
const char* const kVocabulary[] = {
    "the",         "of",        "and",
    "to",          "a",         "in",
    "is",          "that",      "for",
    "it",          "as",        "with",
    "was",         "on",        "be",
    "by",          "this",      "are",
    "or",          "from",      "at",
    "which",       "an",        "not",
    "have",        "has",       "but",
    "can",         "page",      "database",
    "link",        "press",     "key",
    "window",      "file",      "text",
    "line",        "menu",      "screen",
    "select",      "option",    "command",
    "memory",      "program",   "viewer",
    "topic",       "index",     "search",
    "help",        "print",     "colour",
    "button",      "mouse",     "cursor",
    "resident",    "directory", "configuration",
    "setting",     "display",   "keyboard",
    "information", "following", "example",
    "section",     "chapter",   "return",
    "previous",    "next",      "first",
    "last",        "other",     "more",
    "when",        "you",       "your",
    "will",        "each",      "all",
    "one",         "two",       "three",
    "into",        "then",      "also",
    "used",        "use",       "shows",
    "shown",       "reads",     "written",
    "values",      "value",     "number",
    "numbers",     "name",      "names",
    "list",        "lists",     "table",
    "entry",       "entries",   "bytes",
    "size",        "limit",     "start",
    "end",         "open",      "close",
    "load",        "save",      "find",
    "look",        "move",      "select",
    "choose",      "enter",     "escape",
    "function",    "character", "characters",
    "attribute",   "highlight", "system",
    "drive",       "path",      "extension",
    "format",      "version",   "compressed",
    "expanded",    "extended",  "interrupt",
    "handler",     "vector",    "segment",
    "offset",      "buffer",    "block",
    "stack",       "heap",      "error",
    "message",     "warning",   "manual",
    "reference",   "overview",  "introduction",
    "contents",    "about",
};

// Stored form of a line: words of the table become word tokens.
std::string encodeLine(const std::string& plain, const std::map<std::string, int>& words) {
  std::string out;
  std::size_t i = 0;
  while (i < plain.size()) {
    std::size_t j = i;
    while (j < plain.size() && plain[j] >= 'a' && plain[j] <= 'z') ++j;
    // No lowercase letter at i: the character is copied as it is and i moves on by one, without
    // which the loop would stay here.
    if (j == i) {
      out += plain[i++];
      continue;
    }
    const std::string w = plain.substr(i, j - i);
    const auto found = words.find(w);
    if (found == words.end()) {
      out += w;
    } else {
      // Token 0x03 stands for the word and the space after it, 0x02 for the word alone. With "the"
      // as word 1 and "of" as word 2, the eight characters "of the, " become six bytes: 03 02, 02
      // 01, then the comma and the space.
      const bool space = j < plain.size() && plain[j] == ' ';
      out += static_cast<char>(space ? 0x03 : 0x02);
      // Word numbers run from 1 to 255, so each fits in this one byte and is never zero.
      out += static_cast<char>(found->second);
      if (space) ++j;
    }
    i = j;
  }
  return out;
}

// Builds the same leading pages for any page count, because the bound given to next() does not
// affect the generator's state; only the link targets differ. That lets largeFile() change the
// count by small steps and get a database of nearly the expected size.
FixtureDatabase largeDatabase(int pages) {
  FixtureDatabase db;
  db.title = "Benchmark Manual";
  db.compressed = true;
  std::map<std::string, int> words;
  for (const char* w : kVocabulary) {
    // A repeated word is passed over so that it keeps its first number, and the table stops at 255
    // words because a token has one byte for the number.
    if (words.count(w) != 0 || words.size() >= 255) continue;
    db.words.push_back(w);
    // Taken after the push, so numbers start at 1: "the" gets 1, "of" gets 2.
    words[w] = static_cast<int>(db.words.size());
  }
  db.redirects = {{-8, 0}, {-7, 1}, {-11, 2}};
  db.settings = {"ShortName=Bench", "_bA=Index", "_bB=Help"};
  Random random;
  const int vocabulary = static_cast<int>(std::size(kVocabulary));
  for (int p = 0; p < pages; ++p) {
    FixturePage page;
    page.name = "Topic " + std::to_string(p);
    const int lines = 12 + static_cast<int>(random.next(18));
    for (int l = 0; l < lines; ++l) {
      std::string plain;
      // About one line in twelve is a rule. It skips the rest of the loop body, so links and
      // highlights fall only on lines of text.
      if (random.next(12) == 0) {
        page.lines.push_back(std::string("\x01\x4C\xC4", 3));  // a rule across the page
        continue;
      }
      // The limit, 60 to 73, is drawn afresh before each word. A line therefore ends with at least
      // 60 characters and at most 87: 72, plus the 13 letters of "configuration", a comma and a
      // space.
      while (plain.size() < 60 + random.next(14)) {
        // Low indexes are the common words: a rough Zipf curve.
        const int k = static_cast<int>(random.next(static_cast<std::uint32_t>(vocabulary)) *
                                       random.next(100) / 100);
        // The index stays inside the vocabulary because the second draw scales the first by at
        // most 99/100; draws of 120 and 30, for example, give index 36.
        plain += kVocabulary[k];
        plain += random.next(9) == 0 ? ", " : " ";
      }
      if (random.next(3) == 0 && plain.size() > 20) {
        // Columns 0 to 39, while the shortest text line has 60 characters, so a link starts well
        // inside its text.
        const auto column = static_cast<std::uint8_t>(random.next(40));
        // The braces fix the order of the two draws, left to right. The target fits in 16 signed
        // bits because, at four bytes of offsets a page, the memory limit keeps the count below
        // 16375.
        page.links.push_back(
            {column, 12, static_cast<std::uint16_t>(l), static_cast<std::uint8_t>(random.next(3)),
             static_cast<std::int16_t>(random.next(static_cast<std::uint32_t>(pages)))});
      }
      if (random.next(5) == 0)
        page.highlights.push_back({5, 8, static_cast<std::uint16_t>(l), 1, 0});
      page.lines.push_back(encodeLine(plain, words));
    }
    db.pages.push_back(std::move(page));
  }
  return db;
}

// The largest page count whose database the sizing rule still accepts.
struct LargeFile {
  int pages = 0;
  // The memory size that kdbProbe reports and kdbOpen is given back, not the length of the file,
  // which is in `bytes`.
  std::uint16_t size = 0;
  std::size_t bytes = 0;
  mirvo::platform::RealAddress block;
};

// A headless PC with DOS over a temporary directory that holds the file.
struct Machine {
  // The PC is dropped by hand because members are destroyed only after this body has run, and it
  // should be gone before its current directory is deleted.
  ~Machine() {
    pc.reset();
    if (!directory.empty()) std::filesystem::remove_all(directory);
  }
  std::filesystem::path directory;
  std::unique_ptr<mirvo::platform::HeadlessPc> pc;
};

Machine& machine() {
  static Machine m;
  if (m.pc == nullptr) {
    // An array rather than a pointer to a literal, since mkdtemp writes the chosen name over the
    // X's.
    char pattern[] = "/tmp/mirvo-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    m.directory = pattern;
    mirvo::platform::HeadlessOptions options;
    options.keyboard = options.timer = options.mouse = false;
    options.dosConfig.currentDirectory = m.directory.string();
    m.pc = std::make_unique<mirvo::platform::HeadlessPc>(options);
  }
  return m;
}

const LargeFile& largeFile() {
  static const LargeFile file = [] {
    LargeFile f;
    // Called for its effect: the headless PC has to exist before memory is asked of DOS.
    machine();
    f.block = mirvo::dos::dosAllocate(kBlockSize);
    // Each page costs four bytes of offsets: grow from a first guess by what
    // the sizing rule leaves, then step back until the probe accepts it.
    int pages = 14000;
    for (int attempt = 0; attempt < 40 && pages > 0; ++attempt) {
      const std::string bytes = mirvo::testing::writeDatabase(largeDatabase(pages));
      // The temporary stream is closed at the end of this statement, so the whole file is on disk
      // before the probe reads it. Each attempt overwrites the last one, so the break below leaves
      // the file that f describes.
      std::ofstream(machine().directory / kPath, std::ios::binary | std::ios::trunc) << bytes;
      std::uint16_t size = 0;
      const bool fits = kdbProbe(kPath, &size, nullptr) == KdbResult::ok;
      // The first guess is recorded only if it leaves under 400 bytes, and even then the search
      // goes on to try a larger count. From the second attempt on, the first count that fits ends
      // the search.
      if (fits && (attempt > 0 || 65500 - size < 400)) {
        f = LargeFile{pages, size, bytes.size(), f.block};
        if (attempt > 0) break;
      }
      // After a first guess that fits, the room left is turned into pages, less 20 as a margin:
      // 14000 pages with 1200 bytes left lead to 14000 + 300 - 20 = 14280. After a rejection the
      // count falls by 50.
      pages = fits && attempt == 0 ? pages + (65500 - size) / 4 - 20 : pages - 50;
    }
    return f;
  }();
  return file;
}

void BM_ProbeAndOpen(benchmark::State& state) {
  // Fetched ahead of the loop, so that generating and probing the file, done once by whichever
  // benchmark asks first, stays out of the measured time.
  const LargeFile& file = largeFile();
  for (auto _ : state) {
    std::uint16_t size = 0;
    char title[41];
    if (kdbProbe(kPath, &size, title) != KdbResult::ok ||
        kdbOpen(kPath, file.block, size) != KdbResult::ok) {
      state.SkipWithError("cannot open the benchmark database");
      break;
    }
    benchmark::DoNotOptimize(size);
    (void)kdbClose();
  }
  state.counters["pages"] = file.pages;
  state.counters["arenaSize"] = file.size;
  state.counters["fileBytes"] = static_cast<double>(file.bytes);
}
BENCHMARK(BM_ProbeAndOpen)->Unit(benchmark::kMicrosecond);

void BM_LoadAndDecodeEveryPage(benchmark::State& state) {
  const LargeFile& file = largeFile();
  if (kdbOpen(kPath, file.block, file.size) != KdbResult::ok) {
    state.SkipWithError("cannot open the benchmark database");
    return;
  }
  std::uint64_t hash = 0;
  std::uint64_t characters = 0;
  for (auto _ : state) {
    // Started again in each pass, so the counter does not depend on the number of iterations.
    // `characters` does run on over all passes, because the rate counter divides it by the time of
    // all of them.
    hash = 0;
    for (std::uint16_t p = 0; p < file.pages; ++p) {
      if (kdbLoadPage(p) != KdbResult::ok) {
        state.SkipWithError("a page failed to load");
        break;
      }
      PageInfo info;
      (void)kdbGetPageInfo(&info);
      for (std::uint16_t l = 0; l < info.lineCount; ++l) {
        char text[133];
        (void)kdbGetLine(l, sizeof text, text);
        const std::size_t length = std::strlen(text);
        characters += length;
        for (std::size_t i = 0; i < length; ++i)
          hash = hash * 31 + static_cast<unsigned char>(text[i]);
      }
    }
  }
  (void)kdbClose();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * file.pages);
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(characters), benchmark::Counter::kIsRate);
  // The remainder is small enough for a double to hold exactly, which a full 64-bit hash is not.
  state.counters["hash"] = static_cast<double>(hash % 1000000007u);
}
BENCHMARK(BM_LoadAndDecodeEveryPage)->Unit(benchmark::kMillisecond);

// Every compressed record of the large file, in memory, with the tree.
struct Records {
  std::vector<std::vector<std::uint8_t>> stored;  // each with the expander's slack
  // Runs parallel to `stored`: the same index names the same record.
  std::vector<std::uint16_t> plainSizes;
  std::vector<std::uint8_t> tree;
  std::uint64_t plainBytes = 0;
  std::filesystem::path plainFile;  // the plain records, gzip -9
};

const Records& records() {
  static const Records all = [] {
    Records r;
    const LargeFile& file = largeFile();
    // On failure the result has no stored records, which is what the benchmarks test for before
    // they use it.
    if (kdbOpen(kPath, file.block, file.size) != KdbResult::ok) return r;
    const KernelState& state = kernelState();
    const DbDirectory& d = state.directory;
    const std::uint8_t* tree = arenaAt(state.arena, d.codeTree);
    // Copied, because the tree and the offsets are read from the arena of the open database, and
    // the tree is still needed after kdbClose().
    r.tree.assign(tree, tree + d.codeTreeBytes);
    std::ifstream in(machine().directory / kPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::uint8_t* offsets = arenaAt(state.arena, d.pageOffsets);
    std::string plain;
    for (std::uint16_t p = 0; p < d.offsetCount; ++p) {
      // Record p reaches from offset p to offset p + 1, so the table is read one entry beyond
      // offsetCount; record 2 uses the entries at bytes 8 and 12.
      const std::uint32_t start = get32(offsets + 4 * p);
      const std::uint32_t end = get32(offsets + 4 * (p + 1));
      std::vector<std::uint8_t> record(bytes.begin() + start, bytes.begin() + end);
      // The first two bytes of a record give its expanded size. They stay in the stored copy, so
      // the expander is handed the record from its very start.
      r.plainSizes.push_back(get16(record.data()));
      r.plainBytes += r.plainSizes.back();
      // The 32 zero bytes count in the vector's size, and so in the length every RecordStream is
      // given.
      record.resize(record.size() + 32, 0);
      r.stored.push_back(std::move(record));
    }
    (void)kdbClose();
    // The peer's file: the same plain records, compressed by gzip -9.
    std::vector<std::uint8_t> out(65536);
    CodeTable table;
    buildCodeTable(table, r.tree.data(), static_cast<std::uint32_t>(r.tree.size()));
    for (std::size_t i = 0; i < r.stored.size(); ++i) {
      // The whole record is already in memory, so the stream's callback has nothing to do.
      RecordStream stream{r.stored[i].data(), static_cast<std::uint32_t>(r.stored[i].size()),
                          [](void*) {}, nullptr};
      (void)expandStream(table, r.tree.data(), static_cast<std::uint32_t>(r.tree.size()), stream,
                         r.plainSizes[i], out.data());
      // `out` is reused from record to record, so only this record's own length is taken from it.
      plain.append(reinterpret_cast<const char*>(out.data()), r.plainSizes[i]);
    }
    r.plainFile = machine().directory / "plain-records";
    std::ofstream(r.plainFile, std::ios::binary) << plain;
    const std::string command = "gzip -9 -f " + r.plainFile.string();
    // gzip replaces the file by one with .gz added to its name, so the path follows only when the
    // command succeeded.
    if (std::system(command.c_str()) == 0) r.plainFile += ".gz";
    return r;
  }();
  return all;
}

// Seconds to expand every `step`-th record once with `expand`.
template <typename Expand>
double expandAll(const Records& r, Expand expand, std::size_t step = 1) {
  std::vector<std::uint8_t> out(65536);
  const auto start = std::chrono::steady_clock::now();
  // A step of 16 expands records 0, 16, 32 and so on. The step must not be 0, or the loop would
  // never end.
  for (std::size_t i = 0; i < r.stored.size(); i += step) {
    // A fresh stream for each record, so every pass reads from the start. The cast is there
    // because the stream takes a pointer to non-const bytes and the records are const.
    RecordStream stream{const_cast<std::uint8_t*>(r.stored[i].data()),
                        static_cast<std::uint32_t>(r.stored[i].size()), [](void*) {}, nullptr};
    // A negative time marks failure; a steady clock cannot produce one.
    if (expand(stream, r.plainSizes[i], out.data()) != KdbResult::ok) return -1;
  }
  benchmark::DoNotOptimize(out.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The table expander over every record, timed by the benchmark; the
// bit-by-bit expander and `gzip -d` on the same plain bytes once each
// afterwards, for the ratios.
void BM_ExpandEveryRecord(benchmark::State& state) {
  const Records& r = records();
  if (r.stored.empty()) {
    state.SkipWithError("cannot open the benchmark database");
    return;
  }
  const auto treeBytes = static_cast<std::uint32_t>(r.tree.size());
  // Built once before the loop, so the time measured is that of expanding alone, without the
  // making of the table.
  CodeTable codes;
  buildCodeTable(codes, r.tree.data(), treeBytes);
  auto tabled = [&](RecordStream& s, std::uint16_t n, std::uint8_t* out) {
    return expandStream(codes, r.tree.data(), treeBytes, s, n, out);
  };
  auto bitwise = [&](RecordStream& s, std::uint16_t n, std::uint8_t* out) {
    return mirvo::testing::referenceExpand(r.tree.data(), treeBytes, s, n, out);
  };
  for (auto _ : state) {
    if (expandAll(r, tabled) < 0) {
      state.SkipWithError("a record failed to expand");
      return;
    }
  }
  // One more pass outside the benchmark's own timing, so that all three figures in the ratios come
  // from the same wall clock.
  const double table = expandAll(r, tabled);
  const double bitByBit = expandAll(r, bitwise);
  // The time taken includes starting the shell and gzip, and gzip's reading of the file, whereas
  // the two expanders work from memory.
  const std::string gunzip = "gzip -d -c " + r.plainFile.string() + " > /dev/null";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(gunzip.c_str());
  const double gzip =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double megabytes = static_cast<double>(r.plainBytes) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * r.plainBytes));
  state.counters["table_MBps"] = megabytes / table;
  state.counters["bitwise_MBps"] = megabytes / bitByBit;
  state.counters["gunzip_MBps"] = status == 0 ? megabytes / gzip : 0;
  // The other's time over the table expander's, so above 1 the table expander is faster: 0.5 s
  // against 0.1 s gives 5.
  state.counters["x_bitwise"] = bitByBit / table;
  state.counters["x_gunzip"] = status == 0 ? gzip / table : 0;
  state.counters["plain_bytes"] = static_cast<double>(r.plainBytes);
}
BENCHMARK(BM_ExpandEveryRecord)->Unit(benchmark::kMillisecond);

// Every 16th, every 4th and every record: the time grows with the bytes.
void BM_ExpandPartOfTheRecords(benchmark::State& state) {
  const Records& r = records();
  if (r.stored.empty()) {
    state.SkipWithError("cannot open the benchmark database");
    return;
  }
  const auto step = static_cast<std::size_t>(state.range(0));
  const auto treeBytes = static_cast<std::uint32_t>(r.tree.size());
  CodeTable codes;
  buildCodeTable(codes, r.tree.data(), treeBytes);
  std::uint64_t bytes = 0;
  // Takes the same steps as expandAll(), so the bytes reported are those of the records that were
  // really expanded.
  for (std::size_t i = 0; i < r.plainSizes.size(); i += step) bytes += r.plainSizes[i];
  for (auto _ : state) {
    (void)expandAll(
        r,
        [&](RecordStream& s, std::uint16_t n, std::uint8_t* out) {
          return expandStream(codes, r.tree.data(), treeBytes, s, n, out);
        },
        step);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["plain_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExpandPartOfTheRecords)->Arg(16)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CellsOfOneScreen(benchmark::State& state) {
  const LargeFile& file = largeFile();
  if (kdbOpen(kPath, file.block, file.size) != KdbResult::ok || kdbLoadPage(0) != KdbResult::ok) {
    state.SkipWithError("cannot open the benchmark database");
    return;
  }
  const std::uint8_t attributes[8] = {0x17, 0x1E, 0x1F, 0x1B, 0x1A, 0x1D, 0x1C, 0x70};
  std::uint64_t hash = 0;
  for (auto _ : state) {
    hash = 0;
    KdbCell screen[25][80];
    for (std::uint16_t row = 0; row < 25; ++row) {
      std::uint16_t count = 80;
      // `count` goes in as the room in the row and is then used as the number of cells to hash. A
      // row that fails counts as 0, which keeps cells of the uninitialised array out of the hash;
      // page 0 may have as few as 12 lines for the 25 rows.
      if (kdbGetLineCells(row, &count, screen[row], attributes, 8) != KdbResult::ok) count = 0;
      for (std::uint16_t c = 0; c < count; ++c) hash = hash * 31 + screen[row][c];
    }
    benchmark::DoNotOptimize(screen);
  }
  (void)kdbClose();
  state.counters["hash"] = static_cast<double>(hash % 1000000007u);
}
BENCHMARK(BM_CellsOfOneScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
