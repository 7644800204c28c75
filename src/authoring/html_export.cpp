// The web export: the site's pages, its navigation bars and its style sheet.
//
// A target becomes a file as the viewer would follow it: a command code is
// handled as the command (browsing and the about page have a web form, the
// others are the viewer's alone), any other number goes through the
// redirect table to a page. Spans are painted as the kernel paints cells:
// links first, then highlights over them, kind 7 keeping the text colour.
// Addresses in the text (http://, https://, mailto:) outside the links are
// links too, the ones the terminal face shows as its hyperlinks.
#include "authoring/html_export.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "authoring/code_page.h"
#include "authoring/picture.h"
#include "config/colors.h"
#include "config/config_file.h"
#include "mirvo_version.h"
#include "platform/machine/text_urls.h"
#include "ui/strings.h"
#include "vocabulary/commands.h"

namespace mirvo::authoring {
namespace {

constexpr const char* kStyleFile = "style.css";
constexpr const char* kTopicsFile = "topics.html";
constexpr const char* kAboutFile = "about.html";
// The viewer reads a setting into a buffer of this size, a command line
// of a command page into a smaller one.
constexpr std::size_t kSettingBuffer = 256;
constexpr std::size_t kCommandBuffer = 132;
// Kind 7 has no attribute of its own: its cells keep the page text colour.
constexpr int kColouredKinds = 7;
// The text area of the full-screen window, which a page's "Fill" covers.
constexpr std::size_t kFillColumns = 78;
constexpr std::size_t kFillRows = 21;
// Browsing passes over notes, command pages and title pages.
constexpr std::uint32_t kSkippedByBrowsing = kFlagNote | kFlagCommand | kFlagTitlePage;

// The scheme entries the span kinds 0 to 6 are painted with.
constexpr int kSpanEntries[kColouredKinds] = {
    ui::kColorLink,  ui::kColorHighlight1, ui::kColorHighlight2, ui::kColorHighlight3,
    ui::kColorSpan4, ui::kColorSpan5,      ui::kColorSpan6};

// A button or an item of the database's menu, read as the viewer reads it.
struct Entry {
  std::int16_t command = 0;
  std::uint8_t hotLetter = 0;
  std::uint8_t hotPosition = 0;
  std::string label;  // code page 437
};

// The built-in bar's buttons that lead somewhere in a site; the others
// search, list files, exit or go back, which only the viewer (or, going
// back, the browser) does.
const Entry kBuiltInButtons[] = {
    {pgHelp, 0, 0, "F1:Help"},        {pgHome, 'O', 4, "F2:Home"},
    {pgIndex, 'I', 3, "F3:Index"},    {cmdBrowsePrev, '-', 3, " <<- "},
    {cmdBrowseNext, '+', 1, " +>> "},
};

// "page-00012": page numbers in five digits, so the names sort in page order.
std::string pageStem(int page) {
  char stem[24];
  std::snprintf(stem, sizeof stem, "page-%05d", page);
  return stem;
}

// Code page 437 text as escaped HTML text in UTF-8.
std::string htmlText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) {
    switch (b) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(b)));
    }
  }
  return out;
}

std::string cssColour(int index) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", kEgaColors[static_cast<std::size_t>(index & 0x0F)]);
  return text;
}

// An attribute byte as CSS; bit 7 is a bright background, as the viewer
// sets the adapter.
std::string cssAttribute(std::uint8_t attribute) {
  return "color:" + cssColour(attribute & 0x0F) + ";background:" + cssColour(attribute >> 4) + ";";
}

std::string cssForeground(std::uint8_t attribute) {
  return "color:" + cssColour(attribute & 0x0F) + ";";
}

