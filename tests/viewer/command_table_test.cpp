// The command table against the toolkit's menus and button bar: every
// command an item or a button gives has its row, under the same key, so a
// key is named once; and every command has its handler row.
#include "viewer/command_table.h"

#include <gtest/gtest.h>

#include "ui/button_bar.h"
#include "ui/menus.h"
#include "vocabulary/commands.h"

namespace mirvo::viewer {
namespace {

TEST(CommandTableTest, MenusAndButtonsGiveCommandsOfTheTable) {
  ui::menuResetTable();
  for (const ui::MenuItem* item = ui::menuTable(); item->id != ui::kMenuTableEnd; ++item) {
    if ((item->flags & (ui::kItemSubmenu | ui::kItemSetup)) != 0 || (item->id & 0xFF) == 0)
      continue;
    if (!isCommandCode(item->command)) continue;
    const CommandRow* row = findCommand(item->command);
    ASSERT_NE(row, nullptr) << item->text;
    if (item->shortcut != 0) EXPECT_EQ(row->key, item->shortcut) << item->text;
  }
  ui::buttonUseBuiltInBar();
  for (int i = 0; i < ui::buttonCountGet(); ++i) {
    int command = 0;
    ASSERT_EQ(ui::buttonFindKey(ui::buttonKey(i), &command), 1) << i;
    if (!isCommandCode(static_cast<std::int16_t>(command))) {  // a special page
      EXPECT_EQ(keyOf(static_cast<std::int16_t>(command)), ui::buttonKey(i)) << command;
      continue;
    }
    const CommandRow* row = findCommand(static_cast<std::int16_t>(command));
    ASSERT_NE(row, nullptr) << command;
    EXPECT_EQ(row->key, ui::buttonKey(i)) << command;
  }
}

TEST(CommandTableTest, EveryCommandCodeHasOneRow) {
  for (std::int16_t code = cmdExit; code >= cmdCopyText; --code) {
    if (!isCommandCode(code)) continue;
    int rows = 0;
    for (const CommandRow& row : kCommands) rows += row.code == code ? 1 : 0;
    EXPECT_EQ(rows, 1) << code;
    int handlers = 0;
    for (const CommandHandlerRow& row : commandHandlers()) handlers += row.code == code ? 1 : 0;
    EXPECT_EQ(handlers, 1) << code;
  }
  EXPECT_EQ(findCommand(pgHome), nullptr);
  EXPECT_EQ(findCommand(5), nullptr);
}

TEST(CommandTableTest, CommandCodesAndPageNumbers) {
  const struct {
    std::int16_t value;
    bool command;
  } cases[] = {{0, false},   {5, false},   {-1, false},  {-2, true},   {-6, true},
               {-7, false},  {-11, false}, {-15, false}, {-16, true},  {-24, true},
               {-25, false}, {-26, true},  {-29, true},  {-30, false}, {-32768, false}};
  for (const auto& c : cases) EXPECT_EQ(isCommandCode(c.value), c.command) << c.value;
}

}  // namespace
}  // namespace mirvo::viewer
