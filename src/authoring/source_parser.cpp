// The parser works line by line. A line that starts with "@" and a letter is a
// directive, dispatched through one table of keyword, scope and handler; "@#"
// starts a comment and "@|" a text line that is kept verbatim; any other line
// is page text, whose "{...}" spans become links and highlights. Page names are
// resolved after the last file, so a link may point forward.
#include "authoring/source_parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "authoring/code_page.h"
#include "authoring/host_file.h"
#include "authoring/names.h"
#include "authoring/picture.h"
#include "authoring/setting_values.h"
#include "authoring/source_parser_internal.h"
#include "authoring/transliterate.h"

namespace mirvo::authoring {

// An empty file gives an empty string, while a failure gives no value at all, so a caller can tell
// the two apart. The text in problem is dropped here.
std::optional<std::string> readHostFile(const std::string& path) {
  std::string bytes, problem;
  if (!readRegularFile(path, {}, bytes, problem)) return std::nullopt;  // errno says why
  return bytes;
}

// Builds one of three endings from what transliteration() knows of the character: no entry, an
// empty entry (the character would be dropped) or a replacement, which is quoted in the message.
// The option is named only where it would help.
std::string noFormMessage(char32_t c) {
  std::string message =
      "the character " + describeCharacter(c) + " has no form in code page 437; replace it";
  std::optional<std::u32string_view> near = transliteration(c);
  if (!near) return message + " with one that has (for example a plain ASCII character)";
  if (near->empty())
    return message + " or remove it, or compile with --transliterate, which drops it";
  std::string form;
  for (char32_t x : *near) appendUtf8(form, x);
  return message + " with one that has, or compile with --transliterate, which writes '" + form +
         "' for it";
}

namespace parser {

// handleDirective searches this table from the top and compares with a keyword it has already
// lowercased, so every keyword here must be lowercase. The second field makes it refuse the
// directive while no page is open, so handlers marked true are entered from there with page_ set.
// The last field is the usage text shown in an error.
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

// Reads one file and feeds it to the current state. includedFrom is the place of the @include, or
// null for a file given by the caller, and decides where a problem with the file as a whole is
// reported. Each such problem drops this file only; the caller goes on.
void Parser::parseFile(const std::string& path, const Location* includedFrom, int depth) {
  // The stack holds just the files being read at this moment, so a file may be included twice one
  // after the other, and only a cycle is refused. Paths are compared as plain strings, so two
  // spellings of one file do not match.
  if (std::find(includeStack_.begin(), includeStack_.end(), path) != includeStack_.end()) {
    diag_.error(includedFrom ? *includedFrom : Location{path, 0, 0},
                "'" + path +
                    "' includes itself (through the chain of @include); remove one of "
                    "the @include lines");
    return;
  }
  // The dereference below needs a non-null includedFrom. parseSources passes null only with depth
  // 0, which stays within any limit of zero or more.
  if (depth > options_.maxIncludeDepth) {
    diag_.error(*includedFrom, "includes nest deeper than " +
                                   std::to_string(options_.maxIncludeDepth) +
                                   " files; flatten the chain of @include");
    return;
  }
  // Cleared first, so that a reader which fails without setting errno does not make unreadableNote
  // explain an older, unrelated failure.
  errno = 0;
  std::optional<std::string> text = options_.readFile(path);
  if (!text) {
    const std::string why = unreadableNote(path, errno);
    diag_.error(
        includedFrom ? *includedFrom : Location{path, 0, 0},
        "cannot read '" + path + "'" + why + "; check the file name and that it is readable");
    return;
  }
  if (text->find('\0') != std::string::npos) {
    diag_.error(includedFrom ? *includedFrom : Location{path, 0, 0},
                "'" + path +
                    "' is not a source text (it holds NUL bytes); give a UTF-8 text "
                    "file, or use --decompile to get the source of a database");
    return;
  }
  // Saved only after all the early returns above, which therefore need no restoring. Both exits
  // below must pop the stack and put file_ and line_ back, or later messages of the including file
  // would name the wrong place.
  std::string savedFile = file_;
  int savedLine = line_;
  includeStack_.push_back(path);
  file_ = path;
  // Kept for the whole run: finish() uses it as the place of messages that concern the database
  // and not a single line.
  if (firstFile_.empty()) firstFile_ = path;
  if (options_.markdown || isMarkdownName(path)) {
    if (db_.pages.empty() && firstFile_ == path && includedFrom == nullptr)
      markdown_.firstIsMarkdown = true;
    endPage();  // a source's page ends where a Markdown file starts
    parseMarkdown(path, *text);
    includeStack_.pop_back();
    file_ = savedFile;
    line_ = savedLine;
    return;
  }
  std::string_view rest = *text;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  line_ = 0;
  // A last line without a newline is still handled, and a final newline does not add an empty
  // line: "a\n" and "a" both give one line.
  while (!rest.empty()) {
    ++line_;
    std::size_t end = rest.find('\n');
    std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Drops the carriage return of a CRLF line end, which would otherwise end up in directive
    // arguments and page text.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::size_t bad = 0;
    std::optional<std::u32string> decoded = decodeUtf8(raw, &bad);
    if (!decoded) {
      // bad counts bytes but columns count characters, so the valid part in front is decoded to
      // count them. With a two-byte letter, an 'a' and then a bad byte, bad is 3, the prefix has 2
      // characters and the column is 3.
      std::optional<std::u32string> before = decodeUtf8(raw.substr(0, bad));
      error(before ? static_cast<int>(before->size()) + 1 : 0,
            "this line is not valid UTF-8; save the file as UTF-8");
      // Only this line is skipped, so one run can report the faults of several lines.
      continue;
    }
    handleLine(*decoded);
  }
  // A page still open at the end of the file is not closed here, so text at the top of the next
  // source file carries on that page.
  includeStack_.pop_back();
  file_ = savedFile;
  line_ = savedLine;
}

// The two-character forms must be tested before the plain '@', since handleDirective would find no
// keyword in them and report an error. Text after "@|" starts in column 3 and is marked as kept,
// which saves it from the trimming in endPage even when it is empty.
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
  // The keyword is the run of ASCII letters, digits and hyphens after '@'. Characters from 128 up
  // are passed to isalnum as 0, because it is defined only for values that fit an unsigned char.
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
    // Catches a keyword that runs straight into other characters. For "@title:x" the keyword ends
    // at index 6, so the error points at column 7, the colon. The handler gets the rest of the
    // line from the blank on, together with its column.
    if (end < line.size() && !isBlank(line[end])) {
      error(static_cast<int>(end) + 1,
            "put a blank after @" + keyword + " (usage: " + std::string(d.usage) + ")");
      return;
    }
    (this->*d.handle)(line.substr(end), static_cast<int>(end) + 1);
    return;
  }
  std::string best;
  // Starting at 3 with a strict comparison means that only keywords at distance 1 or 2 are
  // suggested, and the first in the table wins a tie. "@pag" leads to "@page"; a word unlike any
  // keyword gets the advice about '@|' instead.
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

// Converts text whose characters stand next to each other in the source from the given column on,
// so character i is reported at column + i. It goes on after a failure to report every character
// without a form, then returns no value.
std::optional<std::string> Parser::toCp437(std::u32string_view text, int column) {
  std::string out;
  out.reserve(text.size());
  bool ok = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::optional<std::uint8_t> byte = cp437FromUnicode(text[i])) {
      out += static_cast<char>(*byte);
      continue;
    }
    if (options_.transliterate) {
      if (std::optional<std::u32string_view> near = transliteration(text[i])) {
        // Relies on every character of a transliteration having a form in the code page itself; a
        // new entry in that table must keep to this, as the result is dereferenced unchecked.
        for (char32_t c : *near) out += static_cast<char>(*cp437FromUnicode(c));
        continue;
      }
    }
    error(column + static_cast<int>(i), noFormMessage(text[i]));
    ok = false;
  }
  if (!ok) return std::nullopt;
  return out;
}

