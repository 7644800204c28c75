// The decompiler writes the friendliest form that compiles back to the same
// bytes: a friendly directive only where parsing it gives back exactly the
// stored value, and the general forms (@set, @pageset, @flags, @link) where
// not. Spans are written inline unless the page's spans overlap or are out of
// order, in which case the whole page's spans go out of line.
#include "authoring/decompiler.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "authoring/code_page.h"
#include "authoring/names.h"
#include "authoring/picture.h"
#include "authoring/setting_values.h"

namespace mirvo::authoring {
namespace {

// Looks for a space, '^' and one digit at the very end, the form page() appends for a span's kind.
// A page called "Intro ^2" used as a link target would read back as "Intro" with kind 2, so
// usableName() refuses such names.
bool endsWithKind(std::string_view s) {
  return s.size() >= 3 && s[s.size() - 2] == '^' && (s[s.size() - 3] == ' ') && s.back() >= '0' &&
         s.back() <= '9';
}

// A directive argument: bare when it reads back the same, else quoted.
std::string quoted(const std::string& utf8) {
  // An empty string has to be quoted or there would be no argument at all, and outer spaces would
  // be lost. A quote matters only in front: say "hi" stays bare, while "hi" there is quoted and
  // its own quotes doubled.
  bool bare = !utf8.empty() && utf8.front() != ' ' && utf8.back() != ' ' && utf8.front() != '"' &&
              utf8.find('\t') == std::string::npos;
  if (bare) return utf8;
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Braces are doubled in page text.
std::string escapeText(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    out += c;
    if (c == '{' || c == '}') out += c;
  }
  return out;
}

// escapeText(cp437ToUtf8(cp437)) appended to `out`, with no string between:
// a brace is the same byte in both codes.
void appendEscaped(std::string& out, std::string_view cp437) {
  // `from` is the start of the part not yet converted. Each brace goes out with the part before it
  // and is then added once more: for "a{b" the loop writes "a{" and "{", and the last call writes
  // "b".
  std::size_t from = 0;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    if (cp437[i] != '{' && cp437[i] != '}') continue;
    appendCp437AsUtf8(out, cp437.substr(from, i + 1 - from));
    out += cp437[i];
    from = i + 1;
  }
  appendCp437AsUtf8(out, cp437.substr(from));
}

// An entry the viewer can never find (no "=", or no name) is not a setting a
// source can write; a comment says it was left out.
bool unreadable(const Setting& s, std::string& out) {
  // True means the entry has been dealt with here and the caller must skip it; false leaves `out`
  // untouched.
  if (s.hasEquals && !s.name.empty()) return false;
  out += "@# left out, as the viewer cannot read it: the setting entry \"" + cp437ToUtf8(s.name) +
         (s.hasEquals ? "=" + cp437ToUtf8(s.value) : "") + "\"\n";
  return true;
}

// Holds the database by reference, so the database must outlive it. run() drives the rest:
// splitRedirects() comes first because header() writes the redirects before firstPageRedirect_ and
// page() those from it on, so that each is written once.
class Decompiler {
 public:
  Decompiler(const Database& db, const std::string& pictureBase) : db_(db), base_(pictureBase) {
    for (std::size_t i = 0; i < db.pages.size(); ++i)
      if (db.pages[i].hasName) ++nameUses_[cp437ToUtf8(db.pages[i].name)];
    // Names are counted again with case folded, and only a name used once in both counts may stand
    // as a target. With pages "Intro" and "INTRO" the folded count is 2, so neither is unique and
    // links to them use symbolicName().
    std::map<std::string, int> folded;
    for (const auto& [name, uses] : nameUses_) {
      std::string f = name;
      for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      folded[f] += uses;
    }
    for (const auto& [name, uses] : nameUses_) {
      std::string f = name;
      for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (uses == 1 && folded[f] == 1) unique_.insert({name, true});
    }
  }

  bool run(DecompiledSource& out, std::string& problem);

