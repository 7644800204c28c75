// The host's clipboard: where a program on the PC puts text for the user
// to paste into other programs. The face provides it (the terminal face
// sends the text to the terminal's clipboard, the headless face keeps it
// for the tests); a face without one attaches nothing, and then every call
// here does nothing.
//
// The program gathers the text in pieces (so that it needs no buffer of its
// own for a whole block) and then sends it; the text is the host's, UTF-8.
// What was gathered is held by the PC, not the program.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/machine/pc.h"

namespace mirvo::platform {

// `put` receives each text sent; it answers whether the host took it.
// Replaces an earlier one.
void pcAttachClipboard(Pc& pc, std::function<bool(std::string_view text)> put);

// Whether the face provides a clipboard.
bool pcHasClipboard(const Pc& pc);

// Forgets what was gathered and not sent.
void pcClipboardBegin(Pc& pc);
// Adds `length` bytes to the text being gathered.
void pcClipboardAppend(Pc& pc, const char* bytes, std::size_t length);
// Hands the gathered text to the face and forgets it; false when there is no
// clipboard or the host did not take it.
bool pcClipboardSend(Pc& pc);

}  // namespace mirvo::platform