std::string styleSheet(const ui::ColorScheme& s) {
  std::string css =
      "html,body{margin:0;padding:0}\n"
      "body{width:max-content;" +
      cssAttribute(s[ui::kColorPageText]) +
      "font:16px/1.25 \"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,Consolas,monospace}\n"
      "a{color:inherit;text-decoration:none}\n"
      "nav{display:flex;flex-wrap:wrap;align-items:baseline;white-space:pre;padding:0 1ch}\n"
      ".menubar{" +
      cssAttribute(s[ui::kColorMenu]) + "}\n.menubar .hot{" + cssForeground(s[ui::kColorMenuHot]) +
      "}\n.menubar .sep{" + cssForeground(s[ui::kColorMenuSeparator]) + "}\n.shortname{" +
      cssForeground(s[ui::kColorMenuHot]) + "margin-left:auto}\n.buttonbar{" +
      cssAttribute(s[ui::kColorButtonText]) + "}\n.buttonbar .hot{" +
      cssForeground(s[ui::kColorButtonHot]) + "}\n.buttonbar .sep{" +
      cssForeground(s[ui::kColorButtonSeparator]) +
      "}\n"
      "nav a:hover,nav a:focus,nav a:hover .hot,nav a:focus .hot,details.menu[open]>summary,"
      "details.menu[open]>summary .hot{" +
      cssAttribute(s[ui::kColorSelected]) +
      "}\n"
      "details.menu{position:relative}\n"
      "details.menu>summary{list-style:none;cursor:pointer;padding:0 1ch}\n"
      "details.menu>summary::-webkit-details-marker{display:none}\n"
      "details.menu ul{position:absolute;left:0;top:100%;z-index:1;margin:0;padding:0;"
      "list-style:none;min-width:100%;border:1px solid " +
      cssColour(s[ui::kColorMenu] & 0x0F) + ";" + cssAttribute(s[ui::kColorMenu]) +
      "}\n"
      "details.menu li a{display:block;padding:0 1ch}\n"
      "details.menu li.separator{border-top:1px solid " +
      cssColour(s[ui::kColorMenu] & 0x0F) +
      ";margin:.5em 0}\n"
      "main{width:max-content;min-width:78ch;padding:0 1ch;border:1px solid " +
      cssColour(s[ui::kColorFrame] & 0x0F) + ";" + cssAttribute(s[ui::kColorPageText]) +
      "}\n"
      "main.note{border-style:double;border-width:3px;min-width:0}\n"
      "h1{font:inherit;margin:0;text-align:center}\n"
      "h1 span{" +
      cssAttribute(s[ui::kColorPageName]) +
      "}\n"
      "pre{font:inherit;line-height:normal;margin:0}\n";
  for (int k = 0; k < kColouredKinds; ++k)
    css += ".s" + std::to_string(k) + "{" + cssAttribute(s[kSpanEntries[k]]) + "}\n";
  css += "pre a:hover,pre a:focus,pre a:hover span,pre a:focus span{" +
         cssAttribute(s[ui::kColorDialog]) +
         "}\n"
         "pre a.url{text-decoration:underline}\n"
         ".viewer-only{cursor:help}\n"
         ".picture{margin:1em 0}\n.picture.L{text-align:left}\n.picture.C{text-align:center}\n"
         ".picture.R{text-align:right}\n"
         "img{image-rendering:pixelated;max-width:100%;height:auto}\n";
  return css;
}

bool sameSettingName(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size()) return false;
  for (std::size_t i = 0; i < entry.size(); ++i)
    if ((entry[i] | 0x20) != (name[i] | 0x20)) return false;
  return true;
}

// A setting as the kernel finds it: the first entry whose name matches
// (letters and their case partners alike), a value that fits the buffer.
std::optional<std::string> findSetting(const std::vector<Setting>& settings, std::string_view name,
                                       std::size_t buffer = kSettingBuffer) {
  for (const Setting& s : settings) {
    if (!s.hasEquals || !sameSettingName(s.name, name)) continue;
    if (s.value.size() + 1 > buffer) return std::nullopt;
    return s.value;
  }
  return std::nullopt;
}

// The hexadecimal number at a fixed position of an entry value, as the
// menus and the button bar read it; 0 when the value is shorter.
std::uint16_t entryField(const std::string& value, std::size_t position) {
  if (value.size() <= position) return 0;
  std::uint16_t number = 0;
  (void)ui::parseHex(value.c_str() + position, &number);
  return number;
}

// "_mA".."_mT" or "_bA".."_bT", up to the first one missing.
std::vector<Entry> readEntries(const Database& db, char kind) {
  std::vector<Entry> entries;
  std::string name = {'_', kind, 'A'};
  for (char letter = 'A'; letter <= 'T'; ++letter) {
    name[2] = letter;
    std::optional<std::string> value = findSetting(db.settings, name);
    if (!value) break;
    Entry e;
    e.command = static_cast<std::int16_t>(entryField(*value, 0));
    e.hotLetter = static_cast<std::uint8_t>(entryField(*value, 10));
    e.hotPosition = static_cast<std::uint8_t>(entryField(*value, 13));
    e.label = value->size() > 16 ? value->substr(16) : "";
    entries.push_back(std::move(e));
  }
  return entries;
}