 private:
  // A target by page name where that resolves back to the same number.
  // A page's is worked out once: links lead to the same pages again and
  // again.
  const std::string& target(std::int16_t number) const {
    if (number >= 0 && static_cast<std::size_t>(number) < db_.pages.size()) {
      // Sized once, on the first page target, and not resized afterwards, so references handed out
      // for pages stay good. A reference to otherTarget_ holds only until the next call for a
      // number that is no page.
      if (pageTargets_.empty()) pageTargets_.resize(db_.pages.size());
      std::optional<std::string>& known = pageTargets_[static_cast<std::size_t>(number)];
      if (!known) {
        const Page& page = db_.pages[number];
        std::string name = page.hasName ? cp437ToUtf8(page.name) : std::string();
        known = page.hasName && usableName(name) ? name : symbolicName(number);
      }
      return *known;
    }
    otherTarget_ = symbolicName(number);
    return otherTarget_;
  }
  // A name can stand for its page only if it is unique and the source syntax around it cannot be
  // misread: "->" separates text from target, braces close a span, " ^2" at the end is a kind, and
  // outer spaces would not survive.
  bool usableName(const std::string& name) const {
    return unique_.count(name) && !name.empty() && name.front() != ' ' && name.back() != ' ' &&
           name.front() != '@' && name.front() != '!' && name.front() != '#' &&
           name.find("->") == std::string::npos && name.find('{') == std::string::npos &&
           name.find('}') == std::string::npos && !endsWithKind(name) &&
           name.find('\t') == std::string::npos;
  }
  void header(std::string& out);
  void splitRedirects();
  void page(std::size_t number, std::string& out, DecompiledSource& result, std::string& problem);
  bool inlineSpans(const Page& page) const;
  std::string entry(const std::string& directive, const EntryValue& e, bool withTarget) const;

