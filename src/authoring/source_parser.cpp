// The parser works line by line. A line that starts with "@" and a letter is a
// directive, dispatched through one table of keyword, scope and handler; "@#"
// starts a comment and "@|" a text line that is kept verbatim; any other line
// is page text, whose "{...}" spans become links and highlights. Page names are
// resolved after the last file, so a link may point forward.
#include "authoring/source_parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "authoring/code_page.h"
#include "authoring/names.h"
#include "authoring/picture.h"
#include "authoring/setting_values.h"

namespace mirvo::authoring {

std::optional<std::string> readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

namespace {

constexpr int kTabWidth = 8;

std::string toUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

bool isBlank(char32_t c) {
  return c == U' ' || c == U'\t';
}

std::u32string_view trim(std::u32string_view s) {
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

  // Directive handlers.
  void doTitle(std::u32string_view args, int column);
  void doSet(std::u32string_view args, int column);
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
  void doLink(std::u32string_view args, int column);
  void doHighlight(std::u32string_view args, int column);

 private:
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
  std::vector<PendingEntry> entries_;
  int buttons_ = 0;
  int menuEntries_ = 0;
  bool menuStarted_ = false;
  int credits_ = 0;
  bool titleSeen_ = false;
  bool compressSeen_ = false;
};

constexpr std::array kDirectives{
    Directive{"title", false, &Parser::doTitle, "@title TEXT"},
    Directive{"set", false, &Parser::doSet, "@set NAME = VALUE"},
    Directive{"shortname", false, &Parser::doShortName, "@shortname TEXT"},
    Directive{"colors", false, &Parser::doColors, "@colors 1f,1e,... (up to 25 hex values)"},
    Directive{"colours", false, &Parser::doColors, "@colours 1f,1e,... (up to 25 hex values)"},
    Directive{"window", false, &Parser::doWindow, "@window TOP,LEFT,ROWS,COLUMNS"},
    Directive{"copyright", false, &Parser::doCopyright, "@copyright TEXT"},
    Directive{"credit", false, &Parser::doCredit, "@credit TEXT"},
    Directive{"button", false, &Parser::doButton, "@button \"LABEL\" [key KEY] -> TARGET"},
    Directive{"menu", false, &Parser::doMenu, "@menu \"TITLE\""},
    Directive{"item", false, &Parser::doItem, "@item \"LABEL\" [key KEY] -> TARGET, or @item -"},
    Directive{"redirect", false, &Parser::doRedirect, "@redirect KEY -> TARGET"},
    Directive{"compress", false, &Parser::doCompress, "@compress yes|no"},
    Directive{"include", false, &Parser::doInclude, "@include FILE"},
    Directive{"page", false, &Parser::doPage, "@page NAME"},
    Directive{"as", true, &Parser::doAs, "@as home|index|help|title-color|... "},
    Directive{"note", true, &Parser::doNote, "@note"},
    Directive{"untitled", true, &Parser::doUntitled, "@untitled"},
    Directive{"titlepage", true, &Parser::doTitlePage, "@titlepage"},
    Directive{"columns", true, &Parser::doColumns, "@columns"},
    Directive{"command", true, &Parser::doCommand, "@command"},
    Directive{"flags", true, &Parser::doFlags, "@flags NUMBER"},
    Directive{"fill", true, &Parser::doFill, "@fill CHARACTER"},
    Directive{"run", true, &Parser::doRun, "@run MODE COMMAND (MODE one of A C N P Q)"},
    Directive{"pageset", true, &Parser::doPageSet, "@pageset NAME = VALUE"},
    Directive{"picture", true, &Parser::doPicture,
              "@picture FILE.png [at CC|at ROW,COLUMN] [planes 4]"},
    Directive{"link", true, &Parser::doLink, "@link LINE COLUMN LENGTH -> TARGET [^KIND]"},
    Directive{"highlight", true, &Parser::doHighlight, "@highlight LINE COLUMN LENGTH [^KIND]"},
};

void Parser::parseFile(const std::string& path, const Location* includedFrom, int depth) {
  if (std::find(includeStack_.begin(), includeStack_.end(), path) != includeStack_.end()) {
    diag_.error(includedFrom ? *includedFrom : Location{path, 0, 0},
                "'" + path +
                    "' includes itself (through the chain of @include); remove one of "
                    "the @include lines");
    return;
  }
  if (depth > options_.maxIncludeDepth) {
    diag_.error(*includedFrom, "includes nest deeper than " +
                                   std::to_string(options_.maxIncludeDepth) +
                                   " files; flatten the chain of @include");
    return;
  }
  std::optional<std::string> text = options_.readFile(path);
  if (!text) {
    diag_.error(includedFrom ? *includedFrom : Location{path, 0, 0},
                "cannot read '" + path + "'; check the file name and that it is readable");
    return;
  }
  if (text->find('\0') != std::string::npos) {
    diag_.error(includedFrom ? *includedFrom : Location{path, 0, 0},
                "'" + path +
                    "' is not a source text (it holds NUL bytes); give a UTF-8 text "
                    "file, or use --decompile to get the source of a database");
    return;
  }
  std::string savedFile = file_;
  int savedLine = line_;
  includeStack_.push_back(path);
  file_ = path;
  if (firstFile_.empty()) firstFile_ = path;
  std::string_view rest = *text;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  line_ = 0;
  while (!rest.empty()) {
    ++line_;
    std::size_t end = rest.find('\n');
    std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::size_t bad = 0;
    std::optional<std::u32string> decoded = decodeUtf8(raw, &bad);
    if (!decoded) {
      std::optional<std::u32string> before = decodeUtf8(raw.substr(0, bad));
      error(before ? static_cast<int>(before->size()) + 1 : 0,
            "this line is not valid UTF-8; save the file as UTF-8");
      continue;
    }
    handleLine(*decoded);
  }
  includeStack_.pop_back();
  file_ = savedFile;
  line_ = savedLine;
}

void Parser::handleLine(std::u32string_view line) {
  if (line.size() >= 2 && line[0] == U'@' && line[1] == U'#') return;
  if (line.size() >= 2 && line[0] == U'@' && line[1] == U'|') {
    handleText(line.substr(2), 3, true);
    return;
  }
  if (!line.empty() && line[0] == U'@') {
    handleDirective(line);
    return;
  }
  handleText(line, 1, false);
}

void Parser::handleDirective(std::u32string_view line) {
  std::size_t end = 1;
  while (end < line.size() &&
         (std::isalnum(static_cast<int>(line[end] < 128 ? line[end] : 0)) || line[end] == U'-'))
    ++end;
  std::string keyword = toUtf8(line.substr(1, end - 1));
  if (keyword.empty()) {
    error(1,
          "a line that starts with '@' must hold a directive; write '@|' in front to keep it as "
          "text, or '@#' to make it a comment");
    return;
  }
  for (char& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Directive& d : kDirectives) {
    if (d.keyword != keyword) continue;
    if (d.needsPage && page_ == nullptr) {
      error(1, "@" + keyword + " belongs to a page; put it after an @page line");
      return;
    }
    if (end < line.size() && !isBlank(line[end])) {
      error(static_cast<int>(end) + 1,
            "put a blank after @" + keyword + " (usage: " + std::string(d.usage) + ")");
      return;
    }
    (this->*d.handle)(line.substr(end), static_cast<int>(end) + 1);
    return;
  }
  std::string best;
  int bestDistance = 3;
  for (const Directive& d : kDirectives) {
    int distance = editDistance(keyword, d.keyword);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = d.keyword;
    }
  }
  std::string message = "unknown directive '@" + keyword + "'";
  if (!best.empty())
    message += "; did you mean '@" + best + "'?";
  else
    message += "; write '@|' in front of the line to keep it as text";
  error(2, message);
}

std::optional<std::string> Parser::toCp437(std::u32string_view text, int column) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::optional<std::uint8_t> byte = cp437FromUnicode(text[i]);
    if (!byte) {
      error(column + static_cast<int>(i),
            "the character " + describeCharacter(text[i]) +
                " has no form in code page 437; replace it with one that has (for example a "
                "plain ASCII character)");
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
  }
  return out;
}

