// The source parser: turns one or more source files (UTF-8 text, see
// docs/source-format.md; or Markdown, see markdown_source.cpp) into a Database with every text in
// code page 437 and every link resolved. It reports every problem it finds into Diagnostics with
// its place and a mend, and goes on, so one run shows them all.
//
// File access goes through `readFile`, so includes and pictures can be served
// from memory (tests, the fuzz target) as well as from disk.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "authoring/database_model.h"
#include "authoring/diagnostics.h"

namespace mirvo::authoring {

using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

// Reads a host file whole; empty when it cannot be read.
[[nodiscard]] std::optional<std::string> readHostFile(const std::string& path);

struct ParseOptions {
  FileReader readFile = readHostFile;
  int maxIncludeDepth = 16;
  // Write the nearest forms (transliterate.h) for typographic characters
  // that code page 437 lacks, instead of reporting them.
  bool transliterate = false;
  // Read every file given as Markdown (CommonMark with tables); otherwise
  // files named *.md or *.markdown are Markdown, given or included.
  bool markdown = false;
  // The width Markdown text is laid out in (wrapped paragraphs, tables).
  int markdownWidth = 76;
};

// Whether the file is read as Markdown by its name.
[[nodiscard]] bool isMarkdownName(const std::string& path);

// The message for a character without a form in code page 437: what it is,
// and the mend (with the form --transliterate would write, where it has one).
[[nodiscard]] std::string noFormMessage(char32_t c);

// Parses the given files in order, as if each included the next. Returns the
// database; `diagnostics.hasErrors()` tells whether it may be written.
[[nodiscard]] Database parseSources(const std::vector<std::string>& paths, Diagnostics& diagnostics,
                                    const ParseOptions& options = {});

}  // namespace mirvo::authoring
