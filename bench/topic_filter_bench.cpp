// The live topic filter of Topic Search on 10 000 index topics: the time of
// one keystroke (the topics ranked anew for the text typed so far: those
// that are the text, start with it, then contain it, the current database's
// first), beside `grep -i -F` finding the same text in the same topics as a
// plain file, one line a topic.
//
// The topics are made by a seeded generator from a small vocabulary (one to
// four words, over four databases), so every run filters the same store.
// Each case types a word letter by letter ("e" alone: the first keystroke
// with the most topics to rank); us_per_key is the mean time of a
// keystroke, matches the topics the whole word matches, and x_grep the
// filter's time per keystroke over grep's (fastest of three runs of each,
// grep started once per keystroke as a user's shell would).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fastest.h"
#include "navigation/topic_filter.h"
#include "synthetic_text.h"

namespace {

using mirvo::bench::fastest;

constexpr int kTopics = 10000;
constexpr int kDatabases = 4;
constexpr std::uint32_t kSeed = 2027;

const char* const kWords[] = {
    "page",    "link",     "press",  "key",      "window",   "file",   "text",     "line",
    "menu",    "screen",   "select", "option",   "memory",   "viewer", "topic",    "index",
    "search",  "help",     "print",  "printer",  "colour",   "button", "mouse",    "cursor",
    "scroll",  "database", "find",   "again",    "bookmark", "return", "escape",   "history",
    "list",    "previous", "next",   "home",     "title",    "setup",  "paste",    "copy",
    "command", "picture",  "swap",   "resident", "hot",      "lookup", "settings", "start",
};

struct Store {
  std::filesystem::path directory;
  std::string plainPath;
  Store() {
    char pattern[] = "/tmp/mirvo-topic-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    directory = pattern;
    plainPath = (directory / "topics.txt").string();
    std::ofstream plain(plainPath);
    mirvo::bench::SyntheticText text(kSeed, kWords);
    mirvo::navigation::topicFilterReset();
    for (int i = 0; i < kTopics; ++i) {
      std::string name = text.phrase(1 + static_cast<int>(text.next(4)));
      mirvo::bench::capitalise(name);
      if (!mirvo::navigation::topicsAdd(name.c_str(), i * kDatabases / kTopics,
                                        static_cast<std::int16_t>(i % 1000))) {
        std::abort();
      }
      plain << name << '\n';
    }
  }
  ~Store() { std::filesystem::remove_all(directory); }
};

const Store& store() {
  static Store s;
  return s;
}

const char* const kTyped[] = {"printer", "scroll", "ing", "e"};

// Every keystroke of `word`, through `key` (the text typed so far).
template <typename Key>
void typeWord(const std::string& word, Key key) {
  for (std::size_t n = 1; n <= word.size(); ++n) key(word.substr(0, n));
}

void BM_TopicFilterKeystroke(benchmark::State& state) {
  const Store& s = store();
  const std::string word = kTyped[state.range(0)];
  int matches = 0;
  for (auto _ : state) {
    typeWord(word, [&matches](const std::string& text) {
      matches = mirvo::navigation::topicsMatch(text.c_str(), 0);
      benchmark::DoNotOptimize(matches);
    });
  }
  const auto keys = static_cast<double>(word.size());
  const double filter = fastest(3, [&word] {
    typeWord(word, [](const std::string& text) {
      benchmark::DoNotOptimize(mirvo::navigation::topicsMatch(text.c_str(), 0));
    });
  });
  const double grep = fastest(3, [&word, &s] {
    typeWord(word, [&s](const std::string& text) {
      const std::string command = "grep -i -F -c -- '" + text + "' " + s.plainPath + " > /dev/null";
      (void)std::system(command.c_str());
    });
  });
  state.SetLabel(word);
  state.counters["topics"] = mirvo::navigation::topicsCount();
  state.counters["matches"] = matches;
  state.counters["us_per_key"] = filter * 1e6 / keys;
  state.counters["grep_us_per_key"] = grep * 1e6 / keys;
  state.counters["x_grep"] = grep > 0 ? filter / grep : 0;
}
BENCHMARK(BM_TopicFilterKeystroke)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
