// The values the command loop runs on: page numbers (0 and up), the special
// page numbers that each database maps to real pages through its redirect
// table, and the command codes. All are signed 16-bit.
#pragma once

#include <cstdint>

namespace mirvo::viewer {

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

}  // namespace mirvo::viewer