void Parser::skipBlanks(std::u32string_view& rest, int& column) {
  while (!rest.empty() && isBlank(rest.front())) {
    rest.remove_prefix(1);
    ++column;
  }
}

std::u32string Parser::takeWord(std::u32string_view& rest, int& column) {
  skipBlanks(rest, column);
  std::size_t n = 0;
  while (n < rest.size() && !isBlank(rest[n])) ++n;
  std::u32string word(rest.substr(0, n));
  rest.remove_prefix(n);
  column += static_cast<int>(n);
  return word;
}

std::optional<std::u32string> Parser::takeString(std::u32string_view& rest, int& column,
                                                 std::u32string_view stopAt) {
  skipBlanks(rest, column);
  if (!rest.empty() && rest.front() == U'"') {
    int start = column;
    std::u32string out;
    std::size_t i = 1;
    for (;; ++i) {
      if (i >= rest.size()) {
        error(start,
              "this quoted text has no closing '\"'; add one (write \"\" for a quote "
              "inside it)");
        return std::nullopt;
      }
      if (rest[i] == U'"') {
        if (i + 1 < rest.size() && rest[i + 1] == U'"') {
          out += U'"';
          ++i;
          continue;
        }
        break;
      }
      out += rest[i];
    }
    rest.remove_prefix(i + 1);
    column += static_cast<int>(i + 1);
    return out;
  }
  std::size_t n = stopAt.empty() ? rest.size() : rest.find(stopAt);
  if (n == std::u32string_view::npos) n = rest.size();
  std::u32string out(trim(rest.substr(0, n)));
  rest.remove_prefix(n);
  column += static_cast<int>(n);
  return out;
}

std::optional<int> Parser::takeNumber(std::u32string_view& rest, int& column,
                                      std::string_view what) {
  skipBlanks(rest, column);
  int start = column;
  std::string word = toUtf8(takeWord(rest, column));
  int value = 0;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || ec != std::errc() || ptr != word.data() + word.size()) {
    error(start, "expected " + std::string(what) + " (a number) here, found '" + word + "'");
    return std::nullopt;
  }
  return value;
}

void Parser::addReference(int column, std::u32string_view name,
                          std::function<void(std::int16_t)> apply) {
  references_.push_back({at(column), toUtf8(name), std::move(apply)});
}

void Parser::addSetting(std::vector<Setting>& list, std::string name, std::string value,
                        int column) {
  for (const Setting& s : list) {
    if (s.name.size() == name.size() &&
        std::equal(s.name.begin(), s.name.end(), name.begin(),
                   [](char a, char b) { return (a | 0x20) == (b | 0x20); })) {
      warning(column, "the setting '" + name + "' is given twice; the viewer uses the first one");
      break;
    }
  }
  list.push_back({std::move(name), std::move(value)});
}

// ---------------------------------------------------------------------------
// Text lines and their spans.

