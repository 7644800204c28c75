// Seeded synthetic text for the benchmarks: a small linear congruential
// generator that draws words from a vocabulary the benchmark gives, so every
// run builds the same text. Each benchmark keeps its own seed and words (a
// change to either changes what it measures, and its figures would no longer
// compare with earlier runs'). Nothing here allocates but the strings it
// returns.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace mirvo::bench {

class SyntheticText {
 public:
  SyntheticText(std::uint32_t seed, std::span<const char* const> words)
      : state_(seed), words_(words) {}

  // A number from 0 to bound - 1 (bound > 0).
  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

  // `count` words, each as likely as any other, one blank between them.
  std::string phrase(int count) {
    std::string text;
    for (int w = 0; w < count; ++w) {
      if (w > 0) text += ' ';
      text += words_[next(static_cast<std::uint32_t>(words_.size()))];
    }
    return text;
  }

  // Words until the line holds at least `shortest` plus up to `spread`
  // characters, the vocabulary's first words the likeliest (as in prose),
  // one blank after each and a comma after one in nine.
  std::string line(std::size_t shortest, std::uint32_t spread) {
    std::string text;
    while (text.size() < shortest + next(spread)) {
      const std::uint32_t choice = next(static_cast<std::uint32_t>(words_.size()));
      text += words_[choice * next(100) / 100];
      text += next(9) == 0 ? ", " : " ";
    }
    return text;
  }

 private:
  std::uint32_t state_;
  std::span<const char* const> words_;
};

// Makes the first letter upper case (a text that starts with a lower-case
// letter, as every word of a vocabulary here does).
inline void capitalise(std::string& text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
}

}  // namespace mirvo::bench