// A label with its hot character marked.
std::string labelHtml(const Entry& e, bool marked) {
  if (!marked || e.hotPosition >= e.label.size()) return htmlText(e.label);
  return htmlText(e.label.substr(0, e.hotPosition)) + "<span class=\"hot\">" +
         htmlText(e.label.substr(e.hotPosition, 1)) + "</span>" +
         htmlText(e.label.substr(e.hotPosition + 1u));
}

class Exporter {
 public:
  Exporter(const Database& db, HtmlSite& site) : db_(db), site_(site) {}

  bool run(std::string& problem) {
    if (db_.pages.empty()) {
      problem = "the database has no pages";
      return false;
    }
    pageCount_ = static_cast<int>(db_.pages.size());
    for (const Redirect& r : db_.redirects) redirects_.emplace(r.key, r.target);
    findBrowseOrder();
    const std::int16_t home = redirect(pgHome);
    if (isPage(home)) {
      home_ = home;
    } else {
      site_.warnings.push_back("the database has no home page; index.html shows page 0");
    }
    const std::int16_t index = redirect(pgIndex);
    if (isPage(index)) index_ = index;
    scheme_ = config::defaultColors;
    if (std::optional<std::string> colours = findSetting(db_.settings, "Colors"))
      config::parseColorList(colours->c_str(), scheme_);
    showMenuBar_ = !switchOn("HideMnuBar");
    showButtonBar_ = !switchOn("HideBtnBar");
    std::vector<Entry> menu = readEntries(db_, 'm');
    if (!menu.empty()) {
      menuTitle_ = menu.front();
      menu_.assign(menu.begin() + 1, menu.end());
      hasMenu_ = true;
    }
    buttons_ = readEntries(db_, 'b');
    if (buttons_.empty()) buttons_.assign(std::begin(kBuiltInButtons), std::end(kBuiltInButtons));
    if (std::optional<std::string> shortName = findSetting(db_.settings, "ShortName"))
      shortName_ = *shortName;
    else
      shortName_ = db_.title.substr(0, kMaxTitleLength);

    site_.files.push_back({kStyleFile, styleSheet(scheme_)});
    for (int p = 0; p < pageCount_; ++p) {
      site_.files.push_back({htmlPageFileName(p, home_), pageDocument(p)});
      writePictures(p);
    }
    // Every page carries the same bars, so what they need is known by now.
    if (topicsUsed_) site_.files.push_back({kTopicsFile, topicsDocument()});
    if (aboutUsed_) site_.files.push_back({kAboutFile, aboutDocument()});
    return true;
  }

 private:
  const Database& db_;
  HtmlSite& site_;
  int pageCount_ = 0;
  int home_ = 0;
  int index_ = -1;
  ui::ColorScheme scheme_{};
  bool showMenuBar_ = true;
  bool showButtonBar_ = true;
  bool hasMenu_ = false;
  Entry menuTitle_;
  std::vector<Entry> menu_;
  std::vector<Entry> buttons_;
  std::string shortName_;
  std::unordered_map<std::int16_t, std::int16_t> redirects_;
  std::vector<int> next_;
  std::vector<int> previous_;
  bool topicsUsed_ = false;
  bool aboutUsed_ = false;

  bool isPage(int number) const { return number >= 0 && number < pageCount_; }

  bool switchOn(std::string_view name) const {
    std::optional<std::string> value = findSetting(db_.settings, name);
    return value && !value->empty() && (*value)[0] == '1';
  }

  // The first entry for a number counts.
  std::int16_t redirect(std::int16_t number) const {
    auto it = redirects_.find(number);
    return it != redirects_.end() ? it->second : number;
  }

  // Where browsing goes from each page, -1 past the ends.
  void findBrowseOrder() {
    next_.assign(static_cast<std::size_t>(pageCount_), -1);
    previous_.assign(static_cast<std::size_t>(pageCount_), -1);
    auto browsed = [&](int p) {
      return (db_.pages[static_cast<std::size_t>(p)].flags & 0xFF & kSkippedByBrowsing) == 0;
    };
    for (int p = pageCount_ - 1, after = -1; p >= 0; --p) {
      next_[static_cast<std::size_t>(p)] = after;
      if (browsed(p)) after = p;
    }
    for (int p = 0, before = -1; p < pageCount_; ++p) {
      previous_[static_cast<std::size_t>(p)] = before;
      if (browsed(p)) before = p;
    }
  }