// The take functions share one rule: column is always the source column of the first character
// left in rest, so the two must move together.
void Parser::skipBlanks(std::u32string_view& rest, int& column) {
  while (!rest.empty() && isBlank(rest.front())) {
    rest.remove_prefix(1);
    ++column;
  }
}

// At the end of the line this returns an empty word and reports nothing; quotes have no special
// meaning here.
std::u32string Parser::takeWord(std::u32string_view& rest, int& column) {
  skipBlanks(rest, column);
  std::size_t n = 0;
  while (n < rest.size() && !isBlank(rest[n])) ++n;
  std::u32string word(rest.substr(0, n));
  rest.remove_prefix(n);
  column += static_cast<int>(n);
  return word;
}

// Takes quoted text, in which a doubled quote stands for one, or else everything up to stopAt,
// trimmed. stopAt itself stays in rest for the caller, and the whole rest is taken if it does not
// occur. An unclosed quote is reported here; an empty result is not, so callers that need text
// must check.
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
    // Counts source characters, quotes included, not those of the result: "a""b" with its outer
    // quotes is 6 characters long and yields 3.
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
  // The whole word must be a decimal number: "12x" leaves ptr short of the end, and a value too
  // large for int sets ec. A minus sign is accepted, a plus sign is not, and checking the range is
  // left to the caller.
  if (word.empty() || ec != std::errc() || ptr != word.data() + word.size()) {
    error(start, "expected " + std::string(what) + " (a number) here, found '" + word + "'");
    return std::nullopt;
  }
  return value;
}

