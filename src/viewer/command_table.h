// The commands' handlers: one per command code of vocabulary/commands.h,
// whose table names each command and the key that gives it. The command loop
// dispatches through it. A command whose piece arrives in a later release has
// no handler yet: it says so in a message box and goes back to the page it
// came from.
#pragma once

#include <cstdint>
#include <span>

#include "vocabulary/commands.h"

namespace mirvo::viewer {

using CommandHandler = std::int16_t (*)();

struct CommandHandlerRow {
  std::int16_t code;
  CommandHandler handler;  // null: not available in this release
};

std::span<const CommandHandlerRow> commandHandlers();
// Runs the command's handler, or shows that it is not available yet and
// answers cmdBacktrack. The two exit codes are the command loop's own.
std::int16_t runCommand(std::int16_t code);

}  // namespace mirvo::viewer
