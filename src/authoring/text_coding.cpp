#include "authoring/text_coding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "kernel/format.h"

namespace mirvo::authoring {

namespace fmt = kernel::format;

namespace {

bool isWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool needsEscape(unsigned char c) {
  return (c >= fmt::kTokenRun && c <= fmt::kTokenCapitalWordSpace) || c == fmt::kTokenEscape;
}

// Runs of this many cost-units or more are stored as a run token (3 bytes).
constexpr std::size_t kRunTokenSize = 3;
constexpr std::size_t kWordTokenSize = 2;
// About what the code byte of a word token costs once compressed.
constexpr double kTokenCodeBits = 2.0;

// Calls `visit(word, followedBySpace)` for every word of the line.
template <class Visit>
void forEachWord(std::string_view line, Visit visit) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (!isWordByte(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && isWordByte(static_cast<unsigned char>(line[end]))) ++end;
    visit(line.substr(i, end - i), end < line.size() && line[end] == ' ');
    i = end;
  }
}

// The table form of a word: a capital first letter is stored in lower case,
// because the capitalised tokens restore it.
std::string tableForm(std::string_view word) {
  std::string key(word);
  if (key[0] >= 'A' && key[0] <= 'Z') key[0] = static_cast<char>(key[0] + fmt::kCapitalShift);
  return key;
}

}  // namespace

std::vector<std::string> chooseWords(const std::vector<std::string_view>& texts,
                                     std::size_t maxWords, bool compressed) {
  struct Count {
    std::size_t uses = 0;
    std::size_t withSpace = 0;
  };
  std::unordered_map<std::string, Count> counts;
  std::array<std::uint64_t, 256> bytes{};
  std::uint64_t allBytes = 0;
  std::uint64_t allUses = 0;
  for (std::string_view text : texts) {
    for (char c : text) ++bytes[static_cast<unsigned char>(c)];
    allBytes += text.size();
    forEachWord(text, [&](std::string_view word, bool space) {
      Count& c = counts[tableForm(word)];
      ++c.uses;
      ++allUses;
      if (space) ++c.withSpace;
    });
  }
  // What the stored text costs once compressed, in bits: a byte about what
  // its frequency says; a word token its code byte (one of four, nearly
  // always the same) and its number (about what the word's share of all
  // word uses says).
  auto bitsOf = [&](unsigned char c) {
    return bytes[c] == 0 ? 8.0 : std::log2(static_cast<double>(allBytes) / bytes[c]);
  };
  struct Candidate {
    double gain;
    std::string word;
  };
  std::vector<Candidate> candidates;
  for (auto& [word, c] : counts) {
    if (!compressed) {
      // Each use saves the word less the token; a following space is saved
      // too; the table holds the word and its NUL.
      if (word.size() <= kWordTokenSize) continue;
      const long saved = static_cast<long>(c.uses * (word.size() - kWordTokenSize) + c.withSpace) -
                         static_cast<long>(word.size() + 1);
      if (saved > 0) candidates.push_back({static_cast<double>(saved), word});
      continue;
    }
    // A one-letter word is coded only where a blank follows (LineCoder).
    const std::size_t coded = word.size() == 1 ? c.withSpace : c.uses;
    if (coded == 0) continue;
    double letters = 0;
    for (char ch : word) letters += bitsOf(static_cast<unsigned char>(ch));
    const double literal =
        static_cast<double>(coded) * letters + static_cast<double>(c.withSpace) * bitsOf(' ');
    const double token =
        static_cast<double>(coded) *
        (kTokenCodeBits + std::log2(static_cast<double>(allUses) / static_cast<double>(coded)));
    // The table holds the word and its NUL; the viewer, four bytes a word.
    const double table = 8.0 * static_cast<double>(word.size() + 1 + fmt::kBytesPerWord);
    const double gain = literal - token - table;
    if (gain > 0) candidates.push_back({gain, word});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.gain != b.gain ? a.gain > b.gain : a.word < b.word;
  });
  if (candidates.size() > maxWords) candidates.resize(maxWords);
  std::vector<std::string> words;
  for (Candidate& c : candidates) words.push_back(std::move(c.word));
  return words;
}

LineCoder::LineCoder(const std::vector<std::string>& words) {
  for (std::size_t i = 0; i < words.size() && i < fmt::kMaxWords; ++i)
    numbers_.emplace(words[i], static_cast<std::uint8_t>(i + 1));
}

