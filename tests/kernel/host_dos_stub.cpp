/*
 * Stands in for DOS file and memory calls with one in-process state: files are strings in a map,
 * and real-mode memory is a byte vector. The dos functions work on that state, while the hostDos
 * functions let a test fill the files, make reads fail and look at the counters. The state lasts
 * for the whole process, and removing the files resets neither handles nor counters.
 */
#include "kernel/host_dos_stub.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dos/dos.h"

namespace mirvo::dos {

std::uint16_t critErrorCode = 0;

namespace {

// Holds the path, not the bytes, so replacing a file's content also changes what an open handle
// reads.
struct OpenFile {
  bool open = false;
  std::string path;
  std::uint32_t position = 0;
};

struct HostDos {
  std::map<std::string, std::string> files;
  std::array<OpenFile, 20> handles;
  std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(platform::kMemorySize, 0);
  std::uint32_t nextParagraph = 0x1000;
  int failReadsAfter = -1;
  int reads = 0;
  int seeks = 0;
  std::uint8_t lastAccess = 0;
  std::uint16_t version = 0x0700;
};

HostDos& host() {
  static HostDos dos;
  return dos;
}

// Handles 0 to 4 are refused, as DOS keeps them for its standard devices, which leaves 5 to 19 for
// files.
OpenFile* file(int handle) {
  if (handle < 5 || handle >= static_cast<int>(host().handles.size())) return nullptr;
  OpenFile& f = host().handles[handle];
  return f.open ? &f : nullptr;
}

}  // namespace

int dosOpen(const char* path, std::uint8_t access) {
  // Noted before the lookup, so a failed open records its access too.
  host().lastAccess = access;
  if (host().files.count(path) == 0) return -1;
  for (int h = 5; h < static_cast<int>(host().handles.size()); ++h) {
    if (!host().handles[h].open) {
      host().handles[h] = OpenFile{true, path, 0};
      return h;
    }
  }
  return -1;
}

// Returns -1 for a failure and -2 at the end of the file. With two bytes left, a read of four
// succeeds with two, and the next gives -2.
int dosRead(int handle, void* buffer, std::uint16_t size, std::uint16_t* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  OpenFile* f = file(handle);
  // Calls on a bad handle count as well.
  ++host().reads;
  if (f == nullptr) return -1;
  if (host().failReadsAfter >= 0 && host().reads > host().failReadsAfter) return -1;
  const std::string& bytes = host().files[f->path];
  if (f->position >= bytes.size()) return -2;
  const std::size_t n = std::min<std::size_t>(size, bytes.size() - f->position);
  std::memcpy(buffer, bytes.data() + f->position, n);
  f->position += static_cast<std::uint32_t>(n);
  if (bytesRead != nullptr) *bytesRead = static_cast<std::uint16_t>(n);
  return 0;
}

int dosClose(int handle) {
  OpenFile* f = file(handle);
  if (f == nullptr) return -1;
  f->open = false;
  return 0;
}

int dosSeekStart(int handle, std::uint32_t position) {
  OpenFile* f = file(handle);
  ++host().seeks;
  if (f == nullptr) return -1;
  // Any position is accepted; past the end, the next read gives -2.
  f->position = position;
  return 0;
}

std::uint32_t dosFileLength(int handle) {
  OpenFile* f = file(handle);
  return f == nullptr ? 0 : static_cast<std::uint32_t>(host().files[f->path].size());
}

std::uint16_t dosVersion() {
  return host().version;
}

RealAddress dosAllocate(std::uint32_t bytes) {
  // Room for the 12 bytes before the block, rounded up to paragraphs: 100 bytes take 7.
  const std::uint32_t paragraphs = (bytes + 12 + 15) / 16;
  // dosFree gives nothing back, so after reaching the top, addresses start over from the bottom.
  if (host().nextParagraph + paragraphs > 0xA000) host().nextParagraph = 0x1000;
  const auto segment = static_cast<std::uint16_t>(host().nextParagraph);
  host().nextParagraph += paragraphs;
  return RealAddress{segment, 12};
}

int dosFree(RealAddress block) {
  return block.offset == 12 ? 0 : -3;
}

void* dosPointer(RealAddress at, std::uint32_t size) {
  const std::uint32_t linear = at.linear().value;
  // Comparing with the room left avoids a sum that could wrap for a huge size.
  if (size > platform::kMemorySize - linear) return nullptr;
  return host().memory.data() + linear;
}

}  // namespace mirvo::dos

namespace mirvo::testing {

using dos::host;

void hostDosPutFile(std::string_view path, std::string_view bytes) {
  dos::host().files[std::string(path)] = std::string(bytes);
}
void hostDosRemoveFiles() {
  dos::host().files.clear();
}
void hostDosFailReadsAfter(int reads) {
  // The limit is a running total: after 3 reads, an argument of 1 sets it to 4, so the fourth read
  // may succeed and later ones fail until this is called again.
  dos::host().failReadsAfter = reads < 0 ? -1 : dos::host().reads + reads;
}
int hostDosReadCalls() {
  return dos::host().reads;
}
int hostDosSeekCalls() {
  return dos::host().seeks;
}
std::uint8_t hostDosLastAccess() {
  return dos::host().lastAccess;
}
void hostDosSetVersion(std::uint16_t version) {
  dos::host().version = version;
}
int hostDosOpenHandles() {
  int n = 0;
  for (const auto& f : dos::host().handles) n += f.open ? 1 : 0;
  return n;
}

}  // namespace mirvo::testing
