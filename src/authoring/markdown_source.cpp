// Markdown sources: CommonMark (parsed by libcmark, with source positions)
// and pipe tables, turned into pages of the database the parser builds.
//
// - Every heading starts a page named by its text (a name already taken gets
//   its parent's name after it); text before a file's first heading is a page
//   named after the file. A page lists the pages of its subheadings at its
//   end, so the headings nest as in the file.
// - Paragraphs are wrapped to the layout width; lists, block quotes and code
//   blocks keep their shape (markers, bars, verbatim lines) within it; pipe
//   tables are laid out in columns.
// - Emphasis, strong emphasis and code spans become highlights of kinds 0, 1
//   and 2. Links to "#heading", "other.md" and "other.md#heading" become links
//   to those pages; external links are shown as their text and address. A PNG
//   image becomes a picture page of its own, reached by a link "[alt]".
// - An index page of every heading is made when no page is the index, and
//   the first page is the home page when the first file is Markdown.
//
// Every message names the Markdown file, line and column.
#include <cmark.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "authoring/code_page.h"
#include "authoring/host_file.h"
#include "authoring/picture.h"
#include "authoring/source_parser_internal.h"
#include "authoring/transliterate.h"

namespace mirvo::authoring {

bool isMarkdownName(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".md" || extension == ".markdown";
}

namespace parser {
namespace {

// Highlight kinds of the inline styles.
constexpr int kEmphasisKind = 0;
constexpr int kStrongKind = 1;
constexpr int kCodeKind = 2;
constexpr char32_t kHardBreak = U'\n';
constexpr int kMaxDepth = 48;
constexpr char32_t kBullet = U'\u2022';    // • (07h)
constexpr char32_t kQuoteBar = U'\u2502';  // │ (B3h)
constexpr char32_t kRule = U'\u2500';      // ─ (C4h)
constexpr char32_t kCross = U'\u253C';     // ┼ (C5h)

// One character of laid-out text: its code page 437 byte, its place in the
// Markdown file, and the highlight and link it belongs to (-1 for none).
struct Glyph {
  std::uint8_t byte = ' ';
  char32_t c = U' ';  // as written, for breaking lines at blanks
  int line = 0;
  int column = 0;
  int highlight = -1;
  int link = -1;
};
using Glyphs = std::vector<Glyph>;

// A laid-out line before it joins the page.
struct OutLine {
  Glyphs glyphs;
};

struct NodeDeleter {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};
using NodePtr = std::unique_ptr<cmark_node, NodeDeleter>;

std::string lowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The anchor of a heading as Markdown renderers on the web make it: lower
// case, blanks to "-", other punctuation dropped.
std::string slugOf(const std::string& utf8) {
  std::string slug;
  for (unsigned char c : utf8) {
    if (std::isalnum(c))
      slug += static_cast<char>(std::tolower(c));
    else if (c == ' ' || c == '-')
      slug += '-';
    else if (c == '_' || c >= 0x80)
      slug += static_cast<char>(c);
  }
  return slug;
}

bool hasScheme(std::string_view url) {
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '.' && c != '-') return false;
  }
  return true;
}

// Unescapes %20 and the like in a relative link's path.
std::string percentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

class MarkdownConverter {
 public:
  MarkdownConverter(Parser& parser, const std::string& path, const std::string& text)
      : p_(parser), path_(path), width_(std::clamp(parser.options_.markdownWidth, 20, 132)) {
    for (const Page& page : parser.db_.pages)
      if (page.hasName) names_.insert(page.name);
    std::string_view rest = text;
    while (true) {
      std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.emplace_back(line);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }

  void run(const std::string& text);

 private:
  // Places and messages.
  Location place(int line, int byteColumn) const {
    return {path_, line, characterColumn(line, byteColumn)};
  }
  int characterColumn(int line, int byteColumn) const {
    if (line < 1 || static_cast<std::size_t>(line) > lines_.size()) return byteColumn;
    const std::string& text = lines_[line - 1];
    int column = 1;
    for (int b = 0; b + 1 < byteColumn && b < static_cast<int>(text.size()); ++b)
      column += (static_cast<unsigned char>(text[b]) & 0xC0) != 0x80;
    return column;
  }
  Location placeOf(cmark_node* node) const {
    return place(cmark_node_get_start_line(node), cmark_node_get_start_column(node));
  }

  // Characters into glyphs: the code page 437 form, or the transliterated
  // one, or an error at the character's place.
  void addText(std::string_view utf8, int line, int column, int highlight, int link, Glyphs& out);

  // Inlines.
  void flatten(cmark_node* node, int highlight, int link, Glyphs& out, int line, int column);
  std::string plainText(cmark_node* node);
  // `line` and `column` are the node's place in the file (a table cell's
  // inlines are parsed on their own, so their nodes' places are relative).
  int linkTo(cmark_node* link, int line, int column);
  int imageLink(cmark_node* image, Glyphs& out, int line, int column);

  // Blocks, each laid out under a prefix for its first and later lines.
  void block(cmark_node* node, const std::u32string& first, const std::u32string& rest);
  void children(cmark_node* node, const std::u32string& first, const std::u32string& rest,
                bool tight);
  void paragraph(const Glyphs& text, const std::u32string& first, const std::u32string& rest);
  bool table(cmark_node* paragraph, const std::u32string& first, const std::u32string& rest);
  void verbatim(const std::string& literal, int firstLine, const std::u32string& first,
                const std::u32string& rest, int highlight);
  void emit(const std::u32string& prefix, const Glyphs& glyphs);
  void blankLine();

  // Pages.
  // `textColumn` is the byte column where the name's text starts.
  void startPage(const std::string& nameUtf8, const Location& where, int level, int textColumn = 1);
  // False when the database has no room for another page (said already).
  bool ensurePage(const Location& where);
  std::string uniqueName(std::string name, std::size_t parent);
  void listChildren();

  Parser& p_;
  std::string path_;
  int width_;
  std::vector<std::string> lines_;
  std::size_t page_ = static_cast<std::size_t>(-1);
  bool pageHasText_ = false;
  // The page whose length has been reported, once for the page.
  std::size_t tooLongReported_ = static_cast<std::size_t>(-1);
  struct Open {
    int level;
    std::size_t page;
  };
  std::vector<Open> headings_;
  std::map<std::size_t, std::vector<std::size_t>> children_;
  std::map<std::string, int> slugUses_;
  // Page names taken (filled from the database when the file starts), and
  // the next number to try after a name taken twice.
  std::set<std::string> names_;
  std::map<std::string, int> numbered_;
  // Links of the current file: a page number, or an anchor resolved later.
  struct Target {
    bool resolved = false;
    std::int16_t page = 0;
    std::string file, slug;
    Location where;
  };
  std::vector<Target> targets_;
  // How deep blocks and inlines nest while they are laid out.
  int depth_ = 0;
  struct Depth {
    explicit Depth(int& d) : d_(d) { ++d_; }
    ~Depth() { --d_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
    int& d_;
  };
  // The prefix with `more` after it, while the prefix takes at most half the
  // width; deeper levels are not indented further.
  std::u32string indent(const std::u32string& prefix, const std::u32string& more) const {
    return static_cast<int>(prefix.size() + more.size()) <= width_ / 2 ? prefix + more : prefix;
  }
};

void MarkdownConverter::addText(std::string_view utf8, int line, int column, int highlight,
                                int link, Glyphs& out) {
  std::size_t bad = 0;
  std::optional<std::u32string> text = decodeUtf8(utf8, &bad);
  if (!text) {
    p_.diag_.error(place(line, column), "this text is not valid UTF-8; save the file as UTF-8");
    return;
  }
  for (std::size_t i = 0; i < text->size(); ++i) {
    char32_t c = (*text)[i];
    Glyph g;
    g.c = c;
    g.line = line;
    g.column = column + static_cast<int>(i);
    g.highlight = highlight;
    g.link = link;
    if (c == U'\t') c = U' ';
    if (std::optional<std::uint8_t> byte = cp437FromUnicode(c)) {
      g.byte = *byte;
      out.push_back(g);
      continue;
    }
    if (p_.options_.transliterate) {
      if (std::optional<std::u32string_view> near = transliteration(c)) {
        for (char32_t x : *near) {
          g.c = x;
          g.byte = *cp437FromUnicode(x);
          out.push_back(g);
        }
        continue;
      }
    }
    Location where{path_, line, line > 0 ? characterColumn(line, column) + static_cast<int>(i) : 0};
    p_.diag_.error(where, noFormMessage(c));
    g.byte = '?';
    out.push_back(g);
  }
}

std::string MarkdownConverter::plainText(cmark_node* node) {
  std::string out;
  for (cmark_node* c = cmark_node_first_child(node); c; c = cmark_node_next(c)) {
    switch (cmark_node_get_type(c)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
      case CMARK_NODE_HTML_INLINE:
        out += cmark_node_get_literal(c);
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        out += ' ';
        break;
      default:
        out += plainText(c);
    }
  }
  return out;
}

// A link's target: a page of this run, or nothing (-1) for what is shown as
// text (an address with a scheme, a file that is not Markdown of this run).
int MarkdownConverter::linkTo(cmark_node* link, int line, int column) {
  const std::string url = cmark_node_get_url(link) ? cmark_node_get_url(link) : "";
  if (url.empty() || hasScheme(url) || url.rfind("//", 0) == 0) return -1;
  std::size_t hash = url.find('#');
  std::string file = percentDecoded(url.substr(0, hash));
  std::string slug = hash == std::string::npos ? "" : percentDecoded(url.substr(hash + 1));
  std::string target = path_;
  if (!file.empty()) {
    std::filesystem::path path(file);
    if (path.is_relative()) path = std::filesystem::path(path_).parent_path() / path;
    target = path.lexically_normal().string();
    const auto& files = p_.markdown_.files;
    if (std::find(files.begin(), files.end(), target) == files.end()) {
      if (isMarkdownName(target))
        p_.diag_.warning(place(line, column),
                         "the link leads to '" + file +
                             "', which is not converted with this file, so it "
                             "is shown as text; name it on the command line too");
      return -1;
    }
  }
  Target t;
  t.file = target;
  t.slug = lowerAscii(slug);
  t.where = place(line, column);
  targets_.push_back(std::move(t));
  return static_cast<int>(targets_.size() - 1);
}

// A PNG image becomes a page of its own with the picture and its text as a
// caption; the text shows "[alt]" as the link to it. Any other image is shown
// as its text.
int MarkdownConverter::imageLink(cmark_node* image, Glyphs& out, int line, int column) {
  const std::string url = cmark_node_get_url(image) ? cmark_node_get_url(image) : "";
  std::string alt = plainText(image);
  std::string lower = lowerAscii(url);
  bool png = !hasScheme(url) && lower.size() > 4 && lower.substr(lower.size() - 4) == ".png";
  if (!png || p_.db_.pages.size() + 1 >= kMaxPages) {
    addText("[image: " + (alt.empty() ? url : alt) + "]", line, column, -1, -1, out);
    return -1;
  }
  std::filesystem::path path(percentDecoded(url));
  if (path.is_relative()) path = std::filesystem::path(path_).parent_path() / path;
  const std::string file = path.lexically_normal().string();
  errno = 0;
  std::optional<std::string> bytes = p_.options_.readFile(file);
  Location where = place(line, column);
  if (!bytes) {
    p_.diag_.error(where, "cannot read the picture '" + file + "'" + unreadableNote(file, errno) +
                              "; check the file name");
    return -1;
  }
  Picture picture;
  picture.placement[0] = 'C';
  picture.placement[1] = 'C';
  std::string problem;
  if (!pictureFromPng(*bytes, 0, picture, problem)) {
    p_.diag_.error(where, "the picture '" + file + "' " + problem);
    return -1;
  }
  if (std::string fits = pictureFitsScreen(picture); !fits.empty())
    p_.diag_.warning(where, "the picture '" + file + "' " + fits);
  std::string label = alt.empty() ? std::filesystem::path(file).filename().string() : alt;
  std::size_t number = p_.addPage(where);
  Page& page = p_.db_.pages[number];
  page.pictures.push_back(std::move(picture));
  page.flags = kFlagPicture;
  Glyphs caption;
  addText(label, line, column, -1, -1, caption);
  std::string name;
  for (const Glyph& g : caption) name += static_cast<char>(g.byte);
  page.lines.push_back(name);
  page.hasName = true;
  page.name = uniqueName(name.substr(0, kMaxNameLength), page_);
  Target t;
  t.resolved = true;
  t.page = static_cast<std::int16_t>(number);
  targets_.push_back(t);
  int id = static_cast<int>(targets_.size() - 1);
  addText("[" + label + "]", line, column, -1, id, out);
  return id;
}

void MarkdownConverter::flatten(cmark_node* node, int highlight, int link, Glyphs& out,
                                int lineOffset, int columnOffset) {
  // Inlines nested deeper than anyone writes are taken as their text.
  const Depth depth(depth_);
  if (depth_ > kMaxDepth) {
    addText(plainText(node), cmark_node_get_start_line(node) + lineOffset,
            cmark_node_get_start_column(node), highlight, link, out);
    return;
  }
  for (cmark_node* c = cmark_node_first_child(node); c; c = cmark_node_next(c)) {
    int line = cmark_node_get_start_line(c) + lineOffset;
    int column = cmark_node_get_start_column(c);
    if (cmark_node_get_start_line(c) == 1) column += columnOffset;
    switch (cmark_node_get_type(c)) {
      case CMARK_NODE_TEXT:
        addText(cmark_node_get_literal(c), line, column, highlight, link, out);
        break;
      case CMARK_NODE_CODE:
        // The text of a code span starts after its backtick.
        addText(cmark_node_get_literal(c), line, column + 1, link >= 0 ? highlight : kCodeKind,
                link, out);
        break;
      case CMARK_NODE_SOFTBREAK: {
        Glyph g;
        g.link = link;
        g.highlight = highlight;
        out.push_back(g);
        break;
      }
      case CMARK_NODE_LINEBREAK: {
        Glyph g;
        g.c = kHardBreak;
        out.push_back(g);
        break;
      }
      case CMARK_NODE_HTML_INLINE: {
        std::string html = lowerAscii(cmark_node_get_literal(c));
        if (html.rfind("<br", 0) == 0) {
          Glyph g;
          g.c = kHardBreak;
          out.push_back(g);
        } else if (html.rfind("<!--", 0) != 0) {
          addText(cmark_node_get_literal(c), line, column, highlight, link, out);
        }
        break;
      }
      case CMARK_NODE_EMPH:
        flatten(c, link >= 0 ? highlight : kEmphasisKind, link, out, lineOffset, columnOffset);
        break;
      case CMARK_NODE_STRONG:
        flatten(c, link >= 0 ? highlight : kStrongKind, link, out, lineOffset, columnOffset);
        break;
      case CMARK_NODE_LINK: {
        int target = link >= 0 ? link : linkTo(c, line, column);
        if (target >= 0) {
          flatten(c, -1, target, out, lineOffset, columnOffset);
          break;
        }
        // Shown as text: the text, and the address where it says more.
        flatten(c, highlight, link, out, lineOffset, columnOffset);
        std::string url = cmark_node_get_url(c) ? cmark_node_get_url(c) : "";
        std::string shown = url.rfind("mailto:", 0) == 0 ? url.substr(7) : url;
        if (!url.empty() && plainText(c) != shown)
          addText(" <" + url + ">", line, column, highlight, link, out);
        break;
      }
      case CMARK_NODE_IMAGE:
        if (link >= 0)
          addText("[" + plainText(c) + "]", line, column, highlight, link, out);
        else
          imageLink(c, out, line, column);
        break;
      default:
        flatten(c, highlight, link, out, lineOffset, columnOffset);
    }
  }
}

// ---------------------------------------------------------------------------
// Laying out.

void MarkdownConverter::emit(const std::u32string& prefix, const Glyphs& glyphs) {
  Page& page = p_.db_.pages[page_];
  std::string text;
  for (char32_t c : prefix) text += static_cast<char>(*cp437FromUnicode(c));
  const std::size_t start = text.size();
  for (const Glyph& g : glyphs) text += static_cast<char>(g.byte);
  while (!text.empty() && text.back() == ' ' && text.size() > start) text.pop_back();
  const std::size_t lineNumber = page.lines.size();
  // Past the lines a page or its spans reach, one message for the page.
  auto tooLong = [&](const Glyph& g, const std::string& what) {
    if (tooLongReported_ != page_)
      p_.diag_.error(place(g.line, g.column),
                     what + "; this is line " + std::to_string(lineNumber + 1) + " of the page '" +
                         cp437ToUtf8(page.name) + "', so add a heading before it to split it");
    tooLongReported_ = page_;
  };
  if (lineNumber >= 65535) {
    if (!glyphs.empty()) tooLong(glyphs.front(), "a page holds at most 65535 lines");
    return;
  }
  // Runs of one link, and runs of one highlight outside links, are spans.
  for (std::size_t i = 0; i < glyphs.size() && start + i < text.size();) {
    std::size_t j = i + 1;
    const Glyph& g = glyphs[i];
    auto same = [&](const Glyph& h) {
      return g.link >= 0 ? h.link == g.link : h.link < 0 && h.highlight == g.highlight;
    };
    while (j < glyphs.size() && start + j < text.size() && same(glyphs[j])) ++j;
    // Blanks at a span's ends are not part of it.
    std::size_t a = i, b = j;
    while (a < b && glyphs[a].byte == ' ') ++a;
    while (b > a && glyphs[b - 1].byte == ' ') --b;
    if (a < b && (g.link >= 0 || g.highlight >= 0) && start + b <= 255 &&
        lineNumber >= kMaxSpanLines) {
      tooLong(glyphs[a], "a link or highlight must lie within the first 8192 lines of its page");
    } else if (a < b && (g.link >= 0 || g.highlight >= 0) && start + b <= 255) {
      Span span;
      span.line = static_cast<std::uint16_t>(lineNumber);
      span.column = static_cast<std::uint8_t>(start + a);
      span.length = static_cast<std::uint8_t>(b - a);
      if (g.link >= 0) {
        const Target& t = targets_[g.link];
        span.target = t.page;
        page.links.push_back(span);
        if (!t.resolved)
          p_.markdown_.links.push_back({t.where, t.file, t.slug, page_, page.links.size() - 1});
      } else {
        span.kind = static_cast<std::uint8_t>(g.highlight);
        page.highlights.push_back(span);
      }
    }
    i = j;
  }
  page.lines.push_back(std::move(text));
  p_.pageStates_[page_].kept.push_back(true);
  pageHasText_ = true;
}

void MarkdownConverter::blankLine() {
  if (!pageHasText_) return;
  Page& page = p_.db_.pages[page_];
  if (!page.lines.empty() && page.lines.back().empty()) return;
  emit(U"", {});
}

// Greedy wrapping at blanks; a word longer than the line is cut.
void MarkdownConverter::paragraph(const Glyphs& text, const std::u32string& first,
                                  const std::u32string& rest) {
  const std::u32string* prefix = &first;
  Glyphs line;
  bool emitted = false;
  auto room = [&] { return std::max<int>(8, width_ - static_cast<int>(prefix->size())); };
  auto flush = [&] {
    emit(*prefix, line);
    line.clear();
    prefix = &rest;
    emitted = true;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i].c == kHardBreak) {
      flush();
      ++i;
      continue;
    }
    if (text[i].c == U' ' || text[i].c == U'\t') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j].c != U' ' && text[j].c != U'\t' && text[j].c != kHardBreak)
      ++j;
    Glyphs word(text.begin() + static_cast<std::ptrdiff_t>(i),
                text.begin() + static_cast<std::ptrdiff_t>(j));
    const Glyph space = i > 0 ? text[i - 1] : Glyph{};
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > room()) flush();
    if (!line.empty()) {
      Glyph blank = space;
      blank.byte = ' ';
      blank.c = U' ';
      // A blank inside a link or highlight keeps the span whole.
      if (!(blank.link >= 0 && blank.link == word.front().link)) blank.link = -1;
      if (blank.highlight != word.front().highlight) blank.highlight = -1;
      line.push_back(blank);
    }
    for (const Glyph& g : word) {
      if (static_cast<int>(line.size()) >= room()) flush();
      line.push_back(g);
    }
    i = j;
  }
  if (!line.empty() || !emitted) flush();
}

