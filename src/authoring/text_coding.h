// The token coding of stored lines and page names: runs of one byte, escapes
// for the code bytes, and word tokens into the database's word table (plain,
// "and a space", capitalised, capitalised "and a space"). The writer chooses
// the words that save the most bytes; the reader decodes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::authoring {

// Chooses at most `maxWords` words from the texts, those that save the most,
// in a fixed order for the same texts. For a compressed database a word's
// saving is counted in the bits its letters (and the blank after it) would
// take against the bits of its token, so short frequent words count too;
// otherwise in bytes, for words of three letters or more.
[[nodiscard]] std::vector<std::string> chooseWords(const std::vector<std::string_view>& texts,
                                                   std::size_t maxWords, bool compressed = false);

class LineCoder {
 public:
  explicit LineCoder(const std::vector<std::string>& words);
  // The stored form of a decoded line, with its terminating 0 byte.
  void encode(std::string_view line, std::string& out) const;

 private:
  std::map<std::string, std::uint8_t, std::less<>> numbers_;
};

// Decodes the stored line that starts at `stored` (up to its 0 byte or the end
// of the data); sets `consumed` to the bytes taken, the 0 byte included.
// Word numbers of 0 or above the table give nothing.
[[nodiscard]] std::string decodeLine(std::string_view stored, const std::vector<std::string>& words,
                                     std::size_t* consumed = nullptr);

// decodeLine for line after line over one word table (which must outlive
// it): each word is laid out in a slot of its own, so a word token copies
// one block of fixed size.
class LineDecoder {
 public:
  explicit LineDecoder(const std::vector<std::string>& words);
  [[nodiscard]] std::string decode(std::string_view stored, std::size_t* consumed = nullptr);

 private:
  static constexpr std::size_t kSlot = 32;  // a word of up to this many bytes fits its slot
  const std::vector<std::string>& words_;
  std::vector<char> slots_;  // kSlot bytes a word: its bytes, then zeros
  std::string buffer_;       // the line being decoded; keeps its room
};

}  // namespace mirvo::authoring
