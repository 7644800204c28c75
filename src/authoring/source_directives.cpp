// The directives' handlers: database directives (title, settings, buttons,
// menu, credits, redirects, includes) and page directives (flags, settings,
// commands, pictures, out-of-line spans). Each checks its arguments and
// reports with the column of the part that is wrong.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "authoring/code_page.h"
#include "authoring/host_file.h"
#include "authoring/names.h"
#include "authoring/picture.h"
#include "authoring/setting_values.h"
#include "authoring/source_parser_internal.h"

namespace mirvo::authoring::parser {

// ---------------------------------------------------------------------------
// Database directives.

void Parser::doTitle(std::u32string_view args, int column) {
  // `start` is the column of the text itself, past an opening quote. It is worked out before
  // takeString, which moves `column` on.
  skipBlanks(args, column);
  int start = column + (!args.empty() && args.front() == U'"' ? 1 : 0);
  auto text = takeString(args, column);
  if (!text) return;
  if (text->empty()) return error(column, "@title needs the database's title after it");
  if (titleSeen_) warning(1, "the title is given twice; the last @title counts");
  auto bytes = toCp437(*text, start);
  if (!bytes) return;
  // A long title is still stored whole. One that cannot be converted has returned above, with an
  // earlier title left as it was.
  if (bytes->size() > kMaxTitleLength)
    warning(start, "the title is " + std::to_string(bytes->size()) +
                       " characters long; the viewer shows at most 40, so shorten it");
  titleSeen_ = true;
  db_.hasTitle = true;
  db_.title = *bytes;
}

// "NAME = VALUE" into a setting list, with the value checked by its name.
// The name is bare (everything before the "=", trimmed) or quoted like a
// value ("" for a quote inside it), so that every name a database can hold,
// even one with blanks at its ends or a quote first, can be written.
static bool splitSetting(std::u32string_view args, std::u32string& name, std::u32string_view& value,
                         int& valueColumn, int column) {
  std::size_t at = 0;
  while (at < args.size() && (args[at] == U' ' || args[at] == U'\t')) ++at;
  std::size_t eq;
  // In a quoted name two quotes stand for one, so "a""b" gives a"b, and an "=" inside the quotes
  // belongs to the name.
  if (at < args.size() && args[at] == U'"') {
    name.clear();
    std::size_t i = at + 1;
    for (;; ++i) {
      // A name whose quote is never closed is refused.
      if (i >= args.size()) return false;
      if (args[i] == U'"') {
        if (i + 1 < args.size() && args[i + 1] == U'"') {
          name += U'"';
          ++i;
          continue;
        }
        break;
      }
      name += args[i];
    }
    // `i` stands on the closing quote; only blanks may come between it and the "=".
    eq = i + 1;
    while (eq < args.size() && (args[eq] == U' ' || args[eq] == U'\t')) ++eq;
    if (eq >= args.size() || args[eq] != U'=') return false;
  } else {
    // A bare name ends at the first "=", so any further ones belong to the value.
    eq = args.find(U'=');
    if (eq == std::u32string_view::npos) return false;
    name = std::u32string(trim(args.substr(0, eq)));
    if (name.empty()) return false;
  }
  value = args.substr(eq + 1);
  // This is the column right after the "=", with blanks not yet skipped; callers that want the
  // value's first character skip them.
  valueColumn = column + static_cast<int>(eq) + 1;
  return true;
}

void Parser::doSet(std::u32string_view args, int column) {
  std::u32string name;
  std::u32string_view value;
  int valueColumn = 0;
  // The name and value are split first, and each keeps its own column, so that a message can point
  // at the part it is about. The value is checked only when the name raised no doubt, so one @set
  // gives at most one of the two warnings.
  if (!splitSetting(args, name, value, valueColumn, column))
    return error(column, "write the setting as '@set NAME = VALUE'");
  int nameColumn = column;
  skipBlanks(args, nameColumn);
  skipBlanks(value, valueColumn);
  int valueStart = valueColumn;
  auto text = takeString(value, valueColumn);
  if (!text) return;
  auto nameBytes = toCp437(name, nameColumn);
  auto valueBytes = toCp437(*text, valueStart);
  // Both conversions have run before this test, so a bad name does not keep a bad value from being
  // looked at.
  if (!nameBytes || !valueBytes) return;
  // Any value can be stored; a doubtful one is only a warning.
  if (std::string problem = checkSettingName(*nameBytes); !problem.empty())
    warning(nameColumn, problem);
  else if (std::string problem = checkDatabaseSetting(*nameBytes, *valueBytes); !problem.empty())
    warning(valueStart, problem);
  addSetting(db_.settings, *nameBytes, *valueBytes, column);
}

// Shared by the directives that stand for one fixed setting. Unlike @set, it treats a value that
// fails the check as an error and does not store it.
void Parser::addCheckedSetting(const char* name, std::u32string_view value, int column) {
  auto bytes = toCp437(value, column);
  if (!bytes) return;
  if (std::string problem = checkDatabaseSetting(name, *bytes); !problem.empty())
    return error(column, problem);
  addSetting(db_.settings, name, *bytes, column);
}

void Parser::doShortName(std::u32string_view args, int column) {
  if (auto text = takeString(args, column)) addCheckedSetting("ShortName", *text, column);
}

void Parser::doColors(std::u32string_view args, int column) {
  // The list is taken as it stands, without takeString, so quotes around it would fail the check
  // as not hexadecimal.
  addCheckedSetting("Colors", trim(args), column);
}

void Parser::doWindow(std::u32string_view args, int column) {
  addCheckedSetting("Window", trim(args), column);
}

void Parser::doCopyright(std::u32string_view args, int column) {
  // The name must be spelled exactly "(c)", as checkDatabaseSetting compares it without folding
  // case; otherwise its limit of 90 characters would not apply.
  if (auto text = takeString(args, column)) addCheckedSetting("(c)", *text, column);
}

void Parser::doCredit(std::u32string_view args, int column) {
  auto text = takeString(args, column);
  if (!text) return;
  auto bytes = toCp437(*text, column);
  if (!bytes) return;
  // The count goes up only when a line is stored, so the names run from _cA to _cI without gaps.
  if (credits_ >= 9)
    return error(1, "the about page shows at most 9 credit lines; remove this @credit");
  addSetting(db_.settings, std::string("_c") + static_cast<char>('A' + credits_++), *bytes, column);
}

bool Parser::parseLabel(std::u32string_view text, int column, std::string& label,
                        std::uint8_t& hotLetter, std::uint8_t& hotPosition) {
  // Copies the label without its marks and notes where the hot letter falls in the copy. "Sa&ve"
  // gives the label "Save", the letter V and position 2, as two characters were copied before the
  // mark. A hot letter of 0 means that none is marked.
  std::u32string plain;
  hotLetter = 0;
  hotPosition = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'&') {
      plain += text[i];
      continue;
    }
    // A doubled mark is tested before a single one, or "&&" would be read as marking '&' as the
    // hot letter.
    if (i + 1 < text.size() && text[i + 1] == U'&') {
      plain += U'&';
      ++i;
      continue;
    }
    // A nonzero hotLetter shows that a mark was already found. A mark at the very end has no
    // letter to name.
    if (hotLetter != 0 || i + 1 >= text.size()) {
      error(column,
            "a label has at most one '&', before its hot letter; write '&&' for a "
            "literal '&'");
      return false;
    }
    // The letter is only looked at here; the next turn of the loop copies it into the label. Its
    // capital form is what the menu table is compared with.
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

// The hot letters of the viewer's own menu bar: Alt and the letter opens the
// first bar title that has it, and a button's hot letter is tried first.
struct BuiltInMenu {
  // Must be a capital, because parseLabel hands over capitals.
  char hotLetter;
  const char* title;
};
constexpr BuiltInMenu kBuiltInMenus[] = {
    {'F', "File"}, {'C', "Configure"}, {'G', "Goto"}, {'H', "Help"}};

void Parser::warnHotLetterClash(std::uint8_t hotLetter, int column, bool isButton) {
  // A label without a hot letter passes 0, which matches no menu, so nothing is reported.
  for (const BuiltInMenu& m : kBuiltInMenus) {
    if (m.hotLetter != hotLetter) continue;
    std::string key = std::string("Alt+") + m.hotLetter;
    std::string what =
        isButton ? key + " presses this button instead of opening the viewer's " + m.title + " menu"
                 : key + " opens the viewer's " + std::string(m.title) +
                       " menu, so this menu cannot be opened with it";
    warning(column, "the hot letter '" + std::string(1, m.hotLetter) +
                        "' clashes with the viewer's " + m.title + " menu: " + what +
                        "; mark another letter with '&' (the viewer's menus use F, C, G and H)");
    return;
  }
}

// The column of the first character of `args` that is not blank, inside an
// opening quote.
static int textColumn(std::u32string_view args, int column) {
  // For two blanks and then "Go" in quotes, with `column` at 8, the result is 11: two for the
  // blanks and one for the quote.
  std::size_t i = 0;
  while (i < args.size() && isBlank(args[i])) ++i;
  if (i < args.size() && args[i] == U'"') ++i;
  return column + static_cast<int>(i);
}

// Reads a label, an optional key and a target, in that order, for both buttons and menu items.
// Nothing is stored until every part has been accepted; then the setting, the entry and the
// reference to the target are added together. The target's page number is not known yet, so it
// comes later through the reference.
void Parser::addEntry(std::string name, std::u32string_view args, int column, bool isButton) {
  int labelColumn = column;
  const int labelStart = textColumn(args, column);
  std::u32string_view t = trim(args);
  // This has to be noted before takeString removes the quotes: in a quoted label the word "key" is
  // plain text.
  bool wasQuoted = !t.empty() && t.front() == U'"';
  auto text = takeString(args, column, U" -> ");
  if (!text) return;
  // A bare label may end in "key KEY".
  std::u32string labelText = *text;
  std::int16_t key = 0;
  // Sets `key` for both ways of writing it; on a bad key it reports and the whole entry is
  // dropped.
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
  // After a quoted label the key is still in `args`. A bare label runs up to " -> " and has taken
  // the key with it, which the other branch handles.
  if (args.substr(0, 4) == U"key ") {
    args.remove_prefix(4);
    column += 4;
    int keyColumn = column;
    std::u32string k = takeWord(args, column);
    if (!takeKey(k, keyColumn + 1)) return;
  } else {
    // The last " key " counts, so the bare label "Press any key key F1" gives "Press any key" with
    // F1.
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
  // Buttons alone are checked, since an item's letter belongs to the open menu and not to the bar;
  // the menu's own title is checked in doMenu.
  if (isButton) warnHotLetterClash(entry.hotLetter, labelStart, true);
  // An item's label may not look like the "-" that doItem stores for a separator. Buttons have no
  // separators, so theirs may start with it.
  if (!entry.label.empty() && entry.label[0] == '-' && !isButton)
    return error(labelColumn,
                 "a label that starts with '-' is a separator; write '@item -' for "
                 "a separator or start the label with another character");
  entry.key = key;
  // The size read here is the index of the setting added on the next line, so nothing may be added
  // between the two. The setting goes in with an empty value to hold its place in the list.
  entry.setting = db_.settings.size();
  addSetting(db_.settings, std::move(name), std::string(), labelColumn);
  std::size_t index = entries_.size();
  entries_.push_back(entry);
  // The callback keeps an index and not a pointer, because entries_ may move in memory as later
  // entries are added.
  addReference(column, target, [this, index](std::int16_t t) { entries_[index].command = t; });
}

void Parser::doButton(std::u32string_view args, int column) {
  if (buttons_ >= 20) return error(1, "the button bar holds at most 20 buttons; remove this one");
  // Names run from _bA to _bT. The letter is used up even when addEntry then refuses the line.
  addEntry(std::string("_b") + static_cast<char>('A' + buttons_++), args, column, true);
}

// The title is stored as the menu's first entry, _mA, and counts towards the limit of 20 that
// doItem checks. It has no target, so no reference is added.
void Parser::doMenu(std::u32string_view args, int column) {
  if (menuStarted_)
    return error(1, "a database has one menu of its own; put every @item under the first @menu");
  const int labelStart = textColumn(args, column);
  auto text = takeString(args, column);
  if (!text) return;
  PendingEntry entry;
  if (!parseLabel(*text, column, entry.label, entry.hotLetter, entry.hotPosition)) return;
  if (entry.label.empty()) return error(column, "@menu needs the menu's title after it");
  warnHotLetterClash(entry.hotLetter, labelStart, false);
  // Set only after the title is accepted; an @item after a refused @menu is therefore reported as
  // well.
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
  // menuEntries_ is 1 after the title, so items run from _mB to _mT.
  std::string name = std::string("_m") + static_cast<char>('A' + menuEntries_++);
  // A separator has neither key nor target, so it is stored here; addEntry would ask for a "->".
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
  // db_.redirects and redirectWhere_ run in parallel, one place for each redirect, so both must
  // grow together. The empty redirect is filled by the two callbacks, through its index because
  // the list may move as it grows.
  std::size_t index = db_.redirects.size();
  db_.redirects.push_back({});
  redirectWhere_.push_back(at(column + 1));
  addReference(column + 1, key, [this, index](std::int16_t k) { db_.redirects[index].key = k; });
  // This marks the reference added just above as the key, so it must come before the target's
  // reference is added.
  references_.back().isKey = true;
  // The 3 passes the arrow and one blank. With " @home -> Contents" the arrow is at 7 and the
  // target at 10.
  addReference(column + static_cast<int>(arrow) + 3, target,
               [this, index](std::int16_t t) { db_.redirects[index].target = t; });
}

void Parser::doCompress(std::u32string_view args, int column) {
  std::string word = toUtf8(trim(args));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A word that is neither form returns before compressSeen_ is set and leaves the earlier choice
  // in force.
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
  // A relative name is taken from the directory of the file that holds the @include, not from the
  // working directory.
  if (path.is_relative()) path = std::filesystem::path(file_).parent_path() / path;
  Location from = at(start);
  // Normalising works on the text alone: guide/../parts/a.mvs becomes parts/a.mvs without a look
  // at the disk.
  parseFile(path.lexically_normal().string(), &from, static_cast<int>(includeStack_.size()));
}

// ---------------------------------------------------------------------------
// Page directives.

void Parser::doPage(std::u32string_view args, int column) {
  // The page before is closed first, even when this line then turns out to be wrong.
  endPage();
  std::u32string_view t = trim(args);
  // The quotes tell `@page ""`, a page whose name is empty, from a plain `@page`, a page without a
  // name.
  bool wasQuoted = !t.empty() && t.front() == U'"';
  skipBlanks(args, column);
  int start = column + (wasQuoted ? 1 : 0);
  auto text = takeString(args, column);
  if (!text) return;
  Page page;
  if (!text->empty() || wasQuoted) {
    // A name that cannot be converted still gives a page, without a name, so the directives and
    // text that follow have a page to go to.
    auto bytes = toCp437(*text, start);
    if (bytes && bytes->size() > kMaxNameLength)
      warning(start, "the page name is " + std::to_string(bytes->size()) +
                         " characters long; the viewer shows at most 62, so shorten it");
    if (bytes) {
      page.hasName = true;
      page.name = *bytes;
    }
  }
  // The limit also keeps every page index within the int16_t that doAs stores.
  if (db_.pages.size() >= kMaxPages) return error(1, "a database holds at most 32767 pages");
  db_.pages.push_back(std::move(page));
  // Adding a page may move the whole list, so page_ is set again after each addition and must not
  // be kept across one.
  page_ = &db_.pages.back();
  PageState state;
  state.where = at(1);
  // Page states run in parallel with db_.pages, which is why the page handlers can use back() for
  // the current page.
  pageStates_.push_back(std::move(state));
}

void Parser::doAs(std::u32string_view args, int column) {
  // The current page is the last in the list; its index becomes the target of every redirect made
  // here.
  std::int16_t self = static_cast<std::int16_t>(db_.pages.size() - 1);
  bool any = false;
  while (true) {
    skipBlanks(args, column);
    if (args.empty()) break;
    int start = column;
    std::string word = toUtf8(takeWord(args, column));
    // Commas between names and the '@' before them are optional: "@home, help" gives home and
    // help.
    if (!word.empty() && word.back() == ',') word.pop_back();
    if (!word.empty() && word[0] == '@') word.erase(0, 1);
    auto number = specialPageNumber(word);
    if (!number) {
      error(start, "'" + word +
                       "' is not a special page; write one of index, home, title-mono, "
                       "title-color, help, not-found, cannot-show");
      // The bad word is reported and the loop goes on, so one run shows all the bad names on the
      // line.
      continue;
    }
    db_.redirects.push_back({*number, self});
    // Kept in step with db_.redirects, as in doRedirect.
    redirectWhere_.push_back(at(start));
    any = true;
  }
  if (!any) error(column, "@as needs the special page this page stands for, as in '@as home'");
}

void Parser::doNote(std::u32string_view, int) {
  // The named flags gather as bits in the page's state, so they combine in any order and a
  // repeated one changes nothing. The page's own flags field is not touched here.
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
    // For 0x84 the prefix is skipped and "84" is read in base 16, giving 132. A bare "0x" stays
    // decimal and is refused at its x.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
      begin += 2;
      base = 16;
    }
    auto [ptr, ec] = std::from_chars(begin, word.data() + word.size(), value, base);
    // The number must use up the whole word, so "12x" is refused. The upper limit matters where
    // unsigned long has 64 bits, as the flags field has 32.
    ok = ec == std::errc() && ptr == word.data() + word.size() && value <= 0xFFFFFFFFul;
  }
  if (!ok) return error(column + 1, "write the page flags as a number, as in '@flags 0x84'");
  page_->flags = static_cast<std::uint32_t>(value);
  // Recorded apart from the value, so that `@flags 0` can be told from no @flags at all.
  pageStates_.back().explicitFlags = true;
}