void MarkdownConverter::verbatim(const std::string& literal, int firstLine,
                                 const std::u32string& first, const std::u32string& rest,
                                 int highlight) {
  std::string_view all = literal;
  if (!all.empty() && all.back() == '\n') all.remove_suffix(1);
  const std::u32string* prefix = &first;
  int line = firstLine;
  while (true) {
    std::size_t end = all.find('\n');
    std::string_view text = all.substr(0, end);
    Glyphs glyphs;
    Glyphs raw;
    addText(text, line, 1, highlight, -1, raw);
    for (const Glyph& g : raw) {
      if (g.c == U'\t') {
        Glyph blank = g;
        blank.byte = ' ';
        do glyphs.push_back(blank);
        while (glyphs.size() % kTabWidth != 0);
      } else {
        glyphs.push_back(g);
      }
    }
    // Longer lines than the width go on in the next line, broken at a blank
    // where there is one in the second half, so nothing is cut.
    const std::size_t room =
        static_cast<std::size_t>(std::max<int>(8, width_ - static_cast<int>(prefix->size())));
    std::size_t at = 0;
    do {
      std::size_t end = std::min(glyphs.size(), at + room);
      if (end < glyphs.size()) {
        std::size_t blank = end;
        while (blank > at + room / 2 && glyphs[blank - 1].byte != ' ') --blank;
        if (blank > at + room / 2) end = blank;
      }
      Glyphs part(glyphs.begin() + static_cast<std::ptrdiff_t>(at),
                  glyphs.begin() + static_cast<std::ptrdiff_t>(end));
      emit(*prefix, part);
      prefix = &rest;
      at = end;
    } while (at < glyphs.size());
    ++line;
    if (end == std::string_view::npos) break;
    all.remove_prefix(end + 1);
  }
}

