// The values the command loop runs on, and the table that names them: page
// numbers (0 and up), the special page numbers that each database maps to
// real pages through its redirect table, and the command codes, all signed
// 16-bit; the page flags of a page's header. One row per command gives its
// name and the page key that gives it, so the menus, the button bar, the
// page keys and key help read one answer to "what does F4 do?". The viewer
// keeps the handlers (viewer/command_table.h).
#pragma once

#include <array>
#include <cstdint>

#include "vocabulary/keys.h"

namespace mirvo {

// Special pages, mapped by kdbRedirect.
inline constexpr std::int16_t pgIndex = -7;
inline constexpr std::int16_t pgHome = -8;
inline constexpr std::int16_t pgTitleMono = -9;
inline constexpr std::int16_t pgTitleColor = -10;
inline constexpr std::int16_t pgHelp = -11;
inline constexpr std::int16_t pgNotFound = -13;
inline constexpr std::int16_t pgCannotShow = -14;
inline constexpr std::int16_t pgSpecialLast = -15;  // -7 .. -15 and -25 are page numbers
inline constexpr std::int16_t pgSpecial25 = -25;

// Command codes.
inline constexpr std::int16_t cmdExit = -2;
inline constexpr std::int16_t cmdExitKeepScreen = -3;
inline constexpr std::int16_t cmdBacktrack = -4;
inline constexpr std::int16_t cmdBrowsePrev = -5;
inline constexpr std::int16_t cmdBrowseNext = -6;
inline constexpr std::int16_t cmdLookupLinkText = -16;
inline constexpr std::int16_t cmdFileList = -17;
inline constexpr std::int16_t cmdHistoryList = -18;
inline constexpr std::int16_t cmdPrintTopic = -19;
inline constexpr std::int16_t cmdFindText = -20;
inline constexpr std::int16_t cmdTopicSearch = -21;
inline constexpr std::int16_t cmdFindAgain = -22;
inline constexpr std::int16_t cmdAbout = -23;
inline constexpr std::int16_t cmdTextFile = -24;
inline constexpr std::int16_t cmdTextFileAgain = -26;
inline constexpr std::int16_t cmdCustomColors = -27;
inline constexpr std::int16_t cmdViewPasteFile = -28;
inline constexpr std::int16_t cmdCopyText = -29;

// Page flags (low byte of pageFlags).
inline constexpr std::uint32_t kPageColumns = 0x01;
inline constexpr std::uint32_t kPageScrolls = 0x02;
inline constexpr std::uint32_t kPageTitle = 0x04;
inline constexpr std::uint32_t kPagePicture = 0x08;
inline constexpr std::uint32_t kPageCommand = 0x10;
inline constexpr std::uint32_t kPagePictureOption = 0x20;
inline constexpr std::uint32_t kPageNoNoteTitle = 0x40;
inline constexpr std::uint32_t kPageNote = 0x80;

// True for the values that are commands rather than page numbers.
constexpr bool isCommandCode(std::int16_t value) {
  return value <= cmdExit && value >= cmdCopyText && value != pgSpecial25 &&
         !(value <= pgIndex && value >= pgSpecialLast);
}

struct CommandRow {
  std::int16_t code;
  const char* name;
  std::int16_t key;  // the page key that gives the command, 0 none
};

inline constexpr std::array<CommandRow, 18> kCommands = {{
    {cmdExit, "Exit", kKeyF10},
    {cmdExitKeepScreen, "Exit, keeping the page on the screen", 0},
    {cmdBacktrack, "Backtrack", kKeyEsc},
    {cmdBrowsePrev, "Browse previous", '-'},
    {cmdBrowseNext, "Browse next", '+'},
    {cmdLookupLinkText, "Look up the link's text", 0},
    {cmdFileList, "Open", kKeyF9},
    {cmdHistoryList, "History", kKeyF8},
    {cmdPrintTopic, "Print topic", kKeyF5},
    {cmdFindText, "Find text", kKeyF4},
    {cmdTopicSearch, "Topic search", 0},
    {cmdFindAgain, "Find again", kKeyShiftF4},
    {cmdAbout, "About", kKeyF6},
    {cmdTextFile, "Text file", 0},
    {cmdTextFileAgain, "Text file again", 0},
    {cmdCustomColors, "Custom colors", kKeyF7},
    {cmdViewPasteFile, "View paste file", 0},
    {cmdCopyText, "Copy text", kKeyShiftF5},
}};

// The row of `code`, null when it is not a command.
constexpr const CommandRow* findCommand(std::int16_t code) {
  for (const CommandRow& row : kCommands) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// The special pages that a key shows, in the same form.
inline constexpr std::array<CommandRow, 3> kKeyedPages = {{
    {pgHelp, "Help", kKeyF1},
    {pgHome, "Home", kKeyF2},
    {pgIndex, "Index", kKeyF3},
}};

// The key that gives a command or a special page (0 for none).
constexpr int keyOf(std::int16_t code) {
  if (const CommandRow* row = findCommand(code)) return row->key;
  for (const CommandRow& row : kKeyedPages) {
    if (row.code == code) return row.key;
  }
  return 0;
}

}  // namespace mirvo
