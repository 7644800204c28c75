#include "kernel/reader.h"

#include <cstring>

#include "dos/dos.h"

namespace mirvo::kernel {
namespace {

constexpr std::uint8_t kOpenReadDenyNone = 0x40;
constexpr std::uint16_t kSharingVersion = 0x0300;

// Reads until `bytes` bytes are in or the file has no more, the first
// `have` of them already there; the count or -1.
std::int32_t readFromFile(int handle, std::uint8_t* destination, std::uint16_t bytes,
                          std::uint32_t have = 0) {
  std::uint32_t total = have;
  while (total < bytes) {
    std::uint16_t got = 0;
    const int rc =
        dos::dosRead(handle, destination + total, static_cast<std::uint16_t>(bytes - total), &got);
    if (rc == -1) return -1;
    if (rc != 0 || got == 0) break;
    total += got;
  }
  return total == 0 && bytes != 0 ? -1 : static_cast<std::int32_t>(total);
}

bool fill(BlockReader& reader, int handle) {
  const std::int32_t got = readFromFile(handle, reader.buffer, kReaderBufferSize);
  if (got <= 0) {
    reader.cursor = -1;
    reader.filled = 0;
    return false;
  }
  reader.filled = static_cast<std::int16_t>(got);
  reader.cursor = 0;
  return true;
}

// After a long read that ended at `base`, its last 128 bytes become the
// buffer (the file stands just after them), so that a seek back among them
// touches no file: the next page's record starts just before where the
// expander's read of this one ended.
void keepTail(BlockReader& reader, const std::uint8_t* read, std::int32_t got) {
  if (got < kReaderBufferSize) return;
  std::memcpy(reader.buffer, read + got - kReaderBufferSize, kReaderBufferSize);
  reader.base -= kReaderBufferSize;
  reader.filled = kReaderBufferSize;
  reader.cursor = kReaderBufferSize;
}

}  // namespace

int readerOpen(BlockReader& reader, const char* path) {
  reader.cursor = -1;
  reader.filled = 0;
  reader.base = 0;
  const std::uint8_t access = dos::dosVersion() >= kSharingVersion ? kOpenReadDenyNone : 0x00;
  return dos::dosOpen(path, access);
}

void readerClose(BlockReader& reader, int handle) {
  if (handle >= 0) dos::dosClose(handle);
  reader.cursor = -1;
  reader.filled = 0;
  reader.base = 0;
}

int readerSeek(BlockReader& reader, int handle, std::uint32_t position) {
  if (reader.cursor != -1 && position >= reader.base &&
      position - reader.base < std::uint32_t(reader.filled)) {
    reader.cursor = static_cast<std::int16_t>(position - reader.base);  // already buffered
    return 0;
  }
  reader.base = position;
  reader.cursor = -1;
  reader.filled = 0;
  return dos::dosSeekStart(handle, position) == 0 ? 0 : -1;
}

std::uint32_t readerPosition(const BlockReader& reader) {
  return reader.base + (reader.cursor == -1 ? 0u : static_cast<std::uint32_t>(reader.cursor));
}

std::uint32_t readerFilePosition(const BlockReader& reader) {
  return reader.base + (reader.cursor == -1 ? 0u : static_cast<std::uint32_t>(reader.filled));
}

std::int32_t readerReadSome(BlockReader& reader, int handle, std::uint16_t bytes,
                            void* destination) {
  auto* out = static_cast<std::uint8_t*>(destination);
  if (reader.cursor != -1 && reader.cursor <= reader.filled) {
    // What the buffer holds first; the file stands just after it.
    const auto buffered = static_cast<std::uint16_t>(reader.filled - reader.cursor);
    const std::uint16_t taken = bytes < buffered ? bytes : buffered;
    std::memcpy(out, reader.buffer + reader.cursor, taken);
    if (taken == bytes) {
      reader.cursor = static_cast<std::int16_t>(reader.cursor + taken);
      return bytes;
    }
    const std::int32_t got = readFromFile(handle, out, bytes, taken);
    const std::uint32_t start = readerPosition(reader);
    reader.cursor = -1;
    reader.filled = 0;
    if (got < 0) {
      reader.base = start + buffered;
      return -1;
    }
    reader.base = start + static_cast<std::uint32_t>(got);
    keepTail(reader, out, got);
    return got;
  }
  if (readerSeek(reader, handle, readerPosition(reader)) != 0) return -1;
  const std::int32_t got = readFromFile(handle, out, bytes);
  if (got < 0) return -1;
  reader.base += static_cast<std::uint32_t>(got);
  keepTail(reader, out, got);
  return got;
}

std::int32_t readerRead(BlockReader& reader, int handle, std::uint16_t bytes, void* destination) {
  auto* out = static_cast<std::uint8_t*>(destination);
  if (bytes > kReaderBufferSize) {
    const std::int32_t got = readerReadSome(reader, handle, bytes, out);
    return got == bytes ? bytes : -1;
  }
  if (bytes == 0) return 0;
  if (reader.cursor == -1 && !fill(reader, handle)) return -1;
  const std::int32_t available = reader.filled - reader.cursor;
  if (available >= bytes) {
    std::memcpy(out, reader.buffer + reader.cursor, bytes);
    reader.cursor = static_cast<std::int16_t>(reader.cursor + bytes);
    return bytes;
  }
  // A short fill is the end of the file: bytes past it do not exist. A skip
  // that ran past the end of such a fill leaves `available` negative.
  if (reader.filled < kReaderBufferSize) return -1;
  const std::int32_t taken = available;
  if (taken > 0) std::memcpy(out, reader.buffer + reader.cursor, static_cast<std::size_t>(taken));
  reader.base += kReaderBufferSize;
  if (!fill(reader, handle)) return -1;
  const std::int32_t rest = bytes - taken;
  if (reader.filled < rest) return -1;
  std::memcpy(out + taken, reader.buffer, static_cast<std::size_t>(rest));
  reader.cursor = static_cast<std::int16_t>(rest);
  return bytes;
}

std::int32_t readerSkip(BlockReader& reader, int handle, std::uint16_t bytes) {
  if (bytes == 0) return 0;
  if (reader.cursor == -1) {
    reader.base += bytes;
    return dos::dosSeekStart(handle, reader.base) == 0 ? bytes : -1;
  }
  if (bytes <= kReaderBufferSize - reader.cursor) {
    reader.cursor = static_cast<std::int16_t>(reader.cursor + bytes);
    return bytes;
  }
  return readerSeek(reader, handle, reader.base + reader.cursor + bytes) == 0 ? bytes : -1;
}

}  // namespace mirvo::kernel
