// mirvoc's speed on a large generated source (several megabytes of text in
// pages of about 2 KB, with links), and the size it compresses that text to
// against gzip -9 of the same text; the peak memory of the mirvoc program
// compiling sources of 1, 4 and 16 MiB; and decompiling beside gunzip giving
// back the same source. Counters:
//   source_bytes  the size of the source
//   text_bytes    the page text alone (what gzip is given)
//   db_bytes      the database mirvoc writes (compressed, words on)
//   plain_bytes   the database without compression
//   gzip9_bytes   gzip -9 of the page text
//   x_gzip9       db_bytes over gzip9_bytes
//   db_hash       a hash of the database, so that a fast wrong answer shows
//   peak_bytes    the most memory the mirvoc process held (its peak RSS,
//                 as the kernel counts it for a process started afresh)
//   x_source      peak_bytes over source_bytes
//   decompile_ms  `mirvoc --decompile` of the database, the whole process
//   gunzip_ms     `gunzip -c` of the source compressed by gzip -9, the same
//   x_gunzip      decompile_ms over gunzip_ms (fastest of the runs each)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "authoring/database_writer.h"
#include "authoring/source_parser.h"

namespace {

using namespace mirvo::authoring;

struct Generated {
  std::string source;
  std::string text;  // the page lines, one per line
};

// Text with an English-like spread of word frequencies (Zipf), fixed seed.
Generated generate(std::size_t targetBytes) {
  static const char* const kWords[] = {
      "the",      "of",       "and",      "to",      "a",       "in",       "is",       "that",
      "for",      "it",       "as",       "with",    "be",      "on",       "not",      "this",
      "by",       "are",      "or",       "from",    "page",    "viewer",   "database", "link",
      "window",   "press",    "key",      "menu",    "screen",  "text",     "file",     "lines",
      "topic",    "colour",   "button",   "memory",  "printer", "search",   "bookmark", "history",
      "command",  "picture",  "resident", "program", "display", "keyboard", "mouse",    "options",
      "settings", "when",     "which",    "each",    "every",   "other",    "first",    "last",
      "next",     "previous", "shows",    "opens",   "returns", "follows",  "chooses"};
  constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];
  std::mt19937 random(2026);
  std::vector<double> weights;
  for (std::size_t i = 0; i < kWordCount; ++i) weights.push_back(1.0 / (i + 1));
  std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
  Generated g;
  g.source = "@title Benchmark\n";
  int page = 0;
  while (g.source.size() < targetBytes) {
    g.source += "@page Page " + std::to_string(page) + "\n";
    if (page == 0) g.source += "@as home\n";
    for (int line = 0; line < 30; ++line) {
      std::string text;
      if (line == 0) text = "  ══════════════════════════════════════════════";
      while (text.size() < 68) {
        std::string word = kWords[pick(random)];
        if (text.empty() || random() % 9 == 0) word[0] = static_cast<char>(word[0] - 32);
        text += word + ' ';
      }
      std::string sourceLine = text;
      if (line % 7 == 3 && page > 0) {
        std::string target = "Page " + std::to_string(random() % page);
        sourceLine += "{" + target + "}";
        text += target;
      }
      g.source += sourceLine + "\n";
      g.text += text + "\n";
    }
    ++page;
  }
  return g;
}

// The source of `quarters` quarter-mebibytes, made once.
const Generated& input(std::size_t quarters = 16) {
  static std::map<std::size_t, Generated> made;
  auto found = made.find(quarters);
  if (found == made.end()) found = made.emplace(quarters, generate(quarters << 18)).first;
  return found->second;
}

std::size_t gzipSize(const std::string& text) {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "mirvoc-bench-text.txt";
  std::ofstream(path, std::ios::binary) << text;
  std::string command = "gzip -9 -c '" + path.string() + "' | wc -c";
  std::size_t size = 0;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%zu", &size) != 1) size = 0;
    pclose(pipe);
  }
  std::filesystem::remove(path);
  return size;
}