// Queues a target for finish(), which calls apply with the page or command number once all pages
// are known. If the name cannot be resolved, apply is not called and the field keeps the value it
// had.
void Parser::addReference(int column, std::u32string_view name,
                          std::function<void(std::int16_t)> apply) {
  // A name is written as the page's name is: transliterated when asked.
  std::u32string written;
  // A character with neither a form nor a transliteration is left as it is and raises no error
  // here; finish() then finds no page of that name and reports it.
  for (char32_t c : name) {
    std::optional<std::u32string_view> near =
        options_.transliterate && !cp437FromUnicode(c) ? transliteration(c) : std::nullopt;
    if (near)
      written += *near;
    else
      written += c;
  }
  references_.push_back({at(column), toUtf8(written), std::move(apply)});
}

void Parser::addSetting(std::vector<Setting>& list, std::string name, std::string value,
                        int column) {
  for (const Setting& s : list) {
    // Setting the bit 0x20 makes ASCII upper and lower case equal: 'A' is 0x41 and 'a' is 0x61,
    // and both become 0x61.
    if (s.name.size() == name.size() &&
        std::equal(s.name.begin(), s.name.end(), name.begin(),
                   [](char a, char b) { return (a | 0x20) == (b | 0x20); })) {
      warning(column, "the setting '" + name + "' is given twice; the viewer uses the first one");
      break;
    }
  }
  // A repeated setting is still appended after its warning, behind the first one, so the order of
  // the list is the order written.
  list.push_back({std::move(name), std::move(value)});
}

// ---------------------------------------------------------------------------
// Text lines and their spans.

