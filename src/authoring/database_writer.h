// The database writer: a Database into the bytes of a database file. It codes
// the texts (runs, escapes, up to 255 words), compresses the page records when
// asked, sets the sizing terms so that the memory the viewer reserves covers
// the header tables and the largest page, and refuses, with a message saying
// what to change, anything the format cannot hold; what it holds but the
// viewer cuts is a warning. The same database and
// options always give the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "authoring/database_model.h"
#include "authoring/diagnostics.h"

namespace mirvo::authoring {

struct WriterOptions {
  std::optional<bool> compress;  // unset: as the database says
  std::size_t maxWords = kMaxWords;
  std::string sourceName;  // named in messages
  // Warn about what the viewer cuts (long lines, names, titles, a tenth
  // picture, spans past their line); off where the parser has already said
  // so with the place in the source.
  bool warnViewerLimits = true;
};

// What the writer measured, for the command line's report and the tests.
struct WriterReport {
  std::uint32_t memoryNeeded = 0;  // the sizing rule's result
  std::uint16_t sizeTermA = 0;     // header tables
  std::uint16_t sizeTermB = 0;     // the largest page and the kernel's records
  std::size_t wordCount = 0;
  std::size_t fileSize = 0;
  int largestPage = -1;
};

// Room the writer keeps beside the largest page where the 65500-byte limit
// allows: the viewer builds its generated pages (the file list of 32
// entries, the history of 20, the about page) in the same memory, and a
// little more covers what the viewer allocates around them. A page that
// leaves less is written with a warning; only what the kernel itself needs
// (the header tables, the page record, its name, the expander's smallest
// buffer) must fit.
inline constexpr std::uint32_t kPathReserve = 256;
inline constexpr std::uint32_t kMinimumPageReserve = 8192;

[[nodiscard]] bool writeDatabase(const Database& database, const WriterOptions& options,
                                 std::string& bytes, Diagnostics& diagnostics,
                                 WriterReport* report = nullptr);

}  // namespace mirvo::authoring