void Parser::handleText(std::u32string_view content, int firstColumn, bool kept) {
  if (page_ == nullptr) {
    if (trim(content).empty()) return;
    error(firstColumn, "text before the first page; start a page with '@page NAME' above it");
    return;
  }
  std::u32string text;  // decoded characters
  struct Raw {
    std::size_t start, length;
    bool link;
    std::uint8_t kind;
    std::u32string target;
    int column, targetColumn;
  };
  std::vector<Raw> spans;
  std::vector<int> sourceColumn;  // source column of each decoded character
  auto put = [&](char32_t c, int column) {
    if (c == U'\t') {
      do {
        text += U' ';
        sourceColumn.push_back(column);
      } while (text.size() % kTabWidth != 0);
      return;
    }
    text += c;
    sourceColumn.push_back(column);
  };
  bool ok = true;
  for (std::size_t i = 0; i < content.size(); ++i) {
    int column = firstColumn + static_cast<int>(i);
    char32_t c = content[i];
    if (c == U'}' && i + 1 < content.size() && content[i + 1] == U'}') {
      put(U'}', column);
      ++i;
      continue;
    }
    if (c != U'{') {
      put(c, column);
      continue;
    }
    if (i + 1 < content.size() && content[i + 1] == U'{') {
      put(U'{', column);
      ++i;
      continue;
    }
    // A span: collect its body up to the single closing brace.
    std::u32string body;
    std::vector<int> bodyColumns;
    std::size_t j = i + 1;
    bool closed = false;
    for (; j < content.size(); ++j) {
      char32_t d = content[j];
      if ((d == U'{' || d == U'}') && j + 1 < content.size() && content[j + 1] == d) {
        body += d;
        bodyColumns.push_back(firstColumn + static_cast<int>(j));
        ++j;
        continue;
      }
      if (d == U'}') {
        closed = true;
        break;
      }
      if (d == U'{') {
        error(firstColumn + static_cast<int>(j),
              "a span cannot hold another span; close the first with '}' or write '{{' for a "
              "literal brace");
        ok = false;
        break;
      }
      body += d;
      bodyColumns.push_back(firstColumn + static_cast<int>(j));
    }
    if (!ok) break;
    if (!closed) {
      error(column,
            "this '{' opens a span that is never closed; close it with '}' or write "
            "'{{' for a literal brace");
      ok = false;
      break;
    }
    Raw raw{};
    raw.column = column;
    raw.link = true;
    std::u32string_view b = body;
    // A trailing " ^K" gives the span's kind (colour).
    if (b.size() >= 3 && b[b.size() - 2] == U'^' && isBlank(b[b.size() - 3]) && b.back() >= U'0' &&
        b.back() <= U'9') {
      if (b.back() > U'7') {
        error(bodyColumns[b.size() - 1],
              "a span's kind is 0 to 7; write ^0 .. ^7 (^0 is the default)");
        ok = false;
        break;
      }
      raw.kind = static_cast<std::uint8_t>(b.back() - U'0');
      b = b.substr(0, b.size() - 3);
      while (!b.empty() && isBlank(b.back())) b.remove_suffix(1);
    }
    std::size_t textOffset = 0;
    std::size_t arrow = b.rfind(U" -> ");
    std::u32string_view spanText = b;
    if (arrow != std::u32string_view::npos) {
      spanText = b.substr(0, arrow);
      std::size_t t = arrow + 4;
      while (t < b.size() && isBlank(b[t])) ++t;
      raw.target = std::u32string(trim(b.substr(t)));
      raw.targetColumn = t < bodyColumns.size() ? bodyColumns[t] : column;
      if (raw.target.empty()) {
        error(bodyColumns[arrow + 1],
              "'->' must be followed by a target (a page name, @home, "
              "!back, #12 ...)");
        ok = false;
        break;
      }
    } else if (b.size() >= 2 && b.front() == U'*' && b.back() == U'*') {
      raw.link = false;
      spanText = b.substr(1, b.size() - 2);
      textOffset = 1;
    } else {
      raw.target = std::u32string(b);
      raw.targetColumn = column + 1;
    }
    if (spanText.empty()) {
      error(column,
            "this span has no text; write the text it covers, as in {Contents} or "
            "{*important*}");
      ok = false;
      break;
    }
    raw.start = text.size();
    for (std::size_t k = 0; k < spanText.size(); ++k) put(spanText[k], bodyColumns[k + textOffset]);
    raw.length = text.size() - raw.start;
    spans.push_back(std::move(raw));
    i = j;
  }
  if (!ok) return;
  if (text.size() > kMaxLineLength) {
    int column = sourceColumn[kMaxLineLength];
    error(column, "this line is " + std::to_string(text.size()) +
                      " characters long; a line holds "
                      "at most 132, so break it before column " +
                      std::to_string(column));
    return;
  }
  std::optional<std::string> bytes;
  {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
      std::optional<std::uint8_t> byte = cp437FromUnicode(text[k]);
      if (!byte) {
        error(sourceColumn[k], "the character " + describeCharacter(text[k]) +
                                   " has no form in code page 437; replace it with one that has");
        return;
      }
      out += static_cast<char>(*byte);
    }
    bytes = std::move(out);
  }
  std::size_t lineNumber = page_->lines.size();
  if (lineNumber >= 65535) {
    error(firstColumn, "a page holds at most 65535 lines; split it into several pages");
    return;
  }
  page_->lines.push_back(std::move(*bytes));
  pageStates_.back().kept.push_back(kept);
  std::size_t pageIndex = db_.pages.size() - 1;
  for (Raw& raw : spans) {
    Span span;
    span.line = static_cast<std::uint16_t>(lineNumber);
    span.column = static_cast<std::uint8_t>(raw.start);
    span.length = static_cast<std::uint8_t>(raw.length);
    span.kind = raw.kind;
    if (!raw.link) {
      page_->highlights.push_back(span);
      continue;
    }
    std::size_t linkIndex = page_->links.size();
    page_->links.push_back(span);
    addReference(raw.targetColumn, raw.target, [this, pageIndex, linkIndex](std::int16_t t) {
      db_.pages[pageIndex].links[linkIndex].target = t;
    });
  }
}

