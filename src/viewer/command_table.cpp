// The commands' handlers and the dispatch through them.
#include <array>

#include "navigation/file_list.h"
#include "navigation/history.h"
#include "navigation/lookup.h"
#include "navigation/text_search.h"
#include "output/about_page.h"
#include "output/paste_file.h"
#include "output/printing.h"
#include "output/text_file.h"
#include "viewer/color_dialog.h"
#include "viewer/command_table.h"
#include "viewer/viewer_internal.h"
#include "vocabulary/commands.h"

namespace mirvo::viewer {

namespace {

// This and the next three wrappers have exactly the type CommandHandler. A call can convert its
// result to 16 bits, but a function pointer with another return type would not fit the table.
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

// A null handler makes runCommand() show the not-available message and answer cmdBacktrack.
constexpr std::array<CommandHandlerRow, 18> kHandlers = {{
    {cmdExit, nullptr},
    {cmdExitKeepScreen, nullptr},
    {cmdBacktrack, nullptr},
    {cmdBrowsePrev, browsePrevious},
    {cmdBrowseNext, browseNext},
    {cmdLookupLinkText, navigation::lookupLinkText},
    {cmdFileList, fileList},
    {cmdHistoryList, historyList},
    {cmdPrintTopic, output::printTopic},
    {cmdFindText, navigation::findTextCommand},
    {cmdTopicSearch, navigation::topicSearch},
    {cmdFindAgain, navigation::findAgain},
    {cmdAbout, output::showAboutPage},
    {cmdTextFile, output::showTextFile},
    {cmdTextFileAgain, output::showTextFileAgain},
    {cmdCustomColors, customColorsCommand},
    {cmdViewPasteFile, output::viewPasteFile},
    {cmdCopyText, output::copyText},
}};

// Each command of the vocabulary has its handler row, in the same order.
constexpr bool handlersFollowTheCommands() {
  // The sizes are compared first so that the loop cannot index past the end of kCommands.
  if (kHandlers.size() != kCommands.size()) return false;
  for (std::size_t i = 0; i < kHandlers.size(); ++i) {
    if (kHandlers[i].code != kCommands[i].code) return false;
  }
  return true;
}
// Adding, dropping or swapping a row in only one of the two tables stops the build here.
static_assert(handlersFollowTheCommands());

}  // namespace

std::span<const CommandHandlerRow> commandHandlers() {
  // The span stays valid for the whole run, since the array has static storage.
  return kHandlers;
}

std::int16_t runCommand(std::int16_t code) {
  // The handler's answer is passed on unchanged. An unknown code ends up in the same place as a
  // null handler, after the loop.
  for (const CommandHandlerRow& row : kHandlers) {
    if (row.code == code && row.handler != nullptr) return row.handler();
  }
  showNotAvailable();
  return cmdBacktrack;
}

}  // namespace mirvo::viewer