void Parser::doFill(std::u32string_view args, int column) {
  // Counted before conversion, while a character such as ░ is still one unit and not several
  // bytes.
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
  // The stored value is the mode letter, for A also the row as two hex digits, and then the
  // command with nothing between: "a 5 DIR" becomes "A05DIR".
  skipBlanks(args, column);
  int modeColumn = column;
  std::string mode = toUtf8(takeWord(args, column));
  // The length is tested first, so that mode[0] exists and a word such as "Normal" is not taken
  // for its first letter.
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
    // Room for two digits and the ending zero; the range check above keeps the row to two.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", *row);
    value += hex;
  }
  skipBlanks(args, column);
  if (args.empty()) return error(column, "@run needs the command line after its mode");
  auto command = toCp437(args, column);
  if (!command) return;
  value += *command;
  // The limit covers the whole entry, so the mode letter and the row digits count: a command has
  // 130 characters, or 128 in mode A.
  if (value.size() > 131)
    return error(column,
                 "the command is too long: a command entry holds at most 131 "
                 "characters, so shorten it");
  // The next letter comes from the number of run settings the page already has, with r in either
  // case: after two of them the name is _rC.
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
  // Page settings are checked for length alone; the name and value rules that @set applies are not
  // used here.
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
  const int fileStart = textColumn(args, column);
  // Keeps the column where the file name starts for the warning at the end, since takeString moves
  // `column`.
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
  // The test is for equality, so the warning comes once, at the tenth picture, and not again for
  // later ones. The picture is still stored.
  if (page_->pictures.size() == kMaxPictures)
    warning(1, "the viewer shows at most 9 pictures of a page; move this one to another page");
  Picture picture;
  // Without an "at" the picture is centred both ways. The first letter is the vertical place, the
  // second the horizontal one.
  picture.placement[0] = 'C';
  picture.placement[1] = 'C';
  // Stays 0 unless the line says "planes", which leaves the choice to pictureFromPng.
  int planes = 0;
  std::u32string_view opts = options;
  int optColumn = column;
  // Options may come in any order, and a repeated one replaces the earlier.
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
      // A comma means a position in cells; without one the word must be a two-letter placement.
      if (comma != std::string::npos) {
        int row = 0, col = 0;
        auto r = std::from_chars(place.data(), place.data() + comma, row);
        auto c = std::from_chars(place.data() + comma + 1, place.data() + place.size(), col);
        // Each number must fill its side of the comma, so "3x,10" and "3," are refused. from_chars
        // accepts a minus sign here, hence the tests for negative values.
        if (r.ec != std::errc() || c.ec != std::errc() || r.ptr != place.data() + comma ||
            c.ptr != place.data() + place.size() || row < 0 || col < 0 || row > 255 || col > 255)
          return error(placeColumn,
                       "write the position as ROW,COLUMN in text cells, as in "
                       "'at 3,10'");
        // The letters NN mark a picture placed by its row and column.
        picture.placement[0] = 'N';
        picture.placement[1] = 'N';
        picture.row = static_cast<std::uint16_t>(row);
        picture.column = static_cast<std::uint16_t>(col);
      } else if (place.size() == 2 && std::string_view("TCB").find(place[0]) != std::string::npos &&
                 std::string_view("LCRT").find(place[1]) != std::string::npos) {
        // Replaced before the next test, which lets T stand second only after a first T and so
        // refuses CT and BT.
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
  // The reader may fail without setting errno; clearing it keeps an older error out of the
  // message.
  errno = 0;
  std::optional<std::string> png = options_.readFile(pathText);
  if (!png) {
    return error(fileColumn, "cannot read the picture '" + pathText + "'" +
                                 unreadableNote(pathText, errno) + "; check the file name");
  }
  std::string problem;
  // Placement, row and column are already set; this fills in the size and the picture data. A
  // picture that does not fit the screen is kept with a warning.
  if (!pictureFromPng(*png, planes, picture, problem))
    return error(fileColumn, "the picture '" + pathText + "' " + problem);
  if (std::string fits = pictureFitsScreen(picture); !fits.empty())
    warning(fileStart, "the picture '" + pathText + "' " + fits);
  page_->pictures.push_back(std::move(picture));
}