// A paragraph whose second line is a pipe table's delimiter row is a table.
bool MarkdownConverter::table(cmark_node* node, const std::u32string& first,
                              const std::u32string& rest) {
  const int top = cmark_node_get_start_line(node);
  const int bottom = cmark_node_get_end_line(node);
  if (bottom - top < 1 || top < 1 || static_cast<std::size_t>(bottom) > lines_.size()) return false;
  struct Cell {
    std::string text;
    int column;  // byte column of the cell's text in its line
  };
  auto split = [&](int number) {
    const std::string& line = lines_[number - 1];
    std::vector<Cell> cells;
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '>')) ++i;
    if (i < line.size() && line[i] == '|') ++i;
    std::string text;
    int start = static_cast<int>(i) + 1;
    bool code = false;
    for (; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
        text += '|';
        ++i;
        continue;
      }
      if (line[i] == '`') code = !code;
      if (line[i] == '|' && !code) {
        cells.push_back({text, start});
        text.clear();
        start = static_cast<int>(i) + 2;
        continue;
      }
      text += line[i];
    }
    std::size_t last = text.find_first_not_of(" \t");
    if (last != std::string::npos) cells.push_back({text, start});
    return cells;
  };
  std::vector<Cell> delimiters = split(top + 1);
  if (delimiters.empty()) return false;
  std::vector<char> align;
  for (const Cell& d : delimiters) {
    std::string t = d.text;
    t.erase(0, t.find_first_not_of(" \t"));
    t.erase(t.find_last_not_of(" \t") + 1);
    if (t.empty() || t.find_first_not_of(":-") != std::string::npos ||
        t.find('-') == std::string::npos)
      return false;
    align.push_back(t.size() > 1 && t.front() == ':' && t.back() == ':' ? 'c'
                    : t.back() == ':'                                   ? 'r'
                                                                        : 'l');
  }
  if (lines_[top - 1].find('|') == std::string::npos) return false;
  const std::size_t columns = align.size();
  // Columns of at least 3 characters and their separators must fit.
  if (static_cast<int>(6 * columns) - 3 > width_ - static_cast<int>(first.size())) return false;
  // Each cell's text as glyphs, through the inline parser.
  std::vector<std::vector<Glyphs>> rows;
  for (int number = top; number <= bottom; ++number) {
    if (number == top + 1) continue;
    std::vector<Cell> cells = split(number);
    std::vector<Glyphs> row(columns);
    for (std::size_t k = 0; k < cells.size() && k < columns; ++k) {
      NodePtr doc(
          cmark_parse_document(cells[k].text.data(), cells[k].text.size(), CMARK_OPT_SOURCEPOS));
      cmark_node* para = cmark_node_first_child(doc.get());
      if (para != nullptr)
        flatten(para, number == top ? kStrongKind : -1, -1, row[k], number - 1,
                cells[k].column - 1);
    }
    rows.push_back(std::move(row));
  }
  // Column widths: each its widest cell, narrowed fairly when they do not fit.
  std::vector<std::size_t> widths(columns, 1);
  for (const auto& row : rows)
    for (std::size_t k = 0; k < columns; ++k) widths[k] = std::max(widths[k], row[k].size());
  const int separators = static_cast<int>(3 * (columns - 1));
  const std::size_t room = static_cast<std::size_t>(std::max<int>(
      static_cast<int>(columns) * 3, width_ - static_cast<int>(first.size()) - separators));
  while (true) {
    std::size_t total = 0;
    for (std::size_t w : widths) total += w;
    if (total <= room) break;
    auto widest = std::max_element(widths.begin(), widths.end());
    if (*widest <= 3) break;
    --*widest;
  }
  // Each cell wrapped within its column, then the rows side by side.
  auto wrapCell = [&](const Glyphs& text, std::size_t width) {
    std::vector<Glyphs> out(1);
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i].c == U' ') {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < text.size() && text[j].c != U' ') ++j;
      std::size_t length = j - i;
      Glyphs& line = out.back();
      if (!line.empty() && line.size() + 1 + length > width) out.emplace_back();
      if (!out.back().empty()) {
        Glyph blank = text[i - 1];
        blank.byte = ' ';
        if (blank.link != text[i].link) blank.link = -1;
        if (blank.highlight != text[i].highlight) blank.highlight = -1;
        out.back().push_back(blank);
      }
      for (std::size_t k = i; k < j; ++k) {
        if (out.back().size() >= width) out.emplace_back();
        out.back().push_back(text[k]);
      }
      i = j;
    }
    return out;
  };
  Glyph bar;
  bar.byte = *cp437FromUnicode(kQuoteBar);
  const std::u32string* prefix = &first;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::vector<Glyphs>> cells;
    std::size_t height = 1;
    for (std::size_t k = 0; k < columns; ++k) {
      cells.push_back(wrapCell(rows[r][k], widths[k]));
      height = std::max(height, cells.back().size());
    }
    for (std::size_t h = 0; h < height; ++h) {
      Glyphs line;
      for (std::size_t k = 0; k < columns; ++k) {
        Glyphs text = h < cells[k].size() ? cells[k][h] : Glyphs{};
        std::size_t pad = widths[k] - std::min(widths[k], text.size());
        std::size_t before = align[k] == 'r' ? pad : align[k] == 'c' ? pad / 2 : 0;
        line.insert(line.end(), before, Glyph{});
        line.insert(line.end(), text.begin(), text.end());
        line.insert(line.end(), pad - before, Glyph{});
        if (k + 1 < columns) {
          line.push_back(Glyph{});
          line.push_back(bar);
          line.push_back(Glyph{});
        }
      }
      emit(*prefix, line);
      prefix = &rest;
    }
    if (r == 0) {
      Glyph rule;
      rule.byte = *cp437FromUnicode(kRule);
      Glyph cross;
      cross.byte = *cp437FromUnicode(kCross);
      Glyphs line;
      for (std::size_t k = 0; k < columns; ++k) {
        line.insert(line.end(), widths[k], rule);
        if (k + 1 < columns) {
          line.push_back(rule);
          line.push_back(cross);
          line.push_back(rule);
        }
      }
      emit(*prefix, line);
    }
  }
  return true;
}

