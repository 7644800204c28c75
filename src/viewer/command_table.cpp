// The rows of the command table and the dispatch through it.
#include <array>

#include "config/color_dialog.h"
#include "navigation/file_list.h"
#include "navigation/history.h"
#include "navigation/lookup.h"
#include "navigation/text_search.h"
#include "output/about_page.h"
#include "output/paste_file.h"
#include "output/printing.h"
#include "output/text_file.h"
#include "ui/input.h"
#include "viewer/command_table.h"
#include "viewer/commands.h"
#include "viewer/viewer_internal.h"

namespace mirvo::viewer {

namespace {

constexpr std::int16_t kKeyF4 = -62;
constexpr std::int16_t kKeyF5 = -63;
constexpr std::int16_t kKeyF6 = -64;
constexpr std::int16_t kKeyF7 = -65;
constexpr std::int16_t kKeyF8 = -66;
constexpr std::int16_t kKeyF9 = -67;
constexpr std::int16_t kKeyF10 = -68;
constexpr std::int16_t kKeyShiftF4 = -87;
constexpr std::int16_t kKeyShiftF5 = -88;

std::int16_t browsePrevious() {
  return navigation::browsePrev();
}
std::int16_t browseNext() {
  return navigation::browseNext();
}
std::int16_t fileList() {
  return navigation::showFileList();
}
std::int16_t historyList() {
  return navigation::showHistoryList();
}

constexpr std::array<CommandRow, 18> kCommands = {{
    {cmdExit, "Exit", kKeyF10, nullptr},
    {cmdExitKeepScreen, "Exit, keeping the page on the screen", 0, nullptr},
    {cmdBacktrack, "Backtrack", ui::kKeyEsc, nullptr},
    {cmdBrowsePrev, "Browse previous", '-', browsePrevious},
    {cmdBrowseNext, "Browse next", '+', browseNext},
    {cmdLookupLinkText, "Look up the link's text", 0, navigation::lookupLinkText},
    {cmdFileList, "Open", kKeyF9, fileList},
    {cmdHistoryList, "History", kKeyF8, historyList},
    {cmdPrintTopic, "Print topic", kKeyF5, output::printTopic},
    {cmdFindText, "Find text", kKeyF4, navigation::findTextCommand},
    {cmdTopicSearch, "Topic search", 0, navigation::topicSearch},
    {cmdFindAgain, "Find again", kKeyShiftF4, navigation::findAgain},
    {cmdAbout, "About", kKeyF6, output::showAboutPage},
    {cmdTextFile, "Text file", 0, output::showTextFile},
    {cmdTextFileAgain, "Text file again", 0, output::showTextFileAgain},
    {cmdCustomColors, "Custom colors", kKeyF7, config::customColorsCommand},
    {cmdViewPasteFile, "View paste file", 0, output::viewPasteFile},
    {cmdCopyText, "Copy text", kKeyShiftF5, output::copyText},
}};

}  // namespace

std::span<const CommandRow> commandTable() {
  return kCommands;
}

const CommandRow* findCommand(std::int16_t code) {
  for (const CommandRow& row : kCommands) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

std::int16_t runCommand(std::int16_t code) {
  const CommandRow* row = findCommand(code);
  if (row != nullptr && row->handler != nullptr) return row->handler();
  showNotAvailable();
  return cmdBacktrack;
}

}  // namespace mirvo::viewer