void Parser::endPage() {
  if (page_ == nullptr) return;
  PageState& state = pageStates_.back();
  while (!page_->lines.empty() && page_->lines.back().empty() && !state.kept.back()) {
    page_->lines.pop_back();
    state.kept.pop_back();
  }
  if (!state.explicitFlags) {
    page_->flags |= state.namedFlags;
    if (!page_->pictures.empty()) page_->flags |= kFlagPicture;
  } else {
    page_->flags |= state.namedFlags;
  }
  if (state.hasRun && !(page_->flags & kFlagCommand))
    diag_.warning(state.where,
                  "this page has @run commands but is not a command page; add "
                  "@command so that following a link to it runs them");
  for (const PageState::Placed& placed : state.placed) {
    const Span& span = placed.link ? page_->links[placed.index] : page_->highlights[placed.index];
    if (span.line >= page_->lines.size()) {
      diag_.error(placed.where, "line " + std::to_string(span.line + 1) +
                                    " does not exist: the "
                                    "page has " +
                                    std::to_string(page_->lines.size()) + " lines");
    } else if (span.column + span.length > page_->lines[span.line].size()) {
      diag_.error(placed.where,
                  "the span reaches past the end of line " + std::to_string(span.line + 1) + " (" +
                      std::to_string(page_->lines[span.line].size()) + " characters); shorten it");
    }
  }
  page_ = nullptr;
}

// ---------------------------------------------------------------------------
// Database directives.

void Parser::doTitle(std::u32string_view args, int column) {
  skipBlanks(args, column);
  int start = column + (!args.empty() && args.front() == U'"' ? 1 : 0);
  auto text = takeString(args, column);
  if (!text) return;
  if (text->empty()) return error(column, "@title needs the database's title after it");
  if (titleSeen_) warning(1, "the title is given twice; the last @title counts");
  auto bytes = toCp437(*text, start);
  if (!bytes) return;
  if (bytes->size() > kMaxTitleLength)
    return error(start, "the title is " + std::to_string(bytes->size()) +
                            " characters long; a title holds at most 40, so shorten it");
  titleSeen_ = true;
  db_.hasTitle = true;
  db_.title = *bytes;
}

// "NAME = VALUE" into a setting list, with the value checked by its name.
static bool splitSetting(std::u32string_view args, std::u32string& name, std::u32string_view& value,
                         int& valueColumn, int column) {
  std::size_t eq = args.find(U'=');
  if (eq == std::u32string_view::npos) return false;
  name = std::u32string(trim(args.substr(0, eq)));
  value = args.substr(eq + 1);
  valueColumn = column + static_cast<int>(eq) + 1;
  return !name.empty();
}

void Parser::doSet(std::u32string_view args, int column) {
  std::u32string name;
  std::u32string_view value;
  int valueColumn = 0;
  if (!splitSetting(args, name, value, valueColumn, column))
    return error(column, "write the setting as '@set NAME = VALUE'");
  auto text = takeString(value, valueColumn);
  if (!text) return;
  auto nameBytes = toCp437(name, column);
  auto valueBytes = toCp437(*text, valueColumn);
  if (!nameBytes || !valueBytes) return;
  // Any value can be stored; a doubtful one is only a warning.
  if (std::string problem = checkDatabaseSetting(*nameBytes, *valueBytes); !problem.empty())
    warning(valueColumn, problem);
  addSetting(db_.settings, *nameBytes, *valueBytes, column);
}

void Parser::doShortName(std::u32string_view args, int column) {
  auto text = takeString(args, column);
  if (!text) return;
  auto bytes = toCp437(*text, column);
  if (!bytes) return;
  if (std::string problem = checkDatabaseSetting("ShortName", *bytes); !problem.empty())
    return error(column, problem);
  addSetting(db_.settings, "ShortName", *bytes, column);
}

void Parser::doColors(std::u32string_view args, int column) {
  auto bytes = toCp437(trim(args), column);
  if (!bytes) return;
  if (std::string problem = checkDatabaseSetting("Colors", *bytes); !problem.empty())
    return error(column, problem);
  addSetting(db_.settings, "Colors", *bytes, column);
}

void Parser::doWindow(std::u32string_view args, int column) {
  auto bytes = toCp437(trim(args), column);
  if (!bytes) return;
  if (std::string problem = checkDatabaseSetting("Window", *bytes); !problem.empty())
    return error(column, problem);
  addSetting(db_.settings, "Window", *bytes, column);
}

void Parser::doCopyright(std::u32string_view args, int column) {
  auto text = takeString(args, column);
  if (!text) return;
  auto bytes = toCp437(*text, column);
  if (!bytes) return;
  if (std::string problem = checkDatabaseSetting("(c)", *bytes); !problem.empty())
    return error(column, problem);
  addSetting(db_.settings, "(c)", *bytes, column);
}

void Parser::doCredit(std::u32string_view args, int column) {
  auto text = takeString(args, column);
  if (!text) return;
  auto bytes = toCp437(*text, column);
  if (!bytes) return;
  if (credits_ >= 9)
    return error(1, "the about page shows at most 9 credit lines; remove this @credit");
  addSetting(db_.settings, std::string("_c") + static_cast<char>('A' + credits_++), *bytes, column);
}

bool Parser::parseLabel(std::u32string_view text, int column, std::string& label,
                        std::uint8_t& hotLetter, std::uint8_t& hotPosition) {
  std::u32string plain;
  hotLetter = 0;
  hotPosition = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'&') {
      plain += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == U'&') {
      plain += U'&';
      ++i;
      continue;
    }
    if (hotLetter != 0 || i + 1 >= text.size()) {
      error(column,
            "a label has at most one '&', before its hot letter; write '&&' for a "
            "literal '&'");
      return false;
    }
    char32_t c = text[i + 1];
    if (c >= U'a' && c <= U'z') c -= 0x20;
    if (c > 0x7F) {
      error(column, "the hot letter after '&' must be an ASCII letter, digit or sign");
      return false;
    }
    hotLetter = static_cast<std::uint8_t>(c);
    hotPosition = static_cast<std::uint8_t>(plain.size());
  }
  auto bytes = toCp437(plain, column);
  if (!bytes) return false;
  label = *bytes;
  return true;
}