std::string compile(const std::string& source, bool compress) {
  ParseOptions options;
  options.readFile = [&](const std::string&) -> std::optional<std::string> { return source; };
  Diagnostics diagnostics;
  Database db = parseSources({"bench.mvs"}, diagnostics, options);
  std::string bytes;
  WriterOptions writer;
  writer.compress = compress;
  if (diagnostics.hasErrors() || !writeDatabase(db, writer, bytes, diagnostics)) {
    std::fprintf(stderr, "%s", diagnostics.format().c_str());
    return {};
  }
  return bytes;
}

void BM_CompileLargeSource(benchmark::State& state) {
  const Generated& g = input();
  std::string bytes;
  for (auto _ : state) {
    bytes = compile(g.source, state.range(0) != 0);
    benchmark::DoNotOptimize(bytes.data());
  }
  if (bytes.empty()) {
    state.SkipWithError("the generated source did not compile");
    return;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.source.size()));
  state.counters["source_bytes"] = static_cast<double>(g.source.size());
  state.counters["text_bytes"] = static_cast<double>(g.text.size());
  state.counters["db_bytes"] = static_cast<double>(bytes.size());
  state.counters["db_hash"] = static_cast<double>(std::hash<std::string>{}(bytes) % 1000000007);
  if (state.range(0) != 0) {
    state.counters["plain_bytes"] = static_cast<double>(compile(g.source, false).size());
    const std::size_t gzip = gzipSize(g.text);
    state.counters["gzip9_bytes"] = static_cast<double>(gzip);
    state.counters["x_gzip9"] = gzip > 0 ? static_cast<double>(bytes.size()) / gzip : 0;
  }
}
BENCHMARK(BM_CompileLargeSource)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A 1/4, 1 and 4 MiB source, compressed: the time grows with the source.
void BM_CompileSourceOfSize(benchmark::State& state) {
  const Generated& g = input(static_cast<std::size_t>(state.range(0)));
  std::string bytes;
  for (auto _ : state) {
    bytes = compile(g.source, true);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.source.size()));
  state.counters["source_bytes"] = static_cast<double>(g.source.size());
  state.counters["db_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_CompileSourceOfSize)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// What one run of a program took: its wall time and its peak memory.
struct Run {
  double ms = 0;
  double peakBytes = 0;
  bool ok = false;
};

// Runs `argv`, standard output to `output` (or nowhere), and waits for it.
Run runProgram(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
  Run run;
  std::vector<char*> pointers;
  for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    execvp(pointers[0], pointers.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
  run.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The mirvoc measured: this build's, or another one named by
// MIRVO_BENCH_MIRVOC (to set two builds side by side on the same sources).
const std::string kMirvoc = [] {
  const char* other = std::getenv("MIRVO_BENCH_MIRVOC");
  return other != nullptr && *other != '\0' ? std::string(other)
                                            : std::string(MIRVO_BINARY_DIR) + "/bin/mirvoc";
}();

// The peak memory of `argv`'s run. A child's peak counts the pages of the
// process it was forked from, so the program is started by a fresh copy of
// this benchmark in its launcher mode (a few megabytes at most, less than
// any compile measured here), which reports the peak and the exit status.
Run peakMemoryOf(const std::vector<std::string>& argv) {
  Run run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  std::vector<std::string> launcher = {"/proc/self/exe", "--peak-memory-of"};
  launcher.insert(launcher.end(), argv.begin(), argv.end());
  std::vector<char*> pointers;
  for (const std::string& a : launcher) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  char answer[64] = {};
  std::size_t got = 0;
  for (ssize_t n; got + 1 < sizeof answer &&
                  (n = read(pipeEnds[0], answer + got, sizeof answer - 1 - got)) > 0;)
    got += static_cast<std::size_t>(n);
  close(pipeEnds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return run;
  long exitStatus = -1, kilobytes = 0;
  if (std::sscanf(answer, "%ld %ld", &exitStatus, &kilobytes) == 2) {
    run.ok = exitStatus == 0;
    run.peakBytes = static_cast<double>(kilobytes) * 1024;
  }
  return run;
}

// The launcher: runs the program, output nowhere, and prints its exit
// status and its peak memory in kilobytes.
int launchMeasured(char** argv) {
  const pid_t child = fork();
  if (child == 0) {
    const int out = open("/dev/null", O_WRONLY);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 1;
  std::printf("%d %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128, usage.ru_maxrss);
  return 0;
}

// A file in a directory of its own for this run, removed with all it holds
// when the benchmark ends.
std::string scratch(const std::string& name) {
  struct Directory {
    std::filesystem::path path;
    Directory() {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "mirvoc-bench-XXXXXX").string();
      if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~Directory() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static const Directory directory;
  return (directory.path.empty() ? std::filesystem::path(".") / name : directory.path / name)
      .string();
}

// The mirvoc program compiling a source of 1, 4 and 16 MiB: its peak memory
// over the source's size (the memory it needs grows with the source).
void BM_MirvocPeakMemory(benchmark::State& state) {
  const Generated& g = input(static_cast<std::size_t>(state.range(0)));
  const std::string source = scratch("peak.mvs");
  std::ofstream(source, std::ios::binary) << g.source;
  Run run;
  for (auto _ : state) {
    run = peakMemoryOf({kMirvoc, "--quiet", source, "-o", scratch("peak.qdb")});
    if (!run.ok) {
      state.SkipWithError("mirvoc did not compile the source");
      return;
    }
  }
  state.counters["source_bytes"] = static_cast<double>(g.source.size());
  state.counters["peak_bytes"] = run.peakBytes;
  state.counters["x_source"] = run.peakBytes / static_cast<double>(g.source.size());
}
BENCHMARK(BM_MirvocPeakMemory)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// `mirvoc --decompile` of a 4 MiB source's database beside `gunzip -c` of
// the same source compressed by gzip -9: both write that source back.
void BM_DecompileBesideGunzip(benchmark::State& state) {
  const Generated& g = input(static_cast<std::size_t>(state.range(0)));
  const std::string source = scratch("decompile.mvs");
  const std::string database = scratch("decompile.qdb");
  std::ofstream(source, std::ios::binary) << g.source;
  if (!runProgram({kMirvoc, "--quiet", source, "-o", database}).ok ||
      !runProgram({"gzip", "-9", "-k", "-f", source}).ok) {
    state.SkipWithError("the database or the gzip file could not be made");
    return;
  }
  double decompile = 0;
  double gunzip = 0;
  for (auto _ : state) {
    // Three runs each, alternating; the fastest of each counts.
    for (int i = 0; i < 3; ++i) {
      const Run d = runProgram(
          {kMirvoc, "--quiet", "--decompile", database, "-o", scratch("decompiled.mvs")});
      const Run z = runProgram({"gunzip", "-c", source + ".gz"}, scratch("gunzipped.mvs"));
      if (!d.ok || !z.ok) {
        state.SkipWithError("decompiling or gunzip failed");
        return;
      }
      decompile = decompile == 0 ? d.ms : std::min(decompile, d.ms);
      gunzip = gunzip == 0 ? z.ms : std::min(gunzip, z.ms);
    }
  }
  state.counters["source_bytes"] = static_cast<double>(g.source.size());
  state.counters["decompile_ms"] = decompile;
  state.counters["gunzip_ms"] = gunzip;
  state.counters["x_gunzip"] = gunzip > 0 ? decompile / gunzip : 0;
}
BENCHMARK(BM_DecompileBesideGunzip)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string_view(argv[1]) == "--peak-memory-of") return launchMeasured(argv + 2);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