  const Database& db_;
  std::string base_;
  std::map<std::string, int> nameUses_;
  std::map<std::string, bool> unique_;
  mutable std::vector<std::optional<std::string>> pageTargets_;  // by page number, once known
  mutable std::string otherTarget_;                              // the last target that is no page
  // Index into db_.redirects, set by splitRedirects(): entries before it become "@redirect" lines
  // in the header, entries from it on become "@as" lines in their target pages.
  std::size_t firstPageRedirect_ = 0;
};

// Rebuilds the source form of a label: a plain '&' is doubled and a single '&' marks the hot
// letter. "Save & Exit" with hot position 7 gives "Save && &Exit".
std::string labelWithHot(const EntryValue& e) {
  std::string label = cp437ToUtf8(e.label);
  std::string out;
  for (char c : label) {
    if (c == '&') out += '&';
    out += c;
  }
  if (e.hotLetter == 0) return out;
  // Insert the '&' before the character at the hot position (in characters).
  std::string result;
  // Counts over the CP437 bytes, where one byte is one character. The UTF-8 text cannot be used
  // for this, as a character there may take several bytes and the mark would land too early.
  std::size_t chars = 0;
  bool placed = false;
  for (std::size_t i = 0; i < e.label.size(); ++i) {
    if (chars == e.hotPosition && !placed) {
      result += '&';
      placed = true;
    }
    std::string one = cp437ToUtf8(e.label.substr(i, 1));
    if (one == "&") one = "&&";
    result += one;
    ++chars;
  }
  return result;
}

// Whether the label's hot letter is what the parser derives from the '&'.
bool hotMatches(const EntryValue& e) {
  // Without a hot letter there is no '&' to carry a position, so a position other than 0 would be
  // lost; such an entry is left to "@set".
  if (e.hotLetter == 0) return e.hotPosition == 0;
  if (e.hotPosition >= e.label.size()) return false;
  char c = e.label[e.hotPosition];
  if (static_cast<unsigned char>(c) > 0x7F) return false;
  // The stored letter is compared in upper case: "Exit" with position 1 matches a stored 'X', but
  // not a stored 'x', which therefore goes through "@set" unchanged.
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return static_cast<unsigned char>(c) == e.hotLetter;
}

// Shared by "@button", "@menu" and "@item". The label must already have passed hotMatches(), since
// a hot position past its end would leave the mark out. Quotes are doubled after the '&' marks are
// placed, so they do not shift the hot position.
std::string Decompiler::entry(const std::string& directive, const EntryValue& e,
                              bool withTarget) const {
  // Labels are always quoted, so that " key " and " -> " inside them stay text.
  std::string out = directive + " \"";
  for (char c : labelWithHot(e)) {
    if (c == '"') out += '"';
    out += c;
  }
  out += "\"";
  if (e.key != 0) out += " key " + keyName(e.key);
  if (withTarget) out += " -> " + target(e.command);
  return out + "\n";
}

void Decompiler::header(std::string& out) {
  if (db_.hasTitle) out += "@title " + quoted(cp437ToUtf8(db_.title)) + "\n";
  if (!db_.compressed) out += "@compress no\n";
  // Each counter gives the letter expected next, because the friendly directives carry no letter
  // and are told apart by order alone. If "_bA" is followed by "_bC", the second does not match
  // 'B' and is written with "@set", which keeps its name.
  int credits = 0, buttons = 0, menu = 0;
  bool menuStarted = false;
  for (const Setting& s : db_.settings) {
    if (unreadable(s, out)) continue;
    std::string name = cp437ToUtf8(s.name);
    std::string value = cp437ToUtf8(s.value);
    // These directives write the value without quotes, so a value with a space at either end must
    // take the general form or lose it.
    bool trimmed = value.empty() || (value.front() != ' ' && value.back() != ' ');
    if (s.name == "ShortName" && checkDatabaseSetting(s.name, s.value).empty() && trimmed &&
        value.front() != '"') {
      out += "@shortname " + value + "\n";
      continue;
    }
    if (s.name == "Colors" && checkDatabaseSetting(s.name, s.value).empty() && trimmed) {
      out += "@colors " + value + "\n";
      continue;
    }
    if (s.name == "Window" && checkDatabaseSetting(s.name, s.value).empty() && trimmed) {
      out += "@window " + value + "\n";
      continue;
    }
    if (s.name == "(c)" && checkDatabaseSetting(s.name, s.value).empty()) {
      out += "@copyright " + quoted(value) + "\n";
      continue;
    }
    if (credits < 9 && s.name == std::string("_c") + static_cast<char>('A' + credits)) {
      out += "@credit " + quoted(value) + "\n";
      ++credits;
      continue;
    }
    // The entry is parsed and formatted again, and the friendly form is used only if that gives
    // the stored bytes back. An odd spelling of the same entry thus stays as it is, through
    // "@set".
    auto e = parseEntryValue(s.value);
    bool entryOk =
        e && hotMatches(*e) && !e->label.empty() &&
        formatEntryValue(e->command, e->key, e->hotLetter, e->hotPosition, e->label) == s.value;
    if (entryOk && buttons < 20 && s.name == std::string("_b") + static_cast<char>('A' + buttons)) {
      out += entry("@button", *e, true);
      ++buttons;
      continue;
    }
    // "@menu" is written without key or target, so the first menu entry qualifies only when both
    // are 0. Items are accepted only after it, which is why `menu` goes on from 1, the letter 'B'.
    if (!menuStarted && s.name == "_mA" && entryOk && e->command == 0 && e->key == 0) {
      out += entry("@menu", *e, false);
      menuStarted = true;
      menu = 1;
      continue;
    }
    if (menuStarted && menu < 20 && s.name == std::string("_m") + static_cast<char>('A' + menu)) {
      // A separator is exactly the entry with label "-" and everything else 0. Other labels
      // starting with '-' are kept out of "@item" below, where they could be taken for one.
      if (s.value == formatEntryValue(0, 0, 0, 0, "-")) {
        out += "@item -\n";
        ++menu;
        continue;
      }
      if (entryOk && e->label[0] != '-') {
        out += entry("@item", *e, true);
        ++menu;
        continue;
      }
    }
    // Whatever matched no friendly form arrives here with its own name, in its stored place among
    // the settings; the counters do not move.
    out += "@set " + quoted(name) + " = " + quoted(value) + "\n";
  }
  for (std::size_t i = 0; i < firstPageRedirect_; ++i) {
    const Redirect& r = db_.redirects[i];
    out += "@redirect " + symbolicName(r.key) + " -> " + target(r.target) + "\n";
  }
}

// The redirects from a special page to a real one that come last in the table,
// in page order, are written as "@as" in their pages; they read back in the
// same order.
void Decompiler::splitRedirects() {
  // Walks back from the end of the table while each entry has a special key, a real page as
  // target, and a target no higher than that of the entry after it. With special keys and targets
  // 5, 2, 4 (all real pages) it takes 4 and 2 and stops at 5, so `first` ends as 1. The order
  // matters because pages are written by rising number. Equal targets are fine: page() lists them
  // in table order.
  std::size_t first = db_.redirects.size();
  while (first > 0) {
    const Redirect& r = db_.redirects[first - 1];
    bool special = specialPageName(r.key).has_value();
    bool page = r.target >= 0 && static_cast<std::size_t>(r.target) < db_.pages.size();
    bool ordered = first == db_.redirects.size() || r.target <= db_.redirects[first].target;
    if (!special || !page || !ordered) break;
    --first;
  }
  firstPageRedirect_ = first;
}

// Decides for the whole page whether its spans can be written in braces. One span that does not
// fit sends them all out of line, so the two forms are not mixed on a page.
bool Decompiler::inlineSpans(const Page& page) const {
  struct Range {
    std::uint16_t line;
    int start, end;
  };
  std::vector<Range> all;
  // Within a line, columns must strictly rise, so two links at the same column fail here. The
  // order of the lines themselves is tested separately with byLine.
  auto ordered = [](const std::vector<Span>& spans) {
    for (std::size_t i = 1; i < spans.size(); ++i) {
      const Span& a = spans[i - 1];
      const Span& b = spans[i];
      if (a.line == b.line && a.column >= b.column) return false;
    }
    return true;
  };
  auto byLine = [](const Span& a, const Span& b) { return a.line < b.line; };
  if (!ordered(page.links) || !ordered(page.highlights) ||
      !std::is_sorted(page.links.begin(), page.links.end(), byLine) ||
      !std::is_sorted(page.highlights.begin(), page.highlights.end(), byLine))
    return false;
  for (const Span& s : page.links) all.push_back({s.line, s.column, s.column + s.length});
  for (const Span& s : page.highlights) all.push_back({s.line, s.column, s.column + s.length});
  // Inside a span "}}" is a brace of its text, so a span whose text ends
  // with a brace, or that a brace follows, would not end where it does.
  auto fits = [&](const Span& s, bool link) {
    // Refuses what braces cannot express: an empty span, or one outside the page's lines. This
    // also has to come before the uses of `line` and text.front(), which need an existing line and
    // a non-empty text.
    if (s.length == 0 || s.line >= page.lines.size()) return false;
    const std::string& line = page.lines[s.line];
    const std::size_t end = s.column + s.length;
    if (end > line.size() || (end < line.size() && line[end] == '}')) return false;
    // A highlight holding " -> " would read back as a link, so only links may contain it.
    std::string text = cp437ToUtf8(line.substr(s.column, s.length));
    return text.front() != '{' && text.back() != '}' &&
           (link || text.find(" -> ") == std::string::npos);
  };
  for (const Span& s : page.links)
    if (!fits(s, true)) return false;
  for (const Span& s : page.highlights)
    if (!fits(s, false)) return false;
  std::sort(all.begin(), all.end(), [](const Range& a, const Range& b) {
    return a.line != b.line ? a.line < b.line : a.start < b.start;
  });
  // Ends are exclusive, so spans that touch are allowed: columns 3 to 7 and 7 to 9 pass, 3 to 7
  // and 6 to 9 do not. After the sort, and with no empty spans, comparing neighbours finds every
  // overlap, including a link over a highlight.
  for (std::size_t i = 1; i < all.size(); ++i)
    if (all[i].line == all[i - 1].line && all[i].start < all[i - 1].end) return false;
  // Inline spans are taken in column order per line; links and highlights
  // each keep their own order, which is what the stored tables hold.
  return true;
}

// Appends one page to `out`: name, "@as", flags, settings, pictures, text, then any out-of-line
// spans. Only a picture that cannot be turned into a PNG stops it; `problem` is then set and the
// page is left half written.
void Decompiler::page(std::size_t number, std::string& out, DecompiledSource& result,
                      std::string& problem) {
  const Page& page = db_.pages[number];
  out += "\n";
  if (!page.hasName)
    out += "@page\n";
  else
    out += "@page " + (page.name.empty() ? std::string("\"\"") : quoted(cp437ToUtf8(page.name))) +
           "\n";
  std::string as;
  // The optional can be dereferenced here because splitRedirects() admitted only keys that have a
  // special page name.
  for (std::size_t i = firstPageRedirect_; i < db_.redirects.size(); ++i)
    if (db_.redirects[i].target == static_cast<std::int16_t>(number))
      as += " " + std::string(*specialPageName(db_.redirects[i].key));
  if (!as.empty()) out += "@as" + as + "\n";
  constexpr std::uint32_t named =
      kFlagColumns | kFlagTitlePage | kFlagCommand | kFlagUntitled | kFlagNote;
  bool pictureFlag = (page.flags & kFlagPicture) != 0;
  // The picture flag has no directive of its own and is expected to agree with whether the page
  // has pictures. If it does not, or a bit without a directive is set, the whole value is written
  // in hex rather than part of it being lost.
  if ((page.flags & ~(named | kFlagPicture)) != 0 || pictureFlag != !page.pictures.empty()) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", page.flags);
    out += "@flags " + std::string(hex) + "\n";
  } else {
    if (page.flags & kFlagNote) out += "@note\n";
    if (page.flags & kFlagUntitled) out += "@untitled\n";
    if (page.flags & kFlagTitlePage) out += "@titlepage\n";
    if (page.flags & kFlagColumns) out += "@columns\n";
    if (page.flags & kFlagCommand) out += "@command\n";
  }
  int runs = 0;
  for (const Setting& s : page.settings) {
    if (unreadable(s, out)) continue;
    std::string value = cp437ToUtf8(s.value);
    // A blank fill character would vanish as an unquoted argument, so a space or tab goes through
    // "@pageset".
    if (s.name == "Fill" && s.value.size() == 1 && s.value != " " && s.value != "\t") {
      out += "@fill " + value + "\n";
      continue;
    }
    // As in header(), the letter must be the next in sequence, from "_rA" up to "_rZ"; one out of
    // turn keeps its name through "@pageset".
    if (runs < 26 && s.name == std::string("_r") + static_cast<char>('A' + runs) &&
        s.value.size() >= 2) {
      char mode = s.value[0];
      std::string_view rest = std::string_view(s.value).substr(1);
      bool ok = std::string_view("CNPQ").find(mode) != std::string_view::npos;
      std::string prefix = std::string(1, mode);
      // Mode 'A' has two hex digits after it, which the source gives in decimal: "A0Ctool" becomes
      // "@run A 12 tool". Lower-case digits are refused, since the decimal number cannot show
      // which case was stored. The size test leaves at least one character after the digits.
      if (mode == 'A' && rest.size() >= 3) {
        unsigned row = 0;
        bool hex = true;
        for (char c : rest.substr(0, 2)) {
          if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(c))
            hex = false;
          else
            row = row * 16 + (std::isdigit(c) ? c - '0' : c - 'A' + 10);
        }
        if (hex) {
          ok = true;
          prefix += " " + std::to_string(row);
          rest = rest.substr(2);
        }
      }
      // The text follows a separating space, so a blank at its start could not be told from the
      // separator.
      if (ok && !rest.empty() && rest.front() != ' ' && rest.front() != '\t') {
        out += "@run " + prefix + " " + cp437ToUtf8(rest) + "\n";
        ++runs;
        continue;
      }
    }
    out += "@pageset " + quoted(cp437ToUtf8(s.name)) + " = " + quoted(value) + "\n";
  }
  for (std::size_t i = 0; i < page.pictures.size(); ++i) {
    const Picture& p = page.pictures[i];
    DecompiledPicture file;
    // The page number counts from 0 and the picture number from 1, so each name is unique within
    // one database.
    file.name = base_ + "-" + std::to_string(number) + "-" + std::to_string(i + 1) + ".png";
    std::string why;
    if (!pictureToPng(p, file.png, why)) {
      problem =
          "picture " + std::to_string(i + 1) + " of page " + std::to_string(number) + ": " + why;
      return;
    }
    // The length is given because placement is read as two characters, not as a terminated string.
    std::string place(p.placement, 2);
    std::string at;
    if (place == "NN")
      at = std::to_string(p.row) + "," + std::to_string(p.column);
    else if (place == "TT")
      at = "TR";
    else if (place.size() == 2 && std::string_view("TCB").find(place[0]) != std::string::npos &&
             std::string_view("LCR").find(place[1]) != std::string::npos)
      at = place;
    else
      at = "TL";
    out += "@picture " + file.name + " at " + at;
    std::vector<std::uint8_t> pixels;
    // A picture with four planes that uses only colours 0 and 15 looks the same as a plain black
    // and white one once it is a PNG, so the plane count has to be stated. If the pixels cannot be
    // decoded, nothing is added.
    bool blackAndWhite =
        decodePicturePixels(p, pixels) &&
        std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t c) { return c == 0 || c == 15; });
    if (p.planes == 4 && blackAndWhite) out += " planes 4";
    out += "\n";
    result.pictures.push_back(std::move(file));
  }
  bool inlined = inlineSpans(page);
  // Becomes one past the last line with text. For the lines "a", "", "b", "" it is 3, so only the
  // final empty line needs "@|" to be kept; the one in the middle is written as it is.
  std::size_t lastText = page.lines.size();
  while (lastText > 0 && page.lines[lastText - 1].empty()) --lastText;
  // These run on through all the lines and are not reset, which works because inlineSpans() has
  // checked that both lists are sorted by line.
  std::size_t link = 0, highlight = 0;
  std::string text;
  for (std::size_t l = 0; l < page.lines.size(); ++l) {
    const std::string_view line = page.lines[l];
    text.clear();
    std::size_t column = 0;
    while (inlined && column <= line.size()) {
      const Span* next = nullptr;
      bool isLink = false;
      if (link < page.links.size() && page.links[link].line == l) {
        next = &page.links[link];
        isLink = true;
      }
      // Takes whichever of the next link and next highlight starts first. Each pass writes one
      // span and moves one index on, so the loop ends when neither has a span left on this line.
      if (highlight < page.highlights.size() && page.highlights[highlight].line == l &&
          (!next || page.highlights[highlight].column < next->column)) {
        next = &page.highlights[highlight];
        isLink = false;
      }
      if (!next) break;
      // The subtraction is unsigned and relies on spans not overlapping, as inlineSpans() checked:
      // next->column is never below `column`.
      appendEscaped(text, line.substr(column, next->column - column));
      std::string spanText = cp437ToUtf8(line.substr(next->column, next->length));
      std::string body;
      if (isLink) {
        const std::string& t = target(next->target);
        // A link whose text is its target's name needs no arrow: "{Intro}" instead of "{Intro ->
        // Intro}". Text that starts and ends with '*' has to keep the arrow, or it would read back
        // as a highlight.
        bool implicit = t == spanText && !(spanText.size() >= 2 && spanText.front() == '*' &&
                                           spanText.back() == '*');
        body = implicit ? escapeText(spanText) : escapeText(spanText) + " -> " + escapeText(t);
        ++link;
      } else {
        body = "*" + escapeText(spanText) + "*";
        ++highlight;
      }
      if (next->kind != 0) body += " ^" + std::to_string(next->kind);
      text += "{" + body + "}";
      column = next->column + next->length;
    }
    appendEscaped(text, line.substr(std::min(column, line.size())));
    // "@|" marks a line as text where it would otherwise be taken for a directive, because it
    // starts with '@', or is one of the empty lines at the end of the page.
    bool keep = (!text.empty() && text[0] == '@') || (line.empty() && l >= lastText);
    if (keep) out += "@|";
    out += text;
    out += '\n';
  }
  if (!inlined) {
    for (const Span& s : page.links) {
      out += "@link " + std::to_string(s.line + 1) + " " + std::to_string(s.column + 1) + " " +
             std::to_string(s.length) + " -> " + target(s.target);
      if (s.kind) out += " ^" + std::to_string(s.kind);
      out += "\n";
    }
    for (const Span& s : page.highlights) {
      out += "@highlight " + std::to_string(s.line + 1) + " " + std::to_string(s.column + 1) + " " +
             std::to_string(s.length);
      if (s.kind) out += " ^" + std::to_string(s.kind);
      out += "\n";
    }
  }
}

