// A small writer of database files for the kernel's tests, fuzz seeds and
// benchmark: plain or compressed (a Huffman code laid out as the reader's
// code tree), with every size and count taken from what it writes unless a
// test overrides it to make a file that lies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mirvo::testing {

struct FixtureSpan {
  std::uint8_t column = 0;
  std::uint8_t length = 0;
  std::uint16_t line = 0;
  std::uint8_t kind = 0;
  std::int16_t target = 0;
};

struct FixturePicture {
  std::string placement = "CC";
  std::uint16_t row = 0, column = 0, width = 8, height = 1, planes = 1, rowBytes = 1;
  std::string rows;
};

struct FixturePage {
  std::vector<std::string> lines;  // coded lines, without their 0 byte
  std::string name;                // coded
  std::vector<FixtureSpan> links;
  std::vector<FixtureSpan> highlights;
  std::vector<std::string> settings;  // "name=value"
  std::vector<FixturePicture> pictures;
  std::uint32_t flags = 0;
  std::uint16_t infoWord = 0;
  std::optional<std::uint16_t> lineCount;  // overrides the count of `lines`
  std::string extra;                       // raw sub-chunks written before "PZ"
  bool withInfo = true;
  bool withText = true;
};

struct FixtureDatabase {
  std::string title = "Fixture";
  std::vector<std::string> words;
  std::vector<std::pair<std::int16_t, std::int16_t>> redirects;
  std::vector<std::string> settings;
  std::vector<FixturePage> pages;
  bool compressed = false;
  std::optional<std::string> codeSample;  // bytes the code is built for (default: the records)
  std::optional<std::uint16_t> sizeTermA, sizeTermB;  // override the computed terms
  std::optional<std::uint16_t> pageCount;             // overrides "FI"'s page count
  std::string extraHeader;                            // raw chunks written before "FZ"
};

// The bytes of a sub-chunk or header chunk: tag, length word, data.
std::string chunk(const char tag[3], const std::string& data);
std::string word(std::uint16_t value);
std::string longWord(std::uint32_t value);

// The plain page record ("PA" .. "PZ").
std::string plainRecord(const FixturePage& page);
std::string writeDatabase(const FixtureDatabase& database);

// A compressed record of `plain` with a code tree over `frequencies`' bytes.
struct HuffmanCode {
  std::string tree;  // the "FC" data after its count word
  std::vector<std::string> codes = std::vector<std::string>(256);  // "0101" per byte
};
HuffmanCode huffmanCode(const std::string& sample);
std::string compressRecord(const std::string& plain, const HuffmanCode& code);

}  // namespace mirvo::testing