void Parser::handleText(std::u32string_view content, int firstColumn, bool kept) {
  // Blank lines above the first page are allowed; anything else there is an error.
  if (page_ == nullptr) {
    if (trim(content).empty()) return;
    error(firstColumn, "text before the first page; start a page with '@page NAME' above it");
    return;
  }
  // The line is first decoded into text and spans, then checked, then converted to bytes, and only
  // after that is the page touched. A line with an error thus adds no text, span or reference.
  std::u32string text;  // decoded characters
  // Start and length count characters of the decoded text, not of the source. They stay wide here
  // because the limit of the stored span is checked only after the whole line is read.
  struct Raw {
    std::size_t start, length;
    bool link;
    std::uint8_t kind;
    std::u32string target;
    int column, targetColumn;
  };
  std::vector<Raw> spans;
  // Runs parallel to text. Tabs and transliteration change the number of characters and braces
  // disappear, so a position in text does not give its source column by arithmetic.
  std::vector<int> sourceColumn;  // source column of each decoded character
  auto put = [&](char32_t c, int column) {
    if (options_.transliterate && !cp437FromUnicode(c) && c != U'\t') {
      if (std::optional<std::u32string_view> near = transliteration(c)) {
        for (char32_t x : *near) {
          text += x;
          sourceColumn.push_back(column);
        }
        return;
      }
    }
    // Tab stops are counted in decoded text, so markup does not shift them. The loop writes at
    // least one space, even on a stop: with a width of 8, a tab after 3 characters gives 5 spaces
    // and one after 8 gives 8.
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
    // Only a brace outside a span gets here, since the scan below consumes the one that closes a
    // span.
    if (c == U'}') {
      if (i + 1 < content.size() && content[i + 1] == U'}') {
        ++i;
      } else {
        warning(column,
                "this '}' closes no span and is kept as text; write '}}' for a literal brace, "
                "or open the span with '{'");
      }
      put(U'}', column);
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
    // Source column of each character of body; a doubled brace takes two source columns but only
    // one place in body.
    std::vector<int> bodyColumns;
    std::size_t j = i + 1;
    bool closed = false;
    for (; j < content.size(); ++j) {
      char32_t d = content[j];
      // Doubled braces are tested before the closing one, so they win inside a span: "{a}}" holds
      // "a}" and is still open at the end of the line, while "{a}}}" is a closed span with the
      // text "a}".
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
      // A blank, '^' and any digit at the end count as a kind, so ^8 and ^9 are refused and do not
      // slip through as text.
      if (b.back() > U'7') {
        error(bodyColumns[b.size() - 1],
              "a span's kind is 0 to 7; write ^0 .. ^7 (^0 is the default)");
        ok = false;
        break;
      }
      // For "{Contents ^2}" the body has 11 characters; the kind becomes 2 and the last 3 are cut,
      // which leaves "Contents". Only the end of b is shortened, so its indexes still match
      // bodyColumns.
      raw.kind = static_cast<std::uint8_t>(b.back() - U'0');
      b = b.substr(0, b.size() - 3);
      while (!b.empty() && isBlank(b.back())) b.remove_suffix(1);
    }
    std::size_t textOffset = 0;
    // The last arrow counts, so the text may hold one itself: "{a -> b -> c}" shows "a -> b" and
    // leads to "c". The blanks around the arrow are part of the match.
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
      // Reached only without an arrow, so "{*a* -> b}" is a link whose text keeps its asterisks.
      // textOffset makes up for the asterisk removed in front when columns are looked up below;
      // "{**}" ends up with no text and is refused.
      raw.link = false;
      spanText = b.substr(1, b.size() - 2);
      textOffset = 1;
    } else {
      // With no arrow and no asterisks, the text shown is also the target.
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
    // The length is measured after put has run, because a tab or a transliterated character can
    // add several characters or none.
    raw.start = text.size();
    for (std::size_t k = 0; k < spanText.size(); ++k) put(spanText[k], bodyColumns[k + textOffset]);
    raw.length = text.size() - raw.start;
    spans.push_back(std::move(raw));
    // Moves to the closing brace; the loop's own step then passes it.
    i = j;
  }
  if (!ok) return;
  if (text.size() > kMaxLineLength) {
    // The column of the first character that no longer fits, where the author has to break at the
    // latest. The line is still stored at full length.
    int column = sourceColumn[kMaxLineLength];
    warning(column, "this line is " + std::to_string(text.size()) +
                        " characters long; the viewer shows at most 132, so break it before "
                        "column " +
                        std::to_string(column));
  }
  // Column and length are stored in 8 bits each; an end of at most 255 keeps both casts below from
  // losing anything.
  for (const Raw& raw : spans) {
    if (raw.start + raw.length > 255) {
      error(raw.column,
            "a span must end within the first 255 characters of its line; break "
            "the line before it");
      return;
    }
  }
  // Every character without a form is reported, not only the first.
  std::optional<std::string> bytes;
  {
    std::string out;
    // One byte a character: the line is held at its own size, as every
    // line of every page stays in memory until the database is written.
    out.reserve(text.size());
    bool ok = true;
    for (std::size_t k = 0; k < text.size(); ++k) {
      std::optional<std::uint8_t> byte = cp437FromUnicode(text[k]);
      if (!byte) {
        // Columns come from sourceColumn here, since the counting that toCp437 does holds only for
        // text taken unchanged from the source.
        error(sourceColumn[k], noFormMessage(text[k]));
        ok = false;
        continue;
      }
      out += static_cast<char>(*byte);
    }
    if (!ok) return;
    bytes = std::move(out);
  }
  std::size_t lineNumber = page_->lines.size();
  // The last line allowed has index 65534, so the cast to 16 bits below is exact.
  if (lineNumber >= 65535) {
    error(firstColumn, "a page holds at most 65535 lines; split it into several pages");
    return;
  }
  if (!spans.empty() && lineNumber >= kMaxSpanLines) {
    error(spans.front().column,
          "a span must lie within the first 8192 lines of its page; "
          "this is line " +
              std::to_string(lineNumber + 1) + ", so split the page before it");
    return;
  }
  // lines and kept must grow and shrink together; endPage looks at the last entry of both to
  // decide what to trim.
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
    // Captures indexes and not pointers, because both tables can still grow before finish() calls
    // this. The links must also stay in the order written until then.
    addReference(raw.targetColumn, raw.target, [this, pageIndex, linkIndex](std::int16_t t) {
      db_.pages[pageIndex].links[linkIndex].target = t;
    });
  }
}