void LineCoder::encode(std::string_view line, std::string& out) const {
  std::size_t i = 0;
  while (i < line.size()) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (isWordByte(c) && (i == 0 || !isWordByte(static_cast<unsigned char>(line[i - 1])))) {
      std::size_t end = i;
      while (end < line.size() && isWordByte(static_cast<unsigned char>(line[end]))) ++end;
      std::string_view word = line.substr(i, end - i);
      std::uint8_t token = 0, number = 0;
      if (auto it = numbers_.find(word); it != numbers_.end()) {
        token = fmt::kTokenWord;
        number = it->second;
      } else if (c >= 'A' && c <= 'Z') {
        if (auto lower = numbers_.find(tableForm(word)); lower != numbers_.end()) {
          token = fmt::kTokenCapitalWord;
          number = lower->second;
        }
      }
      const bool space = end < line.size() && line[end] == ' ';
      // A token is two bytes: a lone letter without its blank is cheaper as is.
      if (token != 0 && word.size() + (space ? 1 : 0) >= kWordTokenSize) {
        out += static_cast<char>(token + (space ? 1 : 0));
        out += static_cast<char>(number);
        i = end + (space ? 1 : 0);
        continue;
      }
    }
    std::size_t run = 1;
    while (i + run < line.size() && line[i + run] == line[i] && run < 255) ++run;
    std::size_t plainCost = run * (needsEscape(c) ? 2 : 1);
    if (plainCost > kRunTokenSize) {
      out += static_cast<char>(fmt::kTokenRun);
      out += static_cast<char>(run);
      out += static_cast<char>(c);
      i += run;
      continue;
    }
    if (needsEscape(c)) out += static_cast<char>(fmt::kTokenEscape);
    out += static_cast<char>(c);
    ++i;
  }
  out += static_cast<char>(fmt::kTokenEnd);
}

std::string decodeLine(std::string_view stored, const std::vector<std::string>& words,
                       std::size_t* consumed) {
  return LineDecoder(words).decode(stored, consumed);
}

LineDecoder::LineDecoder(const std::vector<std::string>& words)
    : words_(words), slots_(words.size() * kSlot, '\0') {
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (words[k].size() <= kSlot) std::copy(words[k].begin(), words[k].end(), &slots_[k * kSlot]);
  }
}

std::string LineDecoder::decode(std::string_view stored, std::size_t* consumed) {
  // Written through a pointer into a buffer that keeps its room from line
  // to line; the line itself then takes one allocation of its own size.
  std::size_t n = 0;
  const auto room = [&](std::size_t more) {
    if (n + more > buffer_.size()) buffer_.resize(std::max(2 * buffer_.size(), n + more + 256));
    return buffer_.data() + n;
  };
  std::size_t i = 0;
  auto exists = [&](std::size_t k) { return k != 0 && k <= words_.size(); };
  while (i < stored.size()) {
    unsigned char c = static_cast<unsigned char>(stored[i++]);
    if (c == fmt::kTokenEnd) break;
    if (c == fmt::kTokenRun) {
      if (i + 2 > stored.size()) {
        i = stored.size();
        break;
      }
      const std::size_t run = static_cast<unsigned char>(stored[i]);
      std::memset(room(run), stored[i + 1], run);
      n += run;
      i += 2;
    } else if (c >= fmt::kTokenWord && c <= fmt::kTokenCapitalWordSpace) {
      if (i >= stored.size()) break;
      const std::size_t k = static_cast<unsigned char>(stored[i++]);
      // A word that does not exist gives nothing, its space too, as in the
      // viewer's decoder.
      if (!exists(k)) continue;
      const std::string& w = words_[k - 1];
      char* at = room(std::max(w.size(), kSlot) + 1);
      if (!w.empty()) {
        if (w.size() <= kSlot) {
          std::memcpy(at, &slots_[(k - 1) * kSlot], kSlot);
        } else {
          std::memcpy(at, w.data(), w.size());
        }
        if (c >= fmt::kTokenCapitalWord)
          at[0] = static_cast<char>(static_cast<unsigned char>(at[0]) - fmt::kCapitalShift);
        n += w.size();
      }
      if (c == fmt::kTokenWordSpace || c == fmt::kTokenCapitalWordSpace) buffer_[n++] = ' ';
    } else if (c == fmt::kTokenEscape) {
      if (i >= stored.size()) break;
      *room(1) = stored[i++];
      ++n;
    } else {
      *room(1) = static_cast<char>(c);
      ++n;
    }
  }
  if (consumed) *consumed = i;
  return std::string(buffer_.data(), n);
}

}  // namespace mirvo::authoring