void Parser::addEntry(std::string name, std::u32string_view args, int column, bool isButton) {
  int labelColumn = column;
  std::u32string_view t = trim(args);
  bool wasQuoted = !t.empty() && t.front() == U'"';
  auto text = takeString(args, column, U" -> ");
  if (!text) return;
  // A bare label may end in "key KEY".
  std::u32string labelText = *text;
  std::int16_t key = 0;
  auto takeKey = [&](std::u32string_view keyText, int keyColumn) {
    std::string k = toUtf8(keyText);
    auto code = keyCode(k);
    if (!code) {
      error(keyColumn, "unknown key '" + k +
                           "'; write a key such as F1, Shift+F4, Ctrl+F9, "
                           "Alt+X, Esc, a single character, or #CODE");
      return false;
    }
    key = *code;
    return true;
  };
  skipBlanks(args, column);
  if (args.substr(0, 4) == U"key ") {
    args.remove_prefix(4);
    column += 4;
    int keyColumn = column;
    std::u32string k = takeWord(args, column);
    if (!takeKey(k, keyColumn + 1)) return;
  } else {
    std::size_t k = labelText.rfind(U" key ");
    if (!wasQuoted && k != std::u32string::npos) {
      if (!takeKey(trim(std::u32string_view(labelText).substr(k + 5)), labelColumn)) return;
      labelText = std::u32string(trim(std::u32string_view(labelText).substr(0, k)));
    }
  }
  skipBlanks(args, column);
  if (args.substr(0, 2) != U"->") {
    error(column, "expected '-> TARGET' here (usage: " +
                      std::string(isButton ? "@button \"LABEL\" [key KEY] -> TARGET"
                                           : "@item \"LABEL\" [key KEY] -> TARGET") +
                      ")");
    return;
  }
  args.remove_prefix(2);
  column += 2;
  skipBlanks(args, column);
  std::u32string target(trim(args));
  if (target.empty()) return error(column, "'->' must be followed by a target");
  PendingEntry entry;
  if (!parseLabel(labelText, labelColumn, entry.label, entry.hotLetter, entry.hotPosition)) return;
  if (entry.label.empty()) return error(labelColumn, "the label is empty; give it a text");
  if (!entry.label.empty() && entry.label[0] == '-' && !isButton)
    return error(labelColumn,
                 "a label that starts with '-' is a separator; write '@item -' for "
                 "a separator or start the label with another character");
  entry.key = key;
  entry.setting = db_.settings.size();
  addSetting(db_.settings, std::move(name), std::string(), labelColumn);
  std::size_t index = entries_.size();
  entries_.push_back(entry);
  addReference(column, target, [this, index](std::int16_t t) { entries_[index].command = t; });
}

void Parser::doButton(std::u32string_view args, int column) {
  if (buttons_ >= 20) return error(1, "the button bar holds at most 20 buttons; remove this one");
  addEntry(std::string("_b") + static_cast<char>('A' + buttons_++), args, column, true);
}

void Parser::doMenu(std::u32string_view args, int column) {
  if (menuStarted_)
    return error(1, "a database has one menu of its own; put every @item under the first @menu");
  auto text = takeString(args, column);
  if (!text) return;
  PendingEntry entry;
  if (!parseLabel(*text, column, entry.label, entry.hotLetter, entry.hotPosition)) return;
  if (entry.label.empty()) return error(column, "@menu needs the menu's title after it");
  menuStarted_ = true;
  entry.setting = db_.settings.size();
  addSetting(db_.settings, "_mA", std::string(), column);
  entries_.push_back(entry);
  menuEntries_ = 1;
}

void Parser::doItem(std::u32string_view args, int column) {
  if (!menuStarted_) return error(1, "@item must follow an @menu line that names the menu");
  if (menuEntries_ >= 20)
    return error(1, "the database menu holds its title and at most 19 items; remove this one");
  std::string name = std::string("_m") + static_cast<char>('A' + menuEntries_++);
  if (trim(args) == U"-") {
    PendingEntry entry;
    entry.label = "-";
    entry.setting = db_.settings.size();
    addSetting(db_.settings, name, std::string(), column);
    entries_.push_back(entry);
    return;
  }
  addEntry(name, args, column, false);
}

void Parser::doRedirect(std::u32string_view args, int column) {
  std::size_t arrow = args.find(U"->");
  if (arrow == std::u32string_view::npos)
    return error(column,
                 "write the redirect as '@redirect KEY -> TARGET', as in '@redirect "
                 "@home -> Contents'");
  std::u32string key(trim(args.substr(0, arrow)));
  std::u32string target(trim(args.substr(arrow + 2)));
  if (key.empty() || target.empty())
    return error(column, "write the redirect as '@redirect KEY -> TARGET'");
  std::size_t index = db_.redirects.size();
  db_.redirects.push_back({});
  redirectWhere_.push_back(at(column + 1));
  addReference(column + 1, key, [this, index](std::int16_t k) { db_.redirects[index].key = k; });
  references_.back().isKey = true;
  addReference(column + static_cast<int>(arrow) + 3, target,
               [this, index](std::int16_t t) { db_.redirects[index].target = t; });
}

void Parser::doCompress(std::u32string_view args, int column) {
  std::string word = toUtf8(trim(args));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word == "yes" || word == "on")
    db_.compressed = true;
  else if (word == "no" || word == "off")
    db_.compressed = false;
  else
    return error(column + 1, "write '@compress yes' or '@compress no'");
  if (compressSeen_) warning(1, "@compress is given twice; the last one counts");
  compressSeen_ = true;
}

void Parser::doInclude(std::u32string_view args, int column) {
  skipBlanks(args, column);
  int start = column;
  auto text = takeString(args, column);
  if (!text) return;
  if (text->empty()) return error(column, "@include needs the name of the file to include");
  std::filesystem::path path(toUtf8(*text));
  if (path.is_relative()) path = std::filesystem::path(file_).parent_path() / path;
  Location from = at(start);
  parseFile(path.lexically_normal().string(), &from, static_cast<int>(includeStack_.size()));
}

// ---------------------------------------------------------------------------
// Page directives.

