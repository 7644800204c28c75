// The table of commands: one row per command code, naming it, the key that
// gives it on a page (0 for none) and its handler. The command loop
// dispatches through it; the page key table, the menus and the button bar
// produce its codes, and key help reads the names and keys from it. A
// command whose piece arrives in a later release has no handler yet: it says
// so in a message box and goes back to the page it came from.
#pragma once

#include <cstdint>
#include <span>

namespace mirvo::viewer {

using CommandHandler = std::int16_t (*)();

struct CommandRow {
  std::int16_t code;
  const char* name;
  std::int16_t key;        // the page key that gives the command, 0 none
  CommandHandler handler;  // null: not available in this release
};

std::span<const CommandRow> commandTable();
// The row of `code`, null when it is not a command.
const CommandRow* findCommand(std::int16_t code);
// Runs the command's handler, or shows that it is not available yet and
// answers cmdBacktrack. The two exit codes are the command loop's own.
std::int16_t runCommand(std::int16_t code);

}  // namespace mirvo::viewer