void MarkdownConverter::children(cmark_node* node, const std::u32string& first,
                                 const std::u32string& rest, bool tight) {
  bool firstChild = true;
  for (cmark_node* c = cmark_node_first_child(node); c; c = cmark_node_next(c)) {
    if (!firstChild && !tight) blankLine();
    block(c, firstChild ? first : rest, rest);
    firstChild = false;
  }
}

void MarkdownConverter::block(cmark_node* node, const std::u32string& first,
                              const std::u32string& rest) {
  const Depth depth(depth_);
  if (depth_ > kMaxDepth) {
    Glyphs text;
    addText(plainText(node), cmark_node_get_start_line(node), cmark_node_get_start_column(node), -1,
            -1, text);
    paragraph(text, first, rest);
    return;
  }
  switch (cmark_node_get_type(node)) {
    case CMARK_NODE_PARAGRAPH: {
      if (table(node, first, rest)) return;
      Glyphs text;
      flatten(node, -1, -1, text, 0, 0);
      paragraph(text, first, rest);
      return;
    }
    case CMARK_NODE_HEADING: {  // inside a list or quote: a line of its own
      Glyphs text;
      flatten(node, kStrongKind, -1, text, 0, 0);
      paragraph(text, first, rest);
      return;
    }
    case CMARK_NODE_BLOCK_QUOTE: {
      std::u32string bar = std::u32string(1, kQuoteBar) + U" ";
      children(node, indent(first, bar), indent(rest, bar), false);
      return;
    }
    case CMARK_NODE_LIST: {
      const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
      const bool tight = cmark_node_get_list_tight(node) != 0;
      int number = cmark_node_get_list_start(node);
      bool firstItem = true;
      for (cmark_node* item = cmark_node_first_child(node); item; item = cmark_node_next(item)) {
        if (!firstItem && !tight) blankLine();
        std::u32string marker;
        if (ordered) {
          for (char c : std::to_string(number++) + ". ") marker += static_cast<char32_t>(c);
        } else {
          marker = std::u32string(1, kBullet) + U" ";
        }
        std::u32string itemFirst = indent(firstItem ? first : rest, marker);
        std::u32string itemRest = indent(rest, std::u32string(marker.size(), U' '));
        if (cmark_node_first_child(item) == nullptr)
          emit(itemFirst, {});
        else
          children(item, itemFirst, itemRest, tight);
        firstItem = false;
      }
      return;
    }
    case CMARK_NODE_CODE_BLOCK: {
      // A fenced block's literal starts on the line after its fence.
      const int start = cmark_node_get_start_line(node);
      bool fenced = false;
      if (start >= 1 && static_cast<std::size_t>(start) <= lines_.size()) {
        const std::string& line = lines_[start - 1];
        std::size_t at = line.find_first_not_of(" \t>");
        fenced = at != std::string::npos &&
                 (line.compare(at, 3, "```") == 0 || line.compare(at, 3, "~~~") == 0);
      }
      verbatim(cmark_node_get_literal(node), cmark_node_get_start_line(node) + (fenced ? 1 : 0),
               indent(first, U"  "), indent(rest, U"  "), -1);
      return;
    }
    case CMARK_NODE_HTML_BLOCK: {
      std::string html = cmark_node_get_literal(node);
      std::size_t start = html.find_first_not_of(" \t\n");
      if (start != std::string::npos && html.compare(start, 4, "<!--") == 0) return;
      verbatim(html, cmark_node_get_start_line(node), first, rest, -1);
      return;
    }
    case CMARK_NODE_THEMATIC_BREAK: {
      Glyph rule;
      rule.byte = *cp437FromUnicode(kRule);
      emit(first, Glyphs(static_cast<std::size_t>(
                             std::max<int>(1, width_ - static_cast<int>(first.size()))),
                         rule));
      return;
    }
    default:
      children(node, first, rest, false);
  }
}