// `problem` must be empty on entry, since any text in it after a page counts as that page's
// failure. result.source is set only on success, but pictures converted before a failure stay in
// `result`.
bool Decompiler::run(DecompiledSource& result, std::string& problem) {
  std::string out = "@# Decompiled by mirvoc; compile with: mirvoc THIS-FILE -o DATABASE\n";
  // Room for the text in its longest form (three bytes a character) and the
  // directives: the string never moves while it grows, and the room it
  // does not use is never touched.
  std::size_t text = 0;
  for (const Page& page : db_.pages) {
    text += 256 + page.name.size() * 3;
    for (const std::string& line : page.lines) text += line.size() * 3 + 8;
    text += (page.links.size() + page.highlights.size()) * 96 + page.settings.size() * 192;
  }
  out.reserve(text);
  splitRedirects();
  header(out);
  for (std::size_t n = 0; n < db_.pages.size(); ++n) {
    page(n, out, result, problem);
    if (!problem.empty()) return false;
  }
  result.source = std::move(out);
  return true;
}

}  // namespace

bool decompileDatabase(const Database& database, const std::string& pictureBase,
                       DecompiledSource& out, std::string& problem) {
  Decompiler decompiler(database, pictureBase);
  return decompiler.run(out, problem);
}

}  // namespace mirvo::authoring