void Parser::doPage(std::u32string_view args, int column) {
  endPage();
  std::u32string_view t = trim(args);
  bool wasQuoted = !t.empty() && t.front() == U'"';
  skipBlanks(args, column);
  int start = column + (wasQuoted ? 1 : 0);
  auto text = takeString(args, column);
  if (!text) return;
  Page page;
  if (!text->empty() || wasQuoted) {
    auto bytes = toCp437(*text, start);
    if (bytes && bytes->size() > kMaxNameLength)
      error(start, "the page name is " + std::to_string(bytes->size()) +
                       " characters long; a name holds at most 62, so shorten it");
    if (bytes) {
      page.hasName = true;
      page.name = *bytes;
    }
  }
  if (db_.pages.size() >= 32767) return error(1, "a database holds at most 32767 pages");
  db_.pages.push_back(std::move(page));
  page_ = &db_.pages.back();
  PageState state;
  state.where = at(1);
  pageStates_.push_back(std::move(state));
}

void Parser::doAs(std::u32string_view args, int column) {
  std::int16_t self = static_cast<std::int16_t>(db_.pages.size() - 1);
  bool any = false;
  while (true) {
    skipBlanks(args, column);
    if (args.empty()) break;
    int start = column;
    std::string word = toUtf8(takeWord(args, column));
    if (!word.empty() && word.back() == ',') word.pop_back();
    if (!word.empty() && word[0] == '@') word.erase(0, 1);
    auto number = specialPageNumber(word);
    if (!number) {
      error(start, "'" + word +
                       "' is not a special page; write one of index, home, title-mono, "
                       "title-color, help, not-found, cannot-show");
      continue;
    }
    db_.redirects.push_back({*number, self});
    redirectWhere_.push_back(at(start));
    any = true;
  }
  if (!any) error(column, "@as needs the special page this page stands for, as in '@as home'");
}

void Parser::doNote(std::u32string_view, int) {
  pageStates_.back().namedFlags |= kFlagNote;
}
void Parser::doUntitled(std::u32string_view, int) {
  pageStates_.back().namedFlags |= kFlagUntitled;
}
void Parser::doTitlePage(std::u32string_view, int) {
  pageStates_.back().namedFlags |= kFlagTitlePage;
}
void Parser::doColumns(std::u32string_view, int) {
  pageStates_.back().namedFlags |= kFlagColumns;
}
void Parser::doCommand(std::u32string_view, int) {
  pageStates_.back().namedFlags |= kFlagCommand;
}

void Parser::doFlags(std::u32string_view args, int column) {
  std::string word = toUtf8(trim(args));
  unsigned long value = 0;
  bool ok = !word.empty();
  if (ok) {
    const char* begin = word.data();
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
      begin += 2;
      base = 16;
    }
    auto [ptr, ec] = std::from_chars(begin, word.data() + word.size(), value, base);
    ok = ec == std::errc() && ptr == word.data() + word.size() && value <= 0xFFFFFFFFul;
  }
  if (!ok) return error(column + 1, "write the page flags as a number, as in '@flags 0x84'");
  page_->flags = static_cast<std::uint32_t>(value);
  pageStates_.back().explicitFlags = true;
}

void Parser::doFill(std::u32string_view args, int column) {
  std::u32string_view c = trim(args);
  if (c.size() != 1)
    return error(column + 1,
                 "@fill takes one character, the one that fills the page, as in "
                 "'@fill ░'");
  auto bytes = toCp437(c, column + 1);
  if (!bytes) return;
  addSetting(page_->settings, "Fill", *bytes, column);
}

void Parser::doRun(std::u32string_view args, int column) {
  skipBlanks(args, column);
  int modeColumn = column;
  std::string mode = toUtf8(takeWord(args, column));
  if (mode.size() != 1 || std::string_view("ACNPQacnpq").find(mode[0]) == std::string::npos)
    return error(modeColumn,
                 "the run mode is one letter: A (at a row), C (clear first), N "
                 "(normal), P (pause after) or Q (quiet)");
  std::string value(1, static_cast<char>(std::toupper(static_cast<unsigned char>(mode[0]))));
  if (value == "A") {
    int rowColumn = column + 1;
    auto row = takeNumber(args, column, "the screen row");
    if (!row) return;
    if (*row < 0 || *row > 255) return error(rowColumn, "the row is 0 to 255");
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", *row);
    value += hex;
  }
  skipBlanks(args, column);
  if (args.empty()) return error(column, "@run needs the command line after its mode");
  auto command = toCp437(args, column);
  if (!command) return;
  value += *command;
  if (value.size() > 131)
    return error(column,
                 "the command is too long: a command entry holds at most 131 "
                 "characters, so shorten it");
  int count = 0;
  for (const Setting& s : page_->settings)
    if (s.name.size() == 3 && s.name[0] == '_' && (s.name[1] | 0x20) == 'r') ++count;
  if (count >= 26) return error(1, "a command page holds at most 26 commands (A to Z)");
  addSetting(page_->settings, std::string("_r") + static_cast<char>('A' + count), value, column);
  pageStates_.back().hasRun = true;
}

void Parser::doPageSet(std::u32string_view args, int column) {
  std::u32string name;
  std::u32string_view value;
  int valueColumn = 0;
  if (!splitSetting(args, name, value, valueColumn, column))
    return error(column, "write the setting as '@pageset NAME = VALUE'");
  auto text = takeString(value, valueColumn);
  if (!text) return;
  auto nameBytes = toCp437(name, column);
  auto valueBytes = toCp437(*text, valueColumn);
  if (!nameBytes || !valueBytes) return;
  if (valueBytes->size() > 131)
    return error(valueColumn,
                 "the value is too long: a page setting holds at most 131 "
                 "characters");
  addSetting(page_->settings, *nameBytes, *valueBytes, column);
}