// ---------------------------------------------------------------------------
// Pages.

std::string MarkdownConverter::uniqueName(std::string name, std::size_t parent) {
  auto take = [&](const std::string& candidate) { return names_.insert(candidate).second; };
  if (take(name)) return name;
  if (parent < p_.db_.pages.size()) {
    std::string qualified = name + " (" + p_.db_.pages[parent].name + ")";
    qualified = qualified.substr(0, kMaxNameLength);
    if (take(qualified)) return qualified;
  }
  const std::string base = name.substr(0, kMaxNameLength - 6);
  int& next = numbered_[base];
  if (next < 2) next = 2;
  while (true) {
    std::string numbered = base + " " + std::to_string(next++);
    if (take(numbered)) return numbered;
  }
}

void MarkdownConverter::startPage(const std::string& nameUtf8, const Location& where, int level,
                                  int textColumn) {
  while (!headings_.empty() && headings_.back().level >= level) headings_.pop_back();
  const std::size_t parent =
      headings_.empty() ? static_cast<std::size_t>(-1) : headings_.back().page;
  Glyphs name;
  addText(nameUtf8, where.line, textColumn, -1, -1, name);
  std::string bytes;
  for (const Glyph& g : name) bytes += static_cast<char>(g.byte);
  page_ = p_.addPage(where);
  pageHasText_ = false;
  Page& page = p_.db_.pages[page_];
  page.hasName = true;
  page.name = uniqueName(
      bytes.empty() ? std::string("(untitled)") : bytes.substr(0, kMaxNameLength), parent);
  if (parent != static_cast<std::size_t>(-1)) children_[parent].push_back(page_);
  headings_.push_back({level, page_});
  p_.markdown_.headingPages.push_back(static_cast<std::int16_t>(page_));
}

