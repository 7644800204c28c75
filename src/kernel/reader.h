// The kernel's buffered file reader.
//
// Database headers are read in many 2- and 12-byte pieces: reads of up to
// 128 bytes are served from one 128-byte buffer, longer reads take what the
// buffer holds and the rest straight from DOS, and seeks and skips inside
// the buffer touch no file (a page load reads its first word, then the whole
// record from the same place). The reader keeps the
// logical file position (`base`, plus `cursor` while the buffer is valid).
// Every DOS failure gives -1; a read never serves bytes beyond the end of the
// file. Needs only the DOS layer; holds no handle of its own.
#pragma once

#include <cstdint>

namespace mirvo::kernel {

inline constexpr std::int16_t kReaderBufferSize = 128;

struct BlockReader {
  std::uint8_t buffer[kReaderBufferSize] = {};
  std::int16_t cursor = -1;  // next unread byte of `buffer`; -1: buffer not valid
  std::int16_t filled = 0;   // bytes of `buffer` the last fill got from the file
  std::uint32_t base = 0;    // file position of buffer[0], or of the next byte
};

// Read only, deny none from DOS 3.00 on. The handle, or -1.
[[nodiscard]] int readerOpen(BlockReader& reader, const char* path);
void readerClose(BlockReader& reader, int handle);
[[nodiscard]] int readerSeek(BlockReader& reader, int handle, std::uint32_t position);
// Reads exactly `bytes` bytes at the logical position: `bytes`, or -1.
[[nodiscard]] std::int32_t readerRead(BlockReader& reader, int handle, std::uint16_t bytes,
                                      void* destination);
// Reads up to `bytes` bytes straight from the file at the logical position:
// the count (at least 1), or -1 when none could be read. For the expander,
// whose read buffer may reach past the end of the file.
[[nodiscard]] std::int32_t readerReadSome(BlockReader& reader, int handle, std::uint16_t bytes,
                                          void* destination);
// Moves the logical position forward: `bytes`, or -1 when a seek fails.
[[nodiscard]] std::int32_t readerSkip(BlockReader& reader, int handle, std::uint16_t bytes);
std::uint32_t readerPosition(const BlockReader& reader);
// Where the file must stand for the reader's next read from it: just after
// the buffer while it is valid, else at the logical position. Whoever reads
// the handle past the reader puts the file back there.
std::uint32_t readerFilePosition(const BlockReader& reader);

}  // namespace mirvo::kernel