// Does nothing when no page is open, so it can be called at any point where a page might end.
void Parser::endPage() {
  if (page_ == nullptr) return;
  PageState& state = pageStates_.back();
  // Drops empty lines at the end of the page, apart from those written with '@|'. A line of blanks
  // is not empty and stays.
  while (!page_->lines.empty() && page_->lines.back().empty() && !state.kept.back()) {
    page_->lines.pop_back();
    state.kept.pop_back();
  }
  // With explicit flags the picture flag is not added on its own, even if the page has pictures;
  // the named flags are added in both cases.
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
  // These checks have to wait until the trimming above has settled the number of lines. The stored
  // index is valid because spans are sorted only later, in finish().
  for (const PageState::Placed& placed : state.placed) {
    const Span& span = placed.link ? page_->links[placed.index] : page_->highlights[placed.index];
    // The format holds such spans and the viewer paints none of what lies
    // past the text, so they are kept, with a word to the author.
    if (span.line >= page_->lines.size()) {
      diag_.warning(placed.where, "line " + std::to_string(span.line + 1) +
                                      " does not exist: the page has " +
                                      std::to_string(page_->lines.size()) +
                                      " lines, so the viewer shows nothing of this span");
    } else if (span.column + span.length > page_->lines[span.line].size()) {
      diag_.warning(placed.where, "the span reaches past the end of line " +
                                      std::to_string(span.line + 1) + " (" +
                                      std::to_string(page_->lines[span.line].size()) +
                                      " characters); shorten it");
    }
  }
  page_ = nullptr;
}

// ---------------------------------------------------------------------------

std::size_t Parser::addPage(const Location& where) {
  // pages and pageStates_ are extended together, so one index serves both; finish() depends on
  // that.
  db_.pages.emplace_back();
  PageState state;
  state.where = where;
  pageStates_.push_back(std::move(state));
  return db_.pages.size() - 1;
}