void Parser::doPicture(std::u32string_view args, int column) {
  int fileColumn = column;
  auto file = takeString(args, column, U" at ");
  if (!file) return;
  std::u32string rest(trim(args));
  std::u32string name = *file;
  // A bare file name may carry the options after it.
  std::u32string options = rest;
  if (options.empty()) {
    std::size_t space = name.find(U' ');
    if (space != std::u32string::npos) {
      options = name.substr(space + 1);
      name = name.substr(0, space);
    }
  }
  if (name.empty()) return error(fileColumn, "@picture needs the name of a PNG file");
  if (page_->pictures.size() >= kMaxPictures)
    return error(1, "a page holds at most 9 pictures; move this one to another page");
  Picture picture;
  picture.placement[0] = 'C';
  picture.placement[1] = 'C';
  int planes = 0;
  std::u32string_view opts = options;
  int optColumn = column;
  while (true) {
    skipBlanks(opts, optColumn);
    if (opts.empty()) break;
    int wordColumn = optColumn;
    std::string word = toUtf8(takeWord(opts, optColumn));
    if (word == "at") {
      int placeColumn = optColumn + 1;
      std::string place = toUtf8(takeWord(opts, optColumn));
      for (char& c : place) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      std::size_t comma = place.find(',');
      if (comma != std::string::npos) {
        int row = 0, col = 0;
        auto r = std::from_chars(place.data(), place.data() + comma, row);
        auto c = std::from_chars(place.data() + comma + 1, place.data() + place.size(), col);
        if (r.ec != std::errc() || c.ec != std::errc() || r.ptr != place.data() + comma ||
            c.ptr != place.data() + place.size() || row < 0 || col < 0 || row > 255 || col > 255)
          return error(placeColumn,
                       "write the position as ROW,COLUMN in text cells, as in "
                       "'at 3,10'");
        picture.placement[0] = 'N';
        picture.placement[1] = 'N';
        picture.row = static_cast<std::uint16_t>(row);
        picture.column = static_cast<std::uint16_t>(col);
      } else if (place.size() == 2 && std::string_view("TCB").find(place[0]) != std::string::npos &&
                 std::string_view("LCRT").find(place[1]) != std::string::npos) {
        if (place == "TR") place = "TT";  // the viewer's code for top right
        if (place[1] == 'T' && place[0] != 'T')
          return error(placeColumn, "unknown placement '" + place +
                                        "'; use TL TC TR CL CC CR "
                                        "BL BC BR or ROW,COLUMN");
        picture.placement[0] = place[0];
        picture.placement[1] = place[1];
      } else {
        return error(placeColumn, "unknown placement '" + place +
                                      "'; use TL TC TR CL CC CR BL "
                                      "BC BR or ROW,COLUMN");
      }
    } else if (word == "planes") {
      int planeColumn = optColumn + 1;
      std::string n = toUtf8(takeWord(opts, optColumn));
      if (n != "1" && n != "4") return error(planeColumn, "a picture has 1 or 4 planes");
      planes = n[0] - '0';
    } else {
      return error(wordColumn, "unknown picture option '" + word +
                                   "'; write 'at PLACEMENT' or "
                                   "'planes 4'");
    }
  }
  std::filesystem::path path(toUtf8(name));
  if (path.is_relative()) path = std::filesystem::path(file_).parent_path() / path;
  std::string pathText = path.lexically_normal().string();
  std::optional<std::string> png = options_.readFile(pathText);
  if (!png)
    return error(fileColumn, "cannot read the picture '" + pathText + "'; check the file name");
  std::string problem;
  if (!pictureFromPng(*png, planes, picture, problem))
    return error(fileColumn, "the picture '" + pathText + "' " + problem);
  page_->pictures.push_back(std::move(picture));
}

void Parser::doLink(std::u32string_view args, int column) {
  int start = column;
  auto line = takeNumber(args, column, "the line (from 1)");
  if (!line) return;
  auto col = takeNumber(args, column, "the column (from 1)");
  if (!col) return;
  auto length = takeNumber(args, column, "the length");
  if (!length) return;
  if (*line < 1 || *line > 65535 || *col < 1 || *col > 255 || *length < 0 || *length > 255)
    return error(start,
                 "line, column and length are out of range (line from 1, column 1 to "
                 "255, length 0 to 255)");
  skipBlanks(args, column);
  if (args.substr(0, 2) != U"->") return error(column, "expected '-> TARGET' here");
  args.remove_prefix(2);
  column += 2;
  std::u32string_view target = trim(args);
  Span span;
  if (target.size() >= 3 && target[target.size() - 2] == U'^' &&
      isBlank(target[target.size() - 3]) && target.back() >= U'0' && target.back() <= U'7') {
    span.kind = static_cast<std::uint8_t>(target.back() - U'0');
    target = trim(target.substr(0, target.size() - 3));
  }
  if (target.empty()) return error(column, "'->' must be followed by a target");
  span.line = static_cast<std::uint16_t>(*line - 1);
  span.column = static_cast<std::uint8_t>(*col - 1);
  span.length = static_cast<std::uint8_t>(*length);
  std::size_t pageIndex = db_.pages.size() - 1;
  std::size_t linkIndex = page_->links.size();
  page_->links.push_back(span);
  pageStates_.back().placed.push_back({at(start), true, linkIndex});
  addReference(column + 1, target, [this, pageIndex, linkIndex](std::int16_t t) {
    db_.pages[pageIndex].links[linkIndex].target = t;
  });
}

void Parser::doHighlight(std::u32string_view args, int column) {
  int start = column;
  auto line = takeNumber(args, column, "the line (from 1)");
  if (!line) return;
  auto col = takeNumber(args, column, "the column (from 1)");
  if (!col) return;
  auto length = takeNumber(args, column, "the length");
  if (!length) return;
  if (*line < 1 || *line > 65535 || *col < 1 || *col > 255 || *length < 0 || *length > 255)
    return error(start,
                 "line, column and length are out of range (line from 1, column 1 to "
                 "255, length 0 to 255)");
  Span span;
  std::u32string_view rest = trim(args);
  if (!rest.empty()) {
    if (rest.size() != 2 || rest[0] != U'^' || rest[1] < U'0' || rest[1] > U'7')
      return error(column + 1, "after the length only a kind ^0 .. ^7 may follow");
    span.kind = static_cast<std::uint8_t>(rest[1] - U'0');
  }
  span.line = static_cast<std::uint16_t>(*line - 1);
  span.column = static_cast<std::uint8_t>(*col - 1);
  span.length = static_cast<std::uint8_t>(*length);
  pageStates_.back().placed.push_back({at(start), false, page_->highlights.size()});
  page_->highlights.push_back(span);
}

