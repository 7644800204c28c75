// mirvoc's speed on a large generated source (several megabytes of text in
// pages of about 2 KB, with links), and the size it compresses that text to
// against gzip -9 of the same text. Counters:
//   source_bytes  the size of the source
//   text_bytes    the page text alone (what gzip is given)
//   db_bytes      the database mirvoc writes (compressed, words on)
//   plain_bytes   the database without compression
//   gzip9_bytes   gzip -9 of the page text
//   x_gzip9       db_bytes over gzip9_bytes
//   db_hash       a hash of the database, so that a fast wrong answer shows
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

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

}  // namespace

BENCHMARK_MAIN();
