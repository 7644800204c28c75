// The database as the authoring tools see it: what the source describes and
// what a database file holds, with every text already in code page 437 and
// every link resolved to a page number. The parser fills it from sources,
// the reader from a file; the writer, the decompiler and the dump consume it.
//
// Texts are byte strings in code page 437, never coded: the writer applies the
// line coding, the reader removes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/format.h"

namespace mirvo::authoring {

// A link (with a target) or a highlight (target unused) on one page line.
struct Span {
  std::uint16_t line = 0;   // 0-based line of the page
  std::uint8_t column = 0;  // 0-based column in the decoded line
  std::uint8_t length = 0;  // characters covered
  std::uint8_t kind = 0;    // 0 .. 7: the span's colour
  std::int16_t target = 0;  // page number, special page or command code
  bool operator==(const Span&) const = default;
};

struct Setting {
  std::string name;
  std::string value;
  // False for an entry of a file that has no "=": the viewer never finds it.
  bool hasEquals = true;
  bool operator==(const Setting&) const = default;
};

// One picture of a page: the stored header and its run-length coded rows.
struct Picture {
  char placement[2] = {'T', 'L'};
  std::uint16_t row = 0;
  std::uint16_t column = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t planes = 1;
  std::uint16_t bytesPerRow = 0;
  std::uint16_t reserved = 0;
  std::vector<std::uint8_t> rows;
  bool operator==(const Picture&) const = default;
};

struct Page {
  bool hasName = false;
  std::string name;
  std::uint32_t flags = 0;
  std::uint16_t infoWord = 0;
  std::vector<std::string> lines;
  std::vector<Span> links;
  std::vector<Span> highlights;
  std::vector<Setting> settings;
  std::vector<Picture> pictures;
  bool operator==(const Page&) const = default;
};

struct Redirect {
  std::int16_t key = 0;
  std::int16_t target = 0;
  bool operator==(const Redirect&) const = default;
};

struct Database {
  bool hasTitle = false;
  std::string title;
  std::vector<Setting> settings;
  std::vector<Redirect> redirects;
  std::vector<Page> pages;
  bool compressed = true;
  // Filled by the reader: the stored word table (informational).
  std::vector<std::string> words;
  bool operator==(const Database&) const = default;
};

// The format's own constants, under the names the tools use.
inline constexpr std::uint32_t kFlagColumns = kernel::format::kPageFlagColumns;
inline constexpr std::uint32_t kFlagTitlePage = kernel::format::kPageFlagTitle;
inline constexpr std::uint32_t kFlagPicture = kernel::format::kPageFlagPicture;
inline constexpr std::uint32_t kFlagCommand = kernel::format::kPageFlagCommand;
inline constexpr std::uint32_t kFlagUntitled = kernel::format::kPageFlagNoNoteTitle;
inline constexpr std::uint32_t kFlagNote = kernel::format::kPageFlagNote;
inline constexpr std::size_t kMaxLineLength = kernel::format::kMaxLineChars;
inline constexpr std::size_t kMaxNameLength = kernel::format::kMaxNameChars;
inline constexpr std::size_t kMaxTitleLength = kernel::format::kMaxTitleChars;
inline constexpr std::size_t kMaxPictures = kernel::format::kMaxPictures;
inline constexpr std::size_t kMaxWords = kernel::format::kMaxWords;
inline constexpr std::uint32_t kMaxArenaSize = kernel::format::kSizeLimit;
// Page numbers are signed 16-bit.
inline constexpr std::size_t kMaxPages = 32767;
// A span's line shares a word with its kind, so spans lie on the first 8192
// lines of a page; the lines after them hold text only.
inline constexpr std::size_t kMaxSpanLines = 0x10000 >> kernel::format::kSpanKindBits;

}  // namespace mirvo::authoring