// Closes the last page, resolves the queued targets, then puts the tables into their final form.
// It is meant to run once, after the last file, as it moves the database out of the parser.
Database Parser::finish() {
  endPage();
  finishMarkdown();
  // Page names, for resolving targets: exact first, then ignoring case.
  std::map<std::string, std::vector<std::int16_t>> exact;
  std::map<std::string, std::vector<std::int16_t>> folded;
  auto fold = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (std::size_t i = 0; i < db_.pages.size(); ++i) {
    // A page without a name can be reached only by its number.
    if (!db_.pages[i].hasName) continue;
    // Page names are stored as code page bytes while references hold UTF-8, so names are converted
    // back before they are compared.
    std::string name = cp437ToUtf8(db_.pages[i].name);
    exact[name].push_back(static_cast<std::int16_t>(i));
    folded[fold(name)].push_back(static_cast<std::int16_t>(i));
  }
  std::vector<std::pair<const Reference*, std::int16_t>> numbered;  // "#N" targets
  for (Reference& ref : references_) {
    // A name that starts with one of these characters is either a valid symbol or an error; it is
    // not looked up among the page names, so a page named "#1" cannot be reached by that name.
    if (!ref.name.empty() && (ref.name[0] == '@' || ref.name[0] == '!' || ref.name[0] == '#')) {
      if (auto number = symbolicTarget(ref.name)) {
        ref.apply(*number);
        // Numbers past the last page are only collected here and judged after the loop, when all
        // references have been applied. Negative ones are left out.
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
    // With pages "Index" and "index", the target "index" finds its own page exactly, while "INDEX"
    // finds both through the folded names and is reported as ambiguous.
    auto found = exact.find(ref.name);
    const std::vector<std::int16_t>* pages = found != exact.end() ? &found->second : nullptr;
    if (pages == nullptr) {
      auto f = folded.find(fold(ref.name));
      if (f != folded.end()) pages = &f->second;
    }
    if (pages == nullptr) {
      // Suggestions cost a comparison with every name: only for the first few.
      constexpr int kSuggestions = 50;
      std::string best;
      int bestDistance = 4;
      for (const auto& [name, numbers] : exact) {
        // The counter runs on across references. With 200 names, 10000 comparisons are allowed,
        // enough for 50 unknown targets; later ones are still reported, but without a suggestion.
        if (++suggested_ > kSuggestions * static_cast<long>(exact.size())) break;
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
    // A number with no page is fine when a redirect has it as its key. With 5 pages, #12 is
    // reported only if no redirect handles 12.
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
  // Inline spans come in line order; spans written out of line join them in
  // line order. A page whose spans are all out of line keeps the order
  // written, which is the stored table's (the viewer visits and paints the
  // spans in table order, and misses those out of line order).
  for (std::size_t i = 0; i < db_.pages.size(); ++i) {
    // Sorting must come after the references are applied, since their functions address a link by
    // its position in the unsorted table.
    Page& page = db_.pages[i];
    const PageState& state = pageStates_[i];
    auto byLine = [](const Span& a, const Span& b) { return a.line < b.line; };
    for (bool links : {true, false}) {
      std::vector<Span>& spans = links ? page.links : page.highlights;
      std::size_t placed = 0;
      for (const PageState::Placed& p : state.placed) placed += p.link == links;
      if (placed < spans.size() || std::is_sorted(spans.begin(), spans.end(), byLine)) {
        std::stable_sort(spans.begin(), spans.end(), byLine);
        continue;
      }
      diag_.warning(state.where, std::string("the ") + (links ? "@link" : "@highlight") +
                                     " lines of this page are not in line order; the viewer "
                                     "misses the spans that come after a later line");
    }
  }
  // Reported only when nothing else went wrong, since an earlier error, such as an unreadable
  // file, may be why there are no pages.
  if (db_.pages.empty() && !diag_.hasErrors())
    diag_.error({firstFile_, 0, 0},
                "the source has no pages; add at least one '@page NAME' with text");
  bool home = false;
  // Only a redirect with this key counts as a home page; being the first page is not enough.
  for (const Redirect& r : db_.redirects) home = home || r.key == -8;
  if (!home && !db_.pages.empty())
    diag_.warning({firstFile_, 0, 0},
                  "no page is the home page: the database is written, but the viewer cannot "
                  "open it (it has no page to start on); add '@as home' to the first page, or "
                  "'@redirect @home -> PAGE'");
  if (!db_.hasTitle && !db_.pages.empty())
    diag_.warning({firstFile_, 0, 0},
                  "the database has no title; add '@title TEXT' so that lists "
                  "and messages can name it");
  return std::move(db_);
}

}  // namespace parser

// One parser takes all the files, so pages, settings and references gather in one database and a
// link can lead to a page of another file.
Database parseSources(const std::vector<std::string>& paths, Diagnostics& diagnostics,
                      const ParseOptions& options) {
  parser::Parser parser(diagnostics, options);
  // Every Markdown file is announced before the first file is parsed. The path is normalized just
  // as in the second loop, so both calls are given the same string.
  for (const std::string& path : paths)
    if (options.markdown || isMarkdownName(path))
      parser.expectMarkdown(std::filesystem::path(path).lexically_normal().string());
  // Normalizing turns "./a" and "a" into the same string, which the check for include cycles in
  // parseFile needs. Files are read in the order given, which also sets the order of their pages.
  for (const std::string& path : paths)
    parser.parseFile(std::filesystem::path(path).lexically_normal().string(), nullptr, 0);
  return parser.finish();
}

}  // namespace mirvo::authoring
