/*
 * Prints a database as readable text, joining two views of it: the decoded contents from the
 * Database, and the offsets, sizes and header values from the DatabaseLayout. Both must describe
 * the same file, because chunks, page records and contents are matched up by tag and by index. The
 * text runs from the header chunks through words, redirects and settings to the pages, where each
 * line is followed by marks for its links and highlights. Stored text is converted from CP437 to
 * UTF-8 on the way out.
 */
#include "authoring/dump.h"

#include <cstdio>

#include "authoring/code_page.h"
#include "authoring/names.h"
#include "kernel/format.h"

namespace mirvo::authoring {

namespace fmt = kernel::format;

namespace {

// `digits` is a minimum and pads with zeros: hex(2, 4) gives "0x0002", and a larger value is still
// shown in full. The buffer suits the widths of 2 and 4 used here and the eight digits a 32-bit
// value can need.
std::string hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// Lists the names in table order, separated by spaces, or "none". A bit missing from the table
// adds nothing, so the caller prints the hex value beside the names.
std::string flagNames(std::uint32_t flags) {
  static constexpr struct {
    std::uint32_t bit;
    const char* name;
  } kNames[] = {
      {fmt::kPageFlagColumns, "columns"},      {fmt::kPageFlagScrolls, "scrolls"},
      {fmt::kPageFlagTitle, "title-page"},     {fmt::kPageFlagPicture, "picture"},
      {fmt::kPageFlagCommand, "command"},      {fmt::kPageFlagPictureOption, "picture-option"},
      {fmt::kPageFlagNoNoteTitle, "untitled"}, {fmt::kPageFlagNote, "note"}};
  std::string out;
  for (const auto& n : kNames)
    if (flags & n.bit) out += std::string(out.empty() ? "" : " ") + n.name;
  return out.empty() ? "none" : out;
}

// The number comes first and its meaning after it. Special pages and commands are looked up before
// page numbers, and a negative number that is neither is printed alone.
std::string describeTarget(const Database& db, std::int16_t target) {
  std::string out = std::to_string(target);
  if (auto name = specialPageName(target)) return out + " @" + std::string(*name);
  if (auto name = commandName(target)) return out + " !" + std::string(*name);
  if (target >= 0 && static_cast<std::size_t>(target) < db.pages.size() && db.pages[target].hasName)
    out += " \"" + cp437ToUtf8(db.pages[target].name) + "\"";
  else if (target >= 0)
    out += " (no such page)";
  return out;
}

}  // namespace

std::string dumpDatabase(const Database& db, const DatabaseLayout& layout) {
  std::string out;
  out += "header\n";
  out += "  magic \"ZmH!\", reserved word " + std::to_string(layout.reserved) + "\n";
  // Chunks are listed as the layout holds them, and the tag selects what is added from the
  // contents. A tag not known here still gets its offset and length.
  for (const ChunkInfo& c : layout.chunks) {
    std::string tag = std::string(1, c.tag[0]) + c.tag[1];
    out += "  " + tag + " at " + std::to_string(c.offset);
    if (tag != "FZ") out += ", length " + std::to_string(c.length);
    if (tag == "FV") out += ": version \"00\"";
    if (tag == "FI")
      out += ": " + std::to_string(layout.pageCount) + " pages, sizeTermA " +
             std::to_string(layout.sizeTermA) + ", sizeTermB " + std::to_string(layout.sizeTermB) +
             ", fileFlags " + hex(layout.fileFlags, 4) +
             (layout.fileFlags & fmt::kFileFlagCompressed ? " (compressed)" : "");
    if (tag == "FN") out += ": title \"" + cp437ToUtf8(db.title) + "\"";
    if (tag == "FW") out += ": " + std::to_string(db.words.size()) + " words";
    if (tag == "FC") out += ": code tree of " + std::to_string(layout.treeNodes) + " nodes";
    if (tag == "FR") out += ": " + std::to_string(db.redirects.size()) + " redirects";
    if (tag == "FS") out += ": " + std::to_string(db.settings.size()) + " settings";
    if (tag == "FD") out += ": " + std::to_string(layout.records.size()) + " page offsets";
    if (tag == "FZ") out += ": end of header";
    out += "\n";
  }
  out += "  memory needed: " + std::to_string(layout.memoryNeeded) + " bytes\n";
  if (!db.words.empty()) {
    out += "words\n";
    // Words are numbered from 1, not by their index in the table.
    for (std::size_t i = 0; i < db.words.size(); ++i)
      out += "  " + std::to_string(i + 1) + "\t" + cp437ToUtf8(db.words[i]) + "\n";
  }
  out += "redirects\n";
  for (const Redirect& r : db.redirects)
    out += "  " + describeTarget(db, r.key) + " -> " + describeTarget(db, r.target) + "\n";
  out += "settings\n";
  for (const Setting& s : db.settings)
    out += "  " + cp437ToUtf8(s.name) + (s.hasEquals ? "=" : " (no '=')") + cp437ToUtf8(s.value) +
           "\n";
  for (std::size_t n = 0; n < db.pages.size(); ++n) {
    const Page& page = db.pages[n];
    // layout.records must have an entry for every page, in the same order; the index is not
    // checked.
    const PageRecordInfo& rec = layout.records[n];
    out += "\npage " + std::to_string(n);
    out += page.hasName ? " \"" + cp437ToUtf8(page.name) + "\"" : std::string(" (no name)");
    out += "\n  record at " + std::to_string(rec.offset) + ", " + std::to_string(rec.storedSize) +
           " bytes stored, " + std::to_string(rec.plainSize) + " plain\n";
    out += "  flags " + hex(page.flags, 2) + " (" + flagNames(page.flags) + "), " +
           std::to_string(page.lines.size()) + " lines, " + std::to_string(page.links.size()) +
           " links, " + std::to_string(page.highlights.size()) + " highlights\n";
    for (const Setting& s : page.settings)
      out += "  setting " + cp437ToUtf8(s.name) + (s.hasEquals ? "=" : " (no '=')") +
             cp437ToUtf8(s.value) + "\n";
    for (std::size_t i = 0; i < page.pictures.size(); ++i) {
      const Picture& p = page.pictures[i];
      out += "  picture " + std::to_string(i) + ": placement \"" + std::string(p.placement, 2) +
             "\" row " + std::to_string(p.row) + " column " + std::to_string(p.column) + ", " +
             std::to_string(p.width) + " x " + std::to_string(p.height) + " pixels, " +
             std::to_string(p.planes) + " planes of " + std::to_string(p.bytesPerRow) +
             " bytes per row, " + std::to_string(p.rows.size()) + " bytes of rows\n";
    }
    // Both indexes carry on from line to line, so the marks depend on spans being sorted by line.
    // Whatever they have not reached after the last line is handed to stray().
    std::size_t link = 0, highlight = 0;
    for (std::size_t l = 0; l < page.lines.size(); ++l) {
      char number[24];  // "%5zu" of any size_t
      std::snprintf(number, sizeof number, "%5zu", l + 1);
      out += std::string("  ") + number + " |" + cp437ToUtf8(page.lines[l]) + "\n";
      auto mark = [&](const Span& s, const std::string& what) {
        out += "        |" + std::string(s.column, ' ') + std::string(s.length, '^') + " " + what +
               " kind " + std::to_string(s.kind) + "\n";
      };
      for (; link < page.links.size() && page.links[link].line == l; ++link)
        mark(page.links[link], "link " + std::to_string(link) + " -> " +
                                   describeTarget(db, page.links[link].target) + ",");
      for (; highlight < page.highlights.size() && page.highlights[highlight].line == l;
           ++highlight)
        mark(page.highlights[highlight], "highlight " + std::to_string(highlight) + ",");
    }
    // Starts where the marking loops stopped, so each span is printed once, either under its line
    // or here. The line is shown from 1, as in the listing, while the column stays as stored, from
    // 0.
    auto stray = [&](const std::vector<Span>& spans, std::size_t from, const char* what) {
      for (std::size_t i = from; i < spans.size(); ++i)
        out += "  " + std::string(what) + " " + std::to_string(i) + " on line " +
               std::to_string(spans[i].line + 1) + " column " + std::to_string(spans[i].column) +
               " length " + std::to_string(spans[i].length) + " lies outside the page's lines\n";
    };
    stray(page.links, link, "link");
    stray(page.highlights, highlight, "highlight");
  }
  return out;
}

}  // namespace mirvo::authoring