// Text before the first heading goes on a page named after the file.
bool MarkdownConverter::ensurePage(const Location& where) {
  if (page_ != static_cast<std::size_t>(-1)) return true;
  if (p_.db_.pages.size() + 1 >= kMaxPages) {
    p_.diag_.error(where,
                   "a database holds at most 32767 pages; split the files into several "
                   "databases");
    return false;
  }
  startPage(std::filesystem::path(path_).stem().string(), where, 0);
  p_.markdown_.anchors.push_back({path_, "", static_cast<std::int16_t>(page_)});
  return true;
}

void MarkdownConverter::listChildren() {
  for (const auto& [parent, pages] : children_) {
    page_ = parent;
    pageHasText_ = !p_.db_.pages[parent].lines.empty();
    blankLine();
    for (std::size_t child : pages) {
      Target t;
      t.resolved = true;
      t.page = static_cast<std::int16_t>(child);
      targets_.push_back(t);
      Glyphs line;
      for (char c : p_.db_.pages[child].name) {
        Glyph g;
        g.byte = static_cast<std::uint8_t>(c);
        g.c = cp437ToUnicode(g.byte);
        g.link = static_cast<int>(targets_.size() - 1);
        line.push_back(g);
      }
      emit(U"  ", line);
    }
  }
}