bool Parser::takeSpanPlace(std::u32string_view& args, int& column, Span& span) {
  const int start = column;
  auto line = takeNumber(args, column, "the line (from 1)");
  if (!line) return false;
  auto col = takeNumber(args, column, "the column (from 1)");
  if (!col) return false;
  auto length = takeNumber(args, column, "the length");
  if (!length) return false;
  // The stored column is a byte: 0 to 255, written from 1.
  if (*line < 1 || *line > static_cast<int>(kMaxSpanLines) || *col < 1 || *col > 256 ||
      *length < 0 || *length > 255) {
    error(start,
          "line, column and length are out of range (line 1 to 8192, column 1 to "
          "256, length 0 to 255)");
    return false;
  }
  // The range check must come first, as these casts would silently cut larger numbers. Column 256
  // is accepted because it is stored as 255.
  span.line = static_cast<std::uint16_t>(*line - 1);
  span.column = static_cast<std::uint8_t>(*col - 1);
  span.length = static_cast<std::uint8_t>(*length);
  return true;
}

void Parser::doLink(std::u32string_view args, int column) {
  int start = column;
  Span span;
  if (!takeSpanPlace(args, column, span)) return;
  skipBlanks(args, column);
  if (args.substr(0, 2) != U"->") return error(column, "expected '-> TARGET' here");
  args.remove_prefix(2);
  column += 2;
  std::u32string_view target = trim(args);
  // A blank, '^' and a digit 0 to 7 at the end give the kind: "Contents ^2" becomes the target
  // "Contents" with kind 2. Without the blank, as in "C^2", it all stays part of the target.
  if (target.size() >= 3 && target[target.size() - 2] == U'^' &&
      isBlank(target[target.size() - 3]) && target.back() >= U'0' && target.back() <= U'7') {
    span.kind = static_cast<std::uint8_t>(target.back() - U'0');
    target = trim(target.substr(0, target.size() - 3));
  }
  if (target.empty()) return error(column, "'->' must be followed by a target");
  // The target is filled in later, when more pages and links may have moved both lists, so the
  // callback finds the link by its two indices.
  std::size_t pageIndex = db_.pages.size() - 1;
  std::size_t linkIndex = page_->links.size();
  page_->links.push_back(span);
  // Records where the link was written; true marks an index into links, false one into highlights.
  pageStates_.back().placed.push_back({at(start), true, linkIndex});
  addReference(column + 1, target, [this, pageIndex, linkIndex](std::int16_t t) {
    db_.pages[pageIndex].links[linkIndex].target = t;
  });
}

void Parser::doHighlight(std::u32string_view args, int column) {
  int start = column;
  Span span;
  if (!takeSpanPlace(args, column, span)) return;
  std::u32string_view rest = trim(args);
  if (!rest.empty()) {
    // Nothing but a kind may follow, and it must be exactly two characters, so "^12" is an error.
    if (rest.size() != 2 || rest[0] != U'^' || rest[1] < U'0' || rest[1] > U'7')
      return error(column + 1, "after the length only a kind ^0 .. ^7 may follow");
    span.kind = static_cast<std::uint8_t>(rest[1] - U'0');
  }
  // The size is read before the highlight is added, which makes it the new one's index; swapping
  // these two lines would put it one too high.
  pageStates_.back().placed.push_back({at(start), false, page_->highlights.size()});
  page_->highlights.push_back(span);
}

}  // namespace mirvo::authoring::parser