// ---------------------------------------------------------------------------

Database Parser::finish() {
  endPage();
  // Page names, for resolving targets: exact first, then ignoring case.
  std::map<std::string, std::vector<std::int16_t>> exact;
  std::map<std::string, std::vector<std::int16_t>> folded;
  auto fold = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (std::size_t i = 0; i < db_.pages.size(); ++i) {
    if (!db_.pages[i].hasName) continue;
    std::string name = cp437ToUtf8(db_.pages[i].name);
    exact[name].push_back(static_cast<std::int16_t>(i));
    folded[fold(name)].push_back(static_cast<std::int16_t>(i));
  }
  std::vector<std::pair<const Reference*, std::int16_t>> numbered;  // "#N" targets
  for (Reference& ref : references_) {
    if (!ref.name.empty() && (ref.name[0] == '@' || ref.name[0] == '!' || ref.name[0] == '#')) {
      if (auto number = symbolicTarget(ref.name)) {
        ref.apply(*number);
        if (ref.name[0] == '#' && !ref.isKey && *number >= 0 &&
            static_cast<std::size_t>(*number) >= db_.pages.size())
          numbered.push_back({&ref, *number});
        continue;
      }
      std::string hint;
      if (ref.name[0] == '@')
        hint =
            "special pages are @index @home @title-mono @title-color "
            "@help @not-found @cannot-show";
      else if (ref.name[0] == '!')
        hint =
            "commands are !exit !exit-keep-screen !back !previous "
            "!next !lookup !files !history !print !find !search "
            "!find-again !about !colors !paste-file !copy";
      else
        hint = "write a page number from -32768 to 32767, as in #12";
      diag_.error(ref.where, "unknown target '" + ref.name + "'; " + hint);
      continue;
    }
    auto found = exact.find(ref.name);
    const std::vector<std::int16_t>* pages = found != exact.end() ? &found->second : nullptr;
    if (pages == nullptr) {
      auto f = folded.find(fold(ref.name));
      if (f != folded.end()) pages = &f->second;
    }
    if (pages == nullptr) {
      std::string best;
      int bestDistance = 4;
      for (const auto& [name, numbers] : exact) {
        int d = editDistance(name, ref.name);
        if (d < bestDistance) {
          bestDistance = d;
          best = name;
        }
      }
      std::string message = "no page is named '" + ref.name + "'";
      message += best.empty() ? "; add '@page " + ref.name + "' or correct the name"
                              : "; did you mean '" + best + "'?";
      diag_.error(ref.where, message);
      continue;
    }
    if (pages->size() > 1) {
      diag_.error(ref.where, "several pages are named '" + ref.name +
                                 "'; give them different "
                                 "names or write the page number, as in #" +
                                 std::to_string((*pages)[0]));
      continue;
    }
    ref.apply((*pages)[0]);
  }
  for (const auto& [ref, number] : numbered) {
    bool redirected = false;
    for (const Redirect& r : db_.redirects) redirected = redirected || r.key == number;
    if (!redirected)
      diag_.warning(ref->where, "there is no page " + ref->name + ": the pages are numbered 0 to " +
                                    std::to_string(db_.pages.size() - 1) +
                                    "; add a page or a '@redirect " + ref->name + " -> PAGE'");
  }
  for (std::size_t i = 0; i < db_.redirects.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (db_.redirects[j].key == db_.redirects[i].key && i < redirectWhere_.size()) {
        diag_.warning(redirectWhere_[i], symbolicName(db_.redirects[i].key) +
                                             " is redirected twice; the viewer uses the first, "
                                             "at line " +
                                             std::to_string(redirectWhere_[j].line) + " of " +
                                             redirectWhere_[j].file);
        break;
      }
  for (const PendingEntry& entry : entries_)
    db_.settings[entry.setting].value =
        entry.label == "-" && entry.command == 0 && entry.key == 0
            ? formatEntryValue(0, 0, 0, 0, "-")
            : formatEntryValue(entry.command, entry.key, entry.hotLetter, entry.hotPosition,
                               entry.label);
  for (Page& page : db_.pages) {
    std::stable_sort(page.links.begin(), page.links.end(),
                     [](const Span& a, const Span& b) { return a.line < b.line; });
    std::stable_sort(page.highlights.begin(), page.highlights.end(),
                     [](const Span& a, const Span& b) { return a.line < b.line; });
  }
  if (db_.pages.empty() && !diag_.hasErrors())
    diag_.error({firstFile_, 0, 0},
                "the source has no pages; add at least one '@page NAME' with text");
  bool home = false;
  for (const Redirect& r : db_.redirects) home = home || r.key == -8;
  if (!home && !db_.pages.empty())
    diag_.warning({firstFile_, 0, 0},
                  "no page is the home page, so the viewer cannot open the "
                  "database; add '@as home' to the first page");
  if (!db_.hasTitle && !db_.pages.empty())
    diag_.warning({firstFile_, 0, 0},
                  "the database has no title; add '@title TEXT' so that lists "
                  "and messages can name it");
  return std::move(db_);
}

}  // namespace

Database parseSources(const std::vector<std::string>& paths, Diagnostics& diagnostics,
                      const ParseOptions& options) {
  Parser parser(diagnostics, options);
  for (const std::string& path : paths)
    parser.parseFile(std::filesystem::path(path).lexically_normal().string(), nullptr, 0);
  return parser.finish();
}

}  // namespace mirvo::authoring