void MarkdownConverter::run(const std::string& text) {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::size_t bad = 0;
    if (!decodeUtf8(lines_[i], &bad)) {
      p_.diag_.error(place(static_cast<int>(i) + 1, static_cast<int>(bad) + 1),
                     "this line is not valid UTF-8; save the file as UTF-8");
      return;
    }
  }
  NodePtr doc(cmark_parse_document(text.data(), text.size(), CMARK_OPT_SOURCEPOS));
  if (!doc) {
    p_.diag_.error({path_, 0, 0}, "cannot parse this file as Markdown");
    return;
  }
  p_.markdown_.any = true;
  bool firstHeading = true;
  for (cmark_node* node = cmark_node_first_child(doc.get()); node; node = cmark_node_next(node)) {
    // Room for the index page too.
    if (p_.db_.pages.size() + 1 >= kMaxPages && cmark_node_get_type(node) == CMARK_NODE_HEADING) {
      p_.diag_.error(placeOf(node),
                     "a database holds at most 32767 pages; this heading would make one more, so "
                     "split the files into several databases");
      break;
    }
    if (cmark_node_get_type(node) == CMARK_NODE_HEADING) {
      const int level = cmark_node_get_heading_level(node);
      const std::string name = plainText(node);
      const bool fileStart = page_ == static_cast<std::size_t>(-1);
      cmark_node* text = cmark_node_first_child(node);
      startPage(name, placeOf(node), level, text ? cmark_node_get_start_column(text) : 1);
      if (fileStart) p_.markdown_.anchors.push_back({path_, "", static_cast<std::int16_t>(page_)});
      std::string slug = slugOf(name);
      int uses = slugUses_[slug]++;
      if (uses > 0) slug += "-" + std::to_string(uses);
      p_.markdown_.anchors.push_back({path_, lowerAscii(slug), static_cast<std::int16_t>(page_)});
      if (firstHeading && level == 1 && !p_.titleSeen_ && !p_.db_.hasTitle) {
        Page& page = p_.db_.pages[page_];
        p_.db_.hasTitle = true;
        p_.db_.title = page.name.substr(0, kMaxTitleLength);
      }
      firstHeading = false;
      continue;
    }
    if (!ensurePage(placeOf(node))) return;
    blankLine();
    block(node, U"", U"");
  }
  if (!ensurePage({path_, 1, 1})) return;
  listChildren();
}

}  // namespace parser