  int browse(int from, int step) const {
    if (!isPage(from)) return -1;
    return (step > 0 ? next_ : previous_)[static_cast<std::size_t>(from)];
  }

  // The file a target leads to from page `current` (-1 on a generated
  // page); empty when it leads nowhere in the site.
  std::string targetFile(std::int16_t target, int current) {
    if (isCommandCode(target)) {
      int page = -1;
      if (target == cmdBrowseNext) page = browse(current, +1);
      if (target == cmdBrowsePrev) page = browse(current, -1);
      if (target == cmdAbout) {
        aboutUsed_ = true;
        return kAboutFile;
      }
      return page >= 0 ? htmlPageFileName(page, home_) : std::string();
    }
    const std::int16_t page = redirect(target);
    if (isPage(page)) return htmlPageFileName(page, home_);
    if (target == pgHome) return htmlPageFileName(home_, home_);
    if (target == pgIndex) {
      topicsUsed_ = true;
      return kTopicsFile;
    }
    return {};
  }

  // Cells [from, to) of a line, in runs of one colour.
  static std::string colouredRuns(const std::string& text, const std::vector<int>& kind,
                                  std::size_t from, std::size_t to) {
    std::string out;
    while (from < to) {
      std::size_t end = from;
      while (end < to && kind[end] == kind[from]) ++end;
      const std::string cells = htmlText(std::string_view(text).substr(from, end - from));
      if (kind[from] < 0)
        out += cells;
      else
        out += "<span class=\"s" + std::to_string(kind[from]) + "\">" + cells + "</span>";
      from = end;
    }
    return out;
  }

  // The spans of each line of a page, in table order.
  struct LineSpans {
    std::vector<std::vector<std::size_t>> links, highlights;
  };
  static LineSpans spansByLine(const Page& page) {
    LineSpans out;
    out.links.resize(page.lines.size());
    out.highlights.resize(page.lines.size());
    for (std::size_t i = 0; i < page.links.size(); ++i)
      if (page.links[i].line < page.lines.size()) out.links[page.links[i].line].push_back(i);
    for (std::size_t i = 0; i < page.highlights.size(); ++i)
      if (page.highlights[i].line < page.lines.size())
        out.highlights[page.highlights[i].line].push_back(i);
    return out;
  }

