// The source parser's inside, shared by its three files: source_parser.cpp
// (reading lines, text and spans, resolving names), source_directives.cpp
// (the directive handlers) and markdown_source.cpp (Markdown files into
// pages). Nothing outside the parser includes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/code_page.h"
#include "authoring/database_model.h"
#include "authoring/diagnostics.h"
#include "authoring/source_parser.h"

namespace mirvo::authoring::parser {

inline constexpr int kTabWidth = 8;

inline std::string toUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

inline bool isBlank(char32_t c) {
  return c == U' ' || c == U'\t';
}

inline std::u32string_view trim(std::u32string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A target or key waiting for every page name to be known.
struct Reference {
  Location where;
  std::string name;  // UTF-8, as written
  std::function<void(std::int16_t)> apply;
  bool isKey = false;  // a redirect key, which needs no page of its number
};

// A button or menu entry whose value is formatted once its target is known.
struct PendingEntry {
  std::size_t setting = 0;
  std::int16_t key = 0;
  std::uint8_t hotLetter = 0;
  std::uint8_t hotPosition = 0;
  std::string label;  // code page 437, without the "&"
  std::int16_t command = 0;
};

struct PageState {
  std::vector<bool> kept;  // per line: written with "@|", never trimmed
  bool explicitFlags = false;
  std::uint32_t namedFlags = 0;
  bool hasRun = false;
  Location where;
  // Out-of-line spans, checked against the line lengths at the end.
  struct Placed {
    Location where;
    bool link = false;
    std::size_t index = 0;
  };
  std::vector<Placed> placed;
};

class Parser;
class MarkdownConverter;

// What the Markdown files of a run leave for the end: the pages their
// headings made (for the index), the anchors links name, and the links that
// wait for a file read later.
struct MarkdownState {
  struct Anchor {
    std::string file;  // normalised path
    std::string slug;  // "" for the file's first page
    std::int16_t page = 0;
  };
  struct PendingLink {
    Location where;
    std::string file, slug;
    std::size_t page = 0, link = 0;
  };
  std::vector<Anchor> anchors;
  std::vector<PendingLink> links;
  std::vector<std::int16_t> headingPages;  // for the index
  std::vector<std::string> files;          // every Markdown file of the run
  bool firstIsMarkdown = false;
  bool any = false;
};

struct Directive {
  std::string_view keyword;
  bool needsPage;
  void (Parser::*handle)(std::u32string_view args, int column);
  std::string_view usage;
};

class Parser {
 public:
  Parser(Diagnostics& diagnostics, const ParseOptions& options)
      : diag_(diagnostics), options_(options) {}

  void parseFile(const std::string& path, const Location* includedFrom, int depth);
  Database finish();
  // Files named on the command line that are Markdown, so that links between
  // them resolve whatever their order.
  void expectMarkdown(const std::string& path) { markdown_.files.push_back(path); }

  // Directive handlers.
  void doTitle(std::u32string_view args, int column);
  void doSet(std::u32string_view args, int column);
  // A database setting the friendly directives write: its value converted,
  // checked strictly by its name, then stored.
  void addCheckedSetting(const char* name, std::u32string_view value, int column);
  void doShortName(std::u32string_view args, int column);
  void doColors(std::u32string_view args, int column);
  void doWindow(std::u32string_view args, int column);
  void doCopyright(std::u32string_view args, int column);
  void doCredit(std::u32string_view args, int column);
  void doButton(std::u32string_view args, int column);
  void doMenu(std::u32string_view args, int column);
  void doItem(std::u32string_view args, int column);
  void doRedirect(std::u32string_view args, int column);
  void doCompress(std::u32string_view args, int column);
  void doInclude(std::u32string_view args, int column);
  void doPage(std::u32string_view args, int column);
  void doAs(std::u32string_view args, int column);
  void doNote(std::u32string_view args, int column);
  void doUntitled(std::u32string_view args, int column);
  void doTitlePage(std::u32string_view args, int column);
  void doColumns(std::u32string_view args, int column);
  void doCommand(std::u32string_view args, int column);
  void doFlags(std::u32string_view args, int column);
  void doFill(std::u32string_view args, int column);
  void doRun(std::u32string_view args, int column);
  void doPageSet(std::u32string_view args, int column);
  void doPicture(std::u32string_view args, int column);
  // "LINE COLUMN LENGTH" (from 1) into the span; false after an error.
  bool takeSpanPlace(std::u32string_view& args, int& column, Span& span);
  void doLink(std::u32string_view args, int column);
  void doHighlight(std::u32string_view args, int column);

 private:
  friend class MarkdownConverter;
  // markdown_source.cpp: one Markdown file into pages, and the index and
  // the links between files at the end.
  void parseMarkdown(const std::string& path, const std::string& text);
  void finishMarkdown();
  // A new empty page at the end, with its state; returns its number.
  std::size_t addPage(const Location& where);

  Location at(int column) const { return {file_, line_, column}; }
  void error(int column, std::string message) { diag_.error(at(column), std::move(message)); }
  void warning(int column, std::string message) { diag_.warning(at(column), std::move(message)); }

  void handleLine(std::u32string_view line);
  void handleDirective(std::u32string_view line);
  void handleText(std::u32string_view content, int firstColumn, bool kept);
  void endPage();

  // Converts to code page 437; reports the first character that has no form.
  std::optional<std::string> toCp437(std::u32string_view text, int column);
  // A quoted "..." string (with "" for a quote) or the bare rest, trimmed.
  // `rest` is moved past what was taken; `column` follows it.
  std::optional<std::u32string> takeString(std::u32string_view& rest, int& column,
                                           std::u32string_view stopAt = {});
  void skipBlanks(std::u32string_view& rest, int& column);
  std::u32string takeWord(std::u32string_view& rest, int& column);
  void addReference(int column, std::u32string_view name, std::function<void(std::int16_t)> apply);
  void addSetting(std::vector<Setting>& list, std::string name, std::string value, int column);
  bool parseLabel(std::u32string_view text, int column, std::string& label, std::uint8_t& hotLetter,
                  std::uint8_t& hotPosition);
  void addEntry(std::string name, std::u32string_view args, int column, bool isButton);
  // A menu title's or button's hot letter that the viewer's own menu bar uses.
  void warnHotLetterClash(std::uint8_t hotLetter, int column, bool isButton);
  std::optional<int> takeNumber(std::u32string_view& rest, int& column, std::string_view what);

  Diagnostics& diag_;
  const ParseOptions& options_;
  Database db_;
  std::string file_;
  std::string firstFile_;
  int line_ = 0;
  std::vector<std::string> includeStack_;
  Page* page_ = nullptr;
  std::vector<PageState> pageStates_;
  std::vector<Reference> references_;
  std::vector<Location> redirectWhere_;  // where each redirect was written
  long suggested_ = 0;                   // names compared for "did you mean"
  std::vector<PendingEntry> entries_;
  int buttons_ = 0;
  int menuEntries_ = 0;
  bool menuStarted_ = false;
  int credits_ = 0;
  bool titleSeen_ = false;
  bool compressSeen_ = false;
  MarkdownState markdown_;
};

}  // namespace mirvo::authoring::parser