namespace parser {

void Parser::parseMarkdown(const std::string& path, const std::string& text) {
  if (std::find(markdown_.files.begin(), markdown_.files.end(), path) == markdown_.files.end())
    markdown_.files.push_back(path);
  MarkdownConverter converter(*this, path, text);
  converter.run(text);
}

void Parser::finishMarkdown() {
  if (!markdown_.any) return;
  for (const MarkdownState::PendingLink& link : markdown_.links) {
    const MarkdownState::Anchor* found = nullptr;
    for (const MarkdownState::Anchor& a : markdown_.anchors)
      if (a.file == link.file && a.slug == link.slug) {
        found = &a;
        break;
      }
    if (found == nullptr) {
      std::string known;
      int listed = 0;
      for (const MarkdownState::Anchor& a : markdown_.anchors)
        if (a.file == link.file && !a.slug.empty() && listed++ < 8) known += " #" + a.slug;
      diag_.error(link.where, link.slug.empty()
                                  ? "the link leads to '" + link.file +
                                        "', which holds no page; give it a heading or text"
                                  : "no heading of '" + link.file + "' has the anchor '#" +
                                        link.slug + "'" +
                                        (known.empty() ? "" : "; its headings are" + known));
      continue;
    }
    db_.pages[link.page].links[link.link].target = found->page;
  }
  auto redirected = [&](std::int16_t key) {
    for (const Redirect& r : db_.redirects)
      if (r.key == key) return true;
    return false;
  };
  if (markdown_.firstIsMarkdown && !redirected(-8) && !db_.pages.empty()) {
    db_.redirects.push_back({-8, 0});
    redirectWhere_.push_back({firstFile_, 0, 0});
  }
  if (!redirected(-7) && !markdown_.headingPages.empty() && db_.pages.size() < kMaxPages) {
    // Every heading's page, by name, as the index the topic lookups read.
    std::vector<std::int16_t> pages = markdown_.headingPages;
    std::stable_sort(pages.begin(), pages.end(), [&](std::int16_t a, std::int16_t b) {
      return lowerAscii(db_.pages[a].name) < lowerAscii(db_.pages[b].name);
    });
    std::set<std::string> taken;
    for (const Page& page : db_.pages)
      if (page.hasName) taken.insert(page.name);
    auto freeName = [&](const std::string& base) {
      std::string name = base;
      for (int n = 2; taken.count(name); ++n) name = base + " " + std::to_string(n);
      taken.insert(name);
      return name;
    };
    const std::string name = freeName("Index");
    // A page's record and the viewer's memory hold some thousand entries:
    // a longer index goes on in pages of its own, each reached from the last
    // line of the one before. An entry costs its text, its end, its link and
    // its place in the line index.
    constexpr std::size_t kIndexPageBytes = 16384;
    constexpr auto entryBytes = [](const std::string& text) { return text.size() + 1 + 6 + 2; };
    static_assert(kIndexPageBytes / 9 < kMaxSpanLines,
                  "the links of a page lie on its first lines");
    std::size_t index = addPage({firstFile_, 0, 0});
    const std::size_t first = index;
    db_.pages[index].hasName = true;
    db_.pages[index].name = name;
    std::size_t used = 0;
    int part = 1;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      used += entryBytes(db_.pages[pages[i]].name);
      if (i > 0 && used > kIndexPageBytes) {
        used = entryBytes(db_.pages[pages[i]].name);
        if (db_.pages.size() >= kMaxPages) {
          diag_.error({firstFile_, 0, 0},
                      "a database holds at most 32767 pages, too few for every heading's page "
                      "and the pages of their index; convert the files into several databases");
          break;
        }
        const std::size_t next = addPage({firstFile_, 0, 0});
        db_.pages[next].hasName = true;
        db_.pages[next].name = freeName(name + " (" + std::to_string(++part) + ")");
        Page& page = db_.pages[index];
        const std::string more = "More: " + db_.pages[next].name;
        page.links.push_back({static_cast<std::uint16_t>(page.lines.size()), 6,
                              static_cast<std::uint8_t>(more.size() - 6), 0,
                              static_cast<std::int16_t>(next)});
        page.lines.push_back(more);
        pageStates_[index].kept.push_back(true);
        index = next;
      }
      const std::int16_t target = pages[i];
      Page& page = db_.pages[index];
      Span span;
      span.line = static_cast<std::uint16_t>(page.lines.size());
      span.length =
          static_cast<std::uint8_t>(std::min<std::size_t>(db_.pages[target].name.size(), 255));
      span.target = target;
      page.lines.push_back(db_.pages[target].name);
      pageStates_[index].kept.push_back(true);
      if (span.length > 0) page.links.push_back(span);
    }
    db_.redirects.push_back({-7, static_cast<std::int16_t>(first)});
    redirectWhere_.push_back({firstFile_, 0, 0});
  }
}

}  // namespace parser
}  // namespace mirvo::authoring
