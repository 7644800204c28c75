// A test-only DOS layer for the kernel's tests and fuzz target: the dos.h
// functions the kernel calls, over in-memory files and a 1 MiB memory image.
// It stands in until the DOS layer over the emulated PC is merged, and goes
// away then.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirvo::testing {

// Creates or replaces an in-memory file.
void hostDosPutFile(std::string_view path, std::string_view bytes);
void hostDosRemoveFiles();
// Every DOS read after the next `reads` ones fails (-1 turns faults off).
void hostDosFailReadsAfter(int reads);
// DOS reads and seeks done so far.
int hostDosReadCalls();
int hostDosSeekCalls();
// The open-access byte of the last dosOpen.
std::uint8_t hostDosLastAccess();
void hostDosSetVersion(std::uint16_t version);
// Handles still open.
int hostDosOpenHandles();

}  // namespace mirvo::testing
