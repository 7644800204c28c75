// The terminal face's diagnostics: lines appended to the file named by
// MIRVO_LOG, and nothing at all when it is not set. Never the screen, which
// belongs to the renderer alone.
#pragma once

namespace mirvo::platform {

bool terminalLogging();
void terminalLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace mirvo::platform