  std::string lineHtml(const Page& page, const LineSpans& spans, std::size_t number, int current) {
    const std::string text = page.lines[number].substr(0, kMaxLineLength);
    std::vector<int> kind(text.size(), -1);
    std::vector<int> owner(text.size(), -1);
    auto paint = [&](const std::vector<Span>& table, const std::vector<std::size_t>& onLine,
                     bool links) {
      for (std::size_t i : onLine) {
        const Span& s = table[i];
        for (std::size_t c = s.column; c < std::size_t{s.column} + s.length && c < text.size();
             ++c) {
          if (s.kind < kColouredKinds) kind[c] = s.kind;
          if (links) owner[c] = static_cast<int>(i);
        }
      }
    };
    paint(page.links, spans.links[number], true);
    paint(page.highlights, spans.highlights[number], false);
    // Addresses in the text are links of their own (owner -2, -3, ...),
    // found as the terminal face finds them. One that shares a cell with a
    // link of the database is that link's text; one that runs on past the
    // cut shows only in part, so the character after the cut is looked at.
    std::vector<std::string> urls;
    const std::string_view whole =
        std::string_view(page.lines[number]).substr(0, kMaxLineLength + 1);
    for (const platform::TextUrl& u : platform::findTextUrls(whole)) {
      const auto begin = owner.begin() + u.begin;
      const auto end = begin + u.length;
      if (static_cast<std::size_t>(u.begin + u.length) > text.size() ||
          std::any_of(begin, end, [](int o) { return o >= 0; }))
        continue;
      std::fill(begin, end, -2 - static_cast<int>(urls.size()));
      urls.push_back(
          text.substr(static_cast<std::size_t>(u.begin), static_cast<std::size_t>(u.length)));
    }
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = at;
      while (end < text.size() && owner[end] == owner[at]) ++end;
      const std::string cells = colouredRuns(text, kind, at, end);
      if (owner[at] == -1) {
        out += cells;
      } else if (owner[at] < -1) {
        out += "<a class=\"url\" href=\"" +
               htmlText(urls[static_cast<std::size_t>(-2 - owner[at])]) + "\">" + cells + "</a>";
      } else {
        const std::int16_t target = page.links[static_cast<std::size_t>(owner[at])].target;
        const std::string file = targetFile(target, current);
        if (!file.empty())
          out += "<a href=\"" + file + "\">" + cells + "</a>";
        else
          out += "<span class=\"viewer-only\" title=\"" +
                 std::string(isCommandCode(target) ? "only the viewer does this"
                                                   : "this link leads to no page") +
                 "\">" + cells + "</span>";
      }
      at = end;
    }
    return out;
  }

  std::string menuBar(int current) {
    if (!showMenuBar_) return {};
    std::string out = "<nav class=\"menubar\">";
    std::string items;
    for (const Entry& e : menu_) {
      if (!e.label.empty() && e.label[0] == '-') {
        items += "<li class=\"separator\"></li>";
        continue;
      }
      const std::string file = targetFile(e.command, current);
      if (!file.empty())
        items += "<li><a href=\"" + file + "\">" + labelHtml(e, e.hotLetter != 0) + "</a></li>";
    }
    if (hasMenu_ && items.find("<a ") != std::string::npos)
      out += "<details class=\"menu\"><summary>" +
             labelHtml(menuTitle_, menuTitle_.hotLetter != 0) + "</summary><ul>" + items +
             "</ul></details>";
    if (!shortName_.empty())
      out += "<span class=\"shortname\"><span class=\"sep\">\u2502</span> " + htmlText(shortName_) +
             " </span>";
    if (out.size() == std::string_view("<nav class=\"menubar\">").size()) return {};
    return out + "</nav>\n";
  }

  std::string buttonBar(int current) {
    if (!showButtonBar_) return {};
    std::string out;
    for (const Entry& e : buttons_) {
      const std::string file = targetFile(e.command, current);
      if (file.empty()) continue;
      if (!out.empty()) out += "<span class=\"sep\">\u2502</span>";
      out += "<a href=\"" + file + "\">" + labelHtml(e, true) + "</a>";
    }
    return out.empty() ? std::string() : "<nav class=\"buttonbar\">" + out + "</nav>\n";
  }

  // A whole HTML file: `name` is the page name (code page 437), `body` the
  // inside of the window.
  std::string document(const std::string& name, bool hasName, const std::string& body, int current,
                       bool note = false) {
    std::string title = hasName ? htmlText(name.substr(0, kMaxNameLength)) : std::string();
    const std::string database = htmlText(db_.title.substr(0, kMaxTitleLength));
    std::string head = title.empty()      ? database
                       : database.empty() ? title
                                          : title + " - " + database;
    if (head.empty()) head = "Page " + std::to_string(current);
    std::string out =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"generator\" content=\"mirvoc " +
        std::string(kVersion) + "\">\n<title>" + head +
        "</title>\n<link rel=\"stylesheet\" href=\"" + kStyleFile + "\">\n</head>\n<body>\n";
    out += menuBar(current);
    out += note ? "<main class=\"note\">\n" : "<main>\n";
    if (!title.empty()) out += "<h1><span>" + title + "</span></h1>\n";
    out += body;
    out += "</main>\n";
    out += buttonBar(current);
    return out + "</body>\n</html>\n";
  }

  std::string pageDocument(int number) {
    const Page& page = db_.pages[static_cast<std::size_t>(number)];
    std::optional<std::string> fill = findSetting(page.settings, "Fill");
    const bool filled = fill && !fill->empty();
    const LineSpans spans = spansByLine(page);
    std::string text;
    std::size_t rows = 0;
    for (std::size_t i = 0; i < page.lines.size(); ++i, ++rows) {
      if (i > 0) text += "\n";
      text += lineHtml(page, spans, i, number);
      if (filled && page.lines[i].size() < kFillColumns)
        text += htmlText(std::string(kFillColumns - page.lines[i].size(), (*fill)[0]));
    }
    for (; filled && rows < kFillRows; ++rows)
      text += (rows > 0 ? "\n" : "") + htmlText(std::string(kFillColumns, (*fill)[0]));
    std::string body = "<pre>" + text + "</pre>\n";
    if ((page.flags & kFlagCommand) != 0) body += commandList(page);
    for (std::size_t i = 0; i < page.pictures.size(); ++i) {
      const Picture& p = page.pictures[i];
      body += "<p class=\"picture " + pictureColumn(p) + "><img src=\"" +
              pictureFileName(number, i) + "\" width=\"" + std::to_string(p.width) +
              "\" height=\"" + std::to_string(p.height) + "\" alt=\"picture " +
              std::to_string(i + 1) + "\"></p>\n";
    }
    const bool note = (page.flags & kFlagNote) != 0;
    // A note without a title line shows its text alone, as in the viewer.
    const bool titled = page.hasName && !(note && (page.flags & kFlagUntitled) != 0);
    return document(page.name, titled, body, number, note);
  }

  // A command page runs its lines in the viewer; the site only lists them.
  std::string commandList(const Page& page) {
    std::string lines;
    std::string name = "_rA";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      name[2] = letter;
      std::optional<std::string> value = findSetting(page.settings, name, kCommandBuffer);
      if (!value) break;
      // The mode letter first; mode A has the cursor row in two digits.
      const std::size_t skip = !value->empty() && (*value)[0] == 'A' ? 3 : 1;
      if (value->size() > skip) lines += htmlText(value->substr(skip)) + "\n";
    }
    if (lines.empty()) return {};
    return "<p>In the viewer this page runs these commands:</p>\n<pre class=\"s1\">" + lines +
           "</pre>\n";
  }

  // Where the viewer puts a picture across the screen: its placement code's
  // column (the top right is "TT"), or a text column for "NN". The rows
  // follow the page's text in the site.
  static std::string pictureColumn(const Picture& p) {
    const std::string_view code(p.placement, 2);
    if (code == "TC" || code == "CC" || code == "BC") return "C\"";
    if (code == "TT" || code == "CR" || code == "BR") return "R\"";
    if (code == "NN" && p.column > 0)
      return "L\" style=\"padding-left:" + std::to_string(p.column) + "ch\"";
    return "L\"";
  }

  static std::string pictureFileName(int page, std::size_t index) {
    return pageStem(page) + "-" + std::to_string(index + 1) + ".png";
  }

  void writePictures(int number) {
    const Page& page = db_.pages[static_cast<std::size_t>(number)];
    for (std::size_t i = 0; i < page.pictures.size(); ++i) {
      SiteFile file{pictureFileName(number, i), {}};
      std::string problem;
      if (!pictureToPng(page.pictures[i], file.bytes, problem)) {
        site_.warnings.push_back("picture " + std::to_string(i + 1) + " of page " +
                                 std::to_string(number) + " cannot be shown: " + problem);
        continue;
      }
      site_.files.push_back(std::move(file));
    }
  }

  // The database has no index page: every named page, by name.
  std::string topicsDocument() {
    std::vector<int> named;
    for (int p = 0; p < pageCount_; ++p)
      if (db_.pages[static_cast<std::size_t>(p)].hasName &&
          !db_.pages[static_cast<std::size_t>(p)].name.empty())
        named.push_back(p);
    auto key = [&](int p) {
      std::string k = db_.pages[static_cast<std::size_t>(p)].name.substr(0, kMaxNameLength);
      for (char& c : k)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
      return k;
    };
    std::stable_sort(named.begin(), named.end(), [&](int a, int b) { return key(a) < key(b); });
    std::string text;
    for (int p : named)
      text += "<a href=\"" + htmlPageFileName(p, home_) + "\"><span class=\"s0\">" +
              htmlText(db_.pages[static_cast<std::size_t>(p)].name.substr(0, kMaxNameLength)) +
              "</span></a>\n";
    return document("Index", true, "<pre>" + text + "</pre>\n", -1);
  }

  // The about page: the database's title and credit lines.
  std::string aboutDocument() {
    std::string text = htmlText(db_.title.substr(0, kMaxTitleLength)) + "\n\n";
    std::string name = "_cA";
    for (char letter = 'A'; letter <= 'I'; ++letter) {
      name[2] = letter;
      std::optional<std::string> credit = findSetting(db_.settings, name);
      if (!credit) break;
      text += htmlText(*credit) + "\n";
    }
    text += "\nExported for the web by mirvoc " + std::string(kVersion) + ".";
    return document("About", true, "<pre>" + text + "</pre>\n", -1);
  }
};

}  // namespace

std::string htmlPageFileName(int page, int homePage) {
  if (page == homePage) return "index.html";
  return pageStem(page) + ".html";
}

bool exportHtml(const Database& database, HtmlSite& site, std::string& problem) {
  site = {};
  Exporter exporter(database, site);
  return exporter.run(problem);
}

}  // namespace mirvo::authoring
