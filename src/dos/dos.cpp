// The DOS wrappers: every call goes through int 21h (pcInt), so hooks and
// the fault plan see it exactly as a DOS program's call.
//
// Invariants:
//  1. Each file, directory and disk wrapper sets critErrorCode() to 0 before
//     its DOS calls and fails when it is non-zero afterwards, so an error
//     that a critical-error handler told DOS to ignore still fails.
//  2. Host buffers outside the PC's memory move through the transfer area
//     DOS lends (paths at offset 0, a scratch DTA at 400h, data at 800h,
//     4 KB at a time); buffers inside the PC's memory are passed as they
//     are, with no copy.
//  3. The DOS version is asked once per PC and kept in a record attached to
//     that PC.
#include "dos/dos.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/emudos/emudos_kernel.h"
#include "platform/machine/pc.h"

namespace mirvo::dos {

namespace {

using platform::pc;
using platform::Registers;

// The three areas must not overlap, since a path, a scratch DTA and data can be in use together.
// The DTA takes 286 bytes from 400h and so ends at 51Eh, below the data at 800h; the data ends at
// 1800h. The assertions below guard both limits when a size changes.
constexpr std::uint16_t kPathOffset = 0x0000;
constexpr std::size_t kPathSize = 0x0400;  // a path of up to 1023 characters and a NUL
constexpr std::uint16_t kScratchDtaOffset = 0x0400;
constexpr std::uint16_t kDataOffset = 0x0800;
constexpr std::uint16_t kDataSize = 0x1000;
static_assert(kScratchDtaOffset + kDtaSize <= kDataOffset);
static_assert(kDataOffset + kDataSize <= platform::kDosTransferSize);
// Bounds the environment scans, so a block with no closing NUL cannot keep them running.
constexpr std::size_t kEnvironmentLimit = 32768;
constexpr std::int32_t kDiskFreeCapKb = 65280;  // FF00h
constexpr std::uint8_t kCharacterDevice = 0x80;

// The layer's record of each PC: what it asks once, and the critical
// error of the call in progress.
struct LayerState final : platform::PcDevice {
  std::uint16_t version = 0;  // 0: not asked yet
  std::uint16_t critErrorCode = 0;
};
constexpr char kLayerName[] = "dos layer";

// Finds the record by name and attaches a fresh one on first use, so a new PC starts with no
// version and no critical error. The cast relies on kLayerName being used for LayerState alone.
LayerState& layer() {
  platform::Pc& machine = pc();
  if (platform::PcDevice* found = machine.find(kLayerName)) return *static_cast<LayerState*>(found);
  machine.attach(kLayerName, std::make_unique<LayerState>());
  return *static_cast<LayerState*>(machine.find(kLayerName));
}

// The registers are taken by value: the caller's own set stays as it was, and the results are only
// in the returned copy.
Registers call(Registers r) {
  platform::pcInt(0x21, r);
  return r;
}

Registers call(std::uint16_t ax) {
  Registers r;
  r.ax = ax;
  return call(r);
}

RealAddress transfer(std::uint16_t offset) {
  return RealAddress{platform::kDosTransferSegment, offset};
}

// Puts a path into the transfer area; false when it is too long.
bool putPath(const char* path, std::uint16_t offset = kPathOffset) {
  const std::size_t length = std::strlen(path);
  // The NUL needs a byte too: 1023 characters fit and 1024 are refused.
  if (length >= kPathSize) return false;
  platform::PcMemory& memory = pc().memory();
  const RealAddress at = transfer(offset);
  memory.copyIn(at.linear(), std::span(reinterpret_cast<const std::uint8_t*>(path), length));
  memory.write8(at.linear().plus(static_cast<std::uint32_t>(length)), 0);
  return true;
}

// The PC address of a host range that lies inside the PC's memory.
std::optional<RealAddress> inPcMemory(const void* start, std::size_t size) {
  const auto all = pc().memory().all();
  const auto base = reinterpret_cast<std::uintptr_t>(all.data());
  const auto at = reinterpret_cast<std::uintptr_t>(start);
  // The order of the tests keeps the unsigned arithmetic from wrapping: the subtraction is made
  // only once `at` is known to be at or above the base, and the size is compared with what remains
  // instead of being added to the start.
  if (at < base || at - base > all.size() || size > all.size() - (at - base)) return std::nullopt;
  const auto linear = static_cast<std::uint32_t>(at - base);
  // The linear address is split so that the offset is as small as it can be, 0 to 15. For example
  // 12345h becomes 1234:0005.
  return RealAddress{static_cast<std::uint16_t>(linear >> 4),
                     static_cast<std::uint16_t>(linear & 0x0F)};
}

// A code left over from an earlier call counts as a failure of this one, so the caller must clear
// critErrorCode() before its first DOS call.
bool failed(const Registers& r) {
  return r.carry() || critErrorCode() != 0;
}

// A path call: AH (and AL) with DS:DX at the path.
Registers pathCall(std::uint16_t ax, const char* path, std::uint16_t cx = 0) {
  Registers r;
  // The path area is shared by all path calls, so anything DOS leaves there must be read before
  // the next one. A path that is too long never reaches DOS; it comes back as a refusal with carry
  // set, so callers need only one test.
  if (!putPath(path)) {
    r.setCarry(true);
    r.ax = static_cast<std::uint16_t>(platform::DosError::pathNotFound);
    return r;
  }
  const RealAddress at = transfer(kPathOffset);
  r.ax = ax;
  r.cx = cx;
  r.ds = at.segment;
  r.dx = at.offset;
  return call(r);
}

int openResult(const Registers& r) {
  // Carry must be tested first: AX then holds an error code, and closing that number could close
  // some other open file.
  if (r.carry()) return -1;
  if (critErrorCode() != 0) {
    // DOS carried on after an ignored error: the handle is no good to the
    // caller, so do not leak it.
    Registers close;
    // The close is made with a raw call because dosClose would set critErrorCode() to 0 and hide
    // the cause from the caller.
    close.ax = 0x3E00;
    close.bx = r.ax;
    call(close);
    return -1;
  }
  return r.ax;
}

// One read or write of at most 64 KB - 1 at a PC address.
Registers transferCall(std::uint8_t function, int handle, RealAddress at, std::uint16_t size) {
  Registers r;
  r.setAh(function);
  r.bx = static_cast<std::uint16_t>(handle);
  r.cx = size;
  r.ds = at.segment;
  r.dx = at.offset;
  return call(r);
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end. The distance
// travels as two words in CX:DX, so a negative one works as two's complement: -16 is FFFFFFF0h,
// giving CX = FFFFh and DX = FFF0h.
Registers seek(int handle, std::uint8_t origin, std::uint32_t distance) {
  Registers r;
  r.setAh(0x42);
  r.setAl(origin);
  r.bx = static_cast<std::uint16_t>(handle);
  r.cx = static_cast<std::uint16_t>(distance >> 16);
  r.dx = static_cast<std::uint16_t>(distance);
  return call(r);
}

// Joins the DX:AX pair a successful seek returns: DX = 1 and AX = 2 give 65538. After a failure AX
// is an error code, so test failed() first.
std::uint32_t position(const Registers& r) {
  return (std::uint32_t{r.dx} << 16) | r.ax;
}

// DOS counts drives from 1 here, with 0 for the current one: 'c' and 'C' both give 3. FFh marks a
// character that is no drive letter, and callers refuse it before calling DOS.
std::uint8_t driveNumber(char drive) {
  if (drive == 0) return 0;
  const char upper = drive >= 'a' && drive <= 'z' ? static_cast<char>(drive - 'a' + 'A') : drive;
  if (upper < 'A' || upper > 'Z') return 0xFF;
  return static_cast<std::uint8_t>(upper - 'A' + 1);
}

// Keeps one byte for the NUL: with a size of 5, "abcdefg" is stored as "abcd". A size of 0 writes
// nothing, not even the NUL.
void copyCut(std::string_view text, char* out, std::size_t size) {
  if (size == 0) return;
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// Folds the letters A to Z alone, whatever the locale; other bytes compare as they are.
char foldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::uint16_t& critErrorCode() {
  return layer().critErrorCode;
}

int dosOpen(const char* path, std::uint8_t access) {
  critErrorCode() = 0;
  // AL carries the access byte: kOpenReadWrite makes the call 3D02h.
  return openResult(pathCall(static_cast<std::uint16_t>(0x3D00 | access), path));
}

int dosCreate(const char* path) {
  critErrorCode() = 0;
  // DOS function 3Ch empties an existing file of that name. CX = 0 asks for a file with normal
  // attributes.
  return openResult(pathCall(0x3C00, path, 0));
}

int dosRead(int handle, void* buffer, std::uint16_t size, std::uint16_t* bytesRead) {
  critErrorCode() = 0;
  std::uint32_t total = 0;
  int result = 0;
  if (const auto direct = inPcMemory(buffer, size)) {
    const Registers r = transferCall(0x3F, handle, *direct, size);
    if (failed(r))
      result = -1;
    else
      total = r.ax;
  } else {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    // A host buffer is filled in pieces: 10000 bytes are asked for as 4096, 4096 and 1808. Each
    // piece is copied out before the next call overwrites the data area.
    while (total < size) {
      const auto chunk =
          static_cast<std::uint16_t>(std::min<std::uint32_t>(size - total, kDataSize));
      const Registers r = transferCall(0x3F, handle, transfer(kDataOffset), chunk);
      if (failed(r)) {
        // Pieces read before the error stay in the buffer and are still counted in bytesRead,
        // although the result is -1.
        result = -1;
        break;
      }
      // The count is held to the size asked for, so the copy cannot run past the caller's buffer.
      const std::uint16_t got = std::min(r.ax, chunk);
      pc().memory().copyOut(transfer(kDataOffset).linear(), std::span(bytes + total, got));
      total += got;
      // A short piece means the end of the file or, on a device, all it has for now; asking again
      // could wait for more input.
      if (got < chunk) break;
    }
  }
  if (bytesRead != nullptr) *bytesRead = static_cast<std::uint16_t>(total);
  if (result != 0) return result;
  // A request for 0 bytes that does not fail also ends here as -2, just like the end of the file.
  return total > 0 ? 0 : -2;
}

int dosWrite(int handle, const void* buffer, std::uint16_t size) {
  critErrorCode() = 0;
  if (const auto direct = inPcMemory(buffer, size)) {
    const Registers r = transferCall(0x40, handle, *direct, size);
    // DOS reports a full disk by a short count without carry, so the count has to be checked as
    // well.
    return failed(r) || r.ax < size ? -1 : 0;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::uint32_t done = 0;
  do {  // a write of 0 bytes still reaches DOS (it truncates there)
    const auto chunk = static_cast<std::uint16_t>(std::min<std::uint32_t>(size - done, kDataSize));
    pc().memory().copyIn(transfer(kDataOffset).linear(), std::span(bytes + done, chunk));
    const Registers r = transferCall(0x40, handle, transfer(kDataOffset), chunk);
    // Pieces already written stay in the file and the position has moved on; the caller learns
    // only that the whole write did not succeed.
    if (failed(r) || r.ax < chunk) return -1;
    done += chunk;
  } while (done < size);
  return 0;
}

bool dosTrueName(const char* path, char* out, std::size_t size) {
  critErrorCode() = 0;
  if (size == 0 || !putPath(path)) return false;
  // The answer goes to the data area, which holds a whole host path.
  static_assert(kDataSize >= kPathSize);
  Registers r;
  r.ax = 0x6000;
  const RealAddress in = transfer(kPathOffset);
  const RealAddress answer = transfer(kDataOffset);
  r.ds = in.segment;
  r.si = in.offset;
  r.es = answer.segment;
  r.di = answer.offset;
  if (failed(call(r))) return false;
  for (std::size_t i = 0; i < kPathSize; ++i) {
    const char c =
        static_cast<char>(pc().memory().read8(answer.linear().plus(static_cast<std::uint32_t>(i))));
    // The last byte of `out` may hold only the NUL: with a size of 4, three characters fit. On
    // this failure `out` already holds the first characters with no NUL, so it must not be used as
    // a string.
    if (i + 1 >= size && c != '\0') return false;  // does not fit
    out[i] = c;
    if (c == '\0') return true;
  }
  return false;
}

int dosCreateTemp(char* path, std::size_t size) {
  critErrorCode() = 0;
  constexpr std::size_t kNameRoom = 13;  // what DOS may append: a name and its NUL
  const std::size_t length = std::strlen(path);
  // DOS appends the name in place in the transfer area, so both that area and the caller's buffer
  // need the room. A directory of 20 characters needs a buffer of at least 33 bytes.
  if (length + kNameRoom > size || length + kNameRoom > kPathSize) return -1;
  const int handle = openResult(pathCall(0x5A00, path, 0));
  if (handle < 0) return -1;
  const RealAddress at = transfer(kPathOffset);
  // Only the appended part is copied back, at most 12 characters from the old end of the path. It
  // must be read before another path call reuses the area.
  for (std::size_t i = length; i + 1 < length + kNameRoom; ++i) {
    path[i] =
        static_cast<char>(pc().memory().read8(at.linear().plus(static_cast<std::uint32_t>(i))));
    if (path[i] == '\0') return handle;
  }
  path[length + kNameRoom - 1] = '\0';
  return handle;
}

namespace {

// Both 32-bit values go high word first, the offset in CX:DX and the length in SI:DI. An offset of
// 12345678h gives CX = 1234h and DX = 5678h.
Registers lockCall(std::uint8_t function, int handle, std::uint32_t offset, std::uint32_t length) {
  Registers r;
  r.setAh(0x5C);
  r.setAl(function);
  r.bx = static_cast<std::uint16_t>(handle);
  r.cx = static_cast<std::uint16_t>(offset >> 16);
  r.dx = static_cast<std::uint16_t>(offset);
  r.si = static_cast<std::uint16_t>(length >> 16);
  r.di = static_cast<std::uint16_t>(length);
  return call(r);
}

}  // namespace

int dosLock(int handle, std::uint32_t offset, std::uint32_t length) {
  critErrorCode() = 0;
  return failed(lockCall(0, handle, offset, length)) ? -1 : 0;
}

int dosUnlock(int handle, std::uint32_t offset, std::uint32_t length) {
  critErrorCode() = 0;
  return failed(lockCall(1, handle, offset, length)) ? -1 : 0;
}

int dosClose(int handle) {
  // Closing forgets an earlier critical error, so a caller that wants to report that code must
  // read it before it closes the file.
  critErrorCode() = 0;
  Registers r;
  r.ax = 0x3E00;
  r.bx = static_cast<std::uint16_t>(handle);
  return failed(call(r)) ? -1 : 0;
}

int dosSeekStart(int handle, std::uint32_t position) {
  critErrorCode() = 0;
  return failed(seek(handle, 0, position)) ? -1 : 0;
}

int dosSeekEnd(int handle, std::int32_t distance) {
  critErrorCode() = 0;
  // The distance is signed: -128 lands 128 bytes before the end, and 0 exactly at the end.
  return failed(seek(handle, 2, static_cast<std::uint32_t>(distance))) ? -1 : 0;
}

std::uint32_t dosTell(int handle) {
  critErrorCode() = 0;
  // Moving by 0 from the current position changes nothing but returns where the file stands. The
  // result 0 can mean the start of the file or an error.
  const Registers r = seek(handle, 1, 0);
  return failed(r) ? 0 : position(r);
}

std::uint32_t dosFileLength(int handle) {
  critErrorCode() = 0;
  // The position is remembered, the end is sought and the position is put back. critErrorCode() is
  // cleared once for all three seeks, so a critical error in any of them fails the whole.
  const Registers here = seek(handle, 1, 0);
  if (failed(here)) return 0;
  const Registers end = seek(handle, 2, 0);
  if (failed(end)) return 0;
  // Without this step the caller's next read would begin at the end of the file. If it fails, the
  // length is given up and 0 is returned, the same answer as for an empty file.
  if (failed(seek(handle, 0, position(here)))) return 0;
  return position(end);
}

int dosRename(const char* from, const char* to) {
  critErrorCode() = 0;
  // Both paths must be in the transfer area at the same moment, so the new name uses the data area
  // and leaves offset 0 to the old one.
  if (!putPath(to, kDataOffset)) return -1;  // the second path goes where data would
  Registers r;
  const RealAddress target = transfer(kDataOffset);
  r.es = target.segment;
  r.di = target.offset;
  if (!putPath(from)) return -1;
  const RealAddress source = transfer(kPathOffset);
  r.ax = 0x5600;
  r.ds = source.segment;
  r.dx = source.offset;
  return failed(call(r)) ? -1 : 0;
}

int dosMakeDirectory(const char* path) {
  critErrorCode() = 0;
  return failed(pathCall(0x3900, path)) ? -1 : 0;
}

int dosDelete(const char* path) {
  critErrorCode() = 0;
  return failed(pathCall(0x4100, path)) ? -1 : 0;
}

bool dosIsDevice(int handle) {
  critErrorCode() = 0;
  Registers r;
  r.ax = 0x4400;
  r.bx = static_cast<std::uint16_t>(handle);
  r = call(r);
  return !failed(r) && (r.dx & kCharacterDevice) != 0;
}

int dosDeviceControl(int handle, const char* data, std::uint16_t size) {
  critErrorCode() = 0;
  // Control data goes to the device in a single call, so more than 4096 bytes are refused, not
  // split as dosWrite would do.
  if (size > kDataSize) return -1;
  pc().memory().copyIn(transfer(kDataOffset).linear(),
                       std::span(reinterpret_cast<const std::uint8_t*>(data), size));
  Registers r;
  r.ax = 0x4403;
  r.bx = static_cast<std::uint16_t>(handle);
  r.cx = size;
  const RealAddress at = transfer(kDataOffset);
  r.ds = at.segment;
  r.dx = at.offset;
  return failed(call(r)) ? -1 : 0;
}

bool dosOutputReady(int handle) {
  critErrorCode() = 0;
  Registers r;
  r.ax = 0x4407;
  r.bx = static_cast<std::uint16_t>(handle);
  r = call(r);
  // The status is in AL, which means nothing after a failed call; an error therefore counts as not
  // ready.
  return !failed(r) && r.al() == 0xFF;
}

RealAddress dosGetDta() {
  const Registers r = call(0x2F00);
  return RealAddress{r.es, r.bx};
}

void dosSetDta(RealAddress dta) {
  Registers r;
  r.ax = 0x1A00;
  r.ds = dta.segment;
  r.dx = dta.offset;
  call(r);
}

// The match is written to the current DTA, so the caller first sets one with kDtaSize bytes.
// dosFindNext carries on from the state kept there, so that DTA must stay in place and unchanged
// between the calls.
int dosFindFirst(const char* pattern) {
  critErrorCode() = 0;
  return failed(pathCall(0x4E00, pattern, 0)) ? -1 : 0;
}

int dosFindNext() {
  critErrorCode() = 0;
  return failed(call(0x4F00)) ? -1 : 0;
}

bool dosNameTaken(const char* path) {
  critErrorCode() = 0;
  // Any failure reads as a free name, a critical error included; critErrorCode() tells that case
  // apart.
  return !failed(pathCall(0x4300, path, 0));
}

bool dosFileExists(const char* path) {
  // The caller may be in the middle of its own search, whose state is in its DTA. The check works
  // in the scratch area and puts the old address back whether or not a file was found. Wildcards
  // in the path act as a pattern.
  const RealAddress saved = dosGetDta();
  dosSetDta(transfer(kScratchDtaOffset));
  const bool found = dosFindFirst(path) == 0;
  dosSetDta(saved);
  return found;
}

char dosCurrentDrive() {
  return static_cast<char>('A' + call(0x1900).al());
}

bool dosCurrentDirectory(char drive, char* out, std::size_t size) {
  critErrorCode() = 0;
  const std::uint8_t number = driveNumber(drive);
  if (number == 0xFF || size == 0) return false;
  const RealAddress at = transfer(kPathOffset);
  Registers r;
  r.ax = 0x4700;
  r.setDl(number);
  r.ds = at.segment;
  r.si = at.offset;
  if (failed(call(r))) return false;
  // DOS gives the directory without a drive or a leading separator, and an empty string for the
  // root. So "WORK\DATA" becomes "/WORK/DATA/", and the root stays "/" because the closing
  // separator is added only to longer results.
  std::string directory = "/";
  for (std::size_t i = 0; i < kPathSize; ++i) {
    const char c =
        static_cast<char>(pc().memory().read8(at.linear().plus(static_cast<std::uint32_t>(i))));
    if (c == '\0') break;
    directory.push_back(c == '\\' ? '/' : c);
  }
  if (directory.size() > 1) directory.push_back('/');
  // A result that does not fit with its NUL is refused, so copyCut never shortens a directory into
  // the name of another one.
  if (directory.size() >= size) return false;
  copyCut(directory, out, size);
  return true;
}

std::int32_t dosDiskFreeKb(char drive) {
  critErrorCode() = 0;
  const std::uint8_t number = driveNumber(drive);
  if (number == 0xFF) return -1;
  Registers r;
  r.ax = 0x3600;
  r.setDl(number);
  r = call(r);
  // This function reports a bad drive by AX = FFFFh and not by carry, so failed() does not serve
  // here.
  if (r.ax == 0xFFFF || critErrorCode() != 0) return -1;
  // Sectors per cluster, free clusters and bytes per sector are multiplied in 64 bits, since three
  // 16-bit factors can exceed 32. For example 8 × 1000 × 512 is 4096000 bytes, or 4000 KB; larger
  // disks are reported as the cap.
  const std::uint64_t bytes = std::uint64_t{r.ax} * r.bx * r.cx;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(bytes / 1024, kDiskFreeCapKb));
}

RealAddress dosAllocate(std::uint32_t bytes) {
  // Rounds up to whole paragraphs of 16 bytes: 100 bytes take 7 paragraphs, or 112 bytes. The sum
  // is made in 64 bits so a size near 4 GB cannot wrap to a small one.
  const std::uint64_t paragraphs = (std::uint64_t{bytes} + 15) / 16;
  // BX holds 16 bits, so a larger count would be cut to a smaller block than was asked for.
  if (paragraphs > 0xFFFF) return RealAddress{};
  Registers r;
  r.ax = 0x4800;
  r.bx = static_cast<std::uint16_t>(paragraphs);
  r = call(r);
  if (r.carry()) return RealAddress{};
  // The returned offset is already 12 bytes into the block, so of 100 bytes asked for the caller
  // may use 88.
  return RealAddress{r.ax, kBlockOffset};
}

int dosFree(RealAddress block) {
  // DOS frees by segment alone, so this test is what catches a pointer that was moved within its
  // block. Pass back exactly what dosAllocate returned.
  if (block.offset != kBlockOffset) return -3;
  Registers r;
  r.ax = 0x4900;
  r.es = block.segment;
  return call(r).carry() ? -1 : 0;
}

void* dosPointer(RealAddress at, std::uint32_t size) {
  return pc().memory().pointer(at, size);
}

std::uint16_t dosVersion() {
  LayerState& state = layer();
  if (state.version == 0) {
    const Registers r = call(0x3000);
    // DOS answers with the major number in AL and the minor in AH. Swapping them lets versions be
    // compared as plain numbers: 3.30 becomes 031Eh, which is above 0300h.
    state.version = static_cast<std::uint16_t>((r.al() << 8) | r.ah());
  }
  return state.version;
}

std::uint16_t dosEnvironmentSegment() {
  // Function 51h returns the segment of the running program's PSP in BX.
  const Registers r = call(0x5100);
  return pc().memory().read16(RealAddress{r.bx, 0x2C});
}

// Text beyond 65535 characters is cut. The write clears critErrorCode(), so read the code before
// printing a message about it.
void dosWriteStdErr(const char* text) {
  (void)dosWrite(2, text,
                 static_cast<std::uint16_t>(std::min<std::size_t>(std::strlen(text), 0xFFFF)));
}

int dosGetEnv(const char* name, char* out, std::size_t size) {
  const platform::PcMemory& memory = pc().memory();
  const RealAddress block{dosEnvironmentSegment(), 0};
  const auto byte = [&](std::size_t i) {
    return static_cast<char>(memory.read8(block.linear().plus(static_cast<std::uint32_t>(i))));
  };
  const std::size_t nameLength = std::strlen(name);
  std::size_t at = 0;
  // The block is a row of NUL-ended strings, closed by an empty one. A first byte of NUL is
  // therefore the end.
  while (at < kEnvironmentLimit && byte(at) != '\0') {
    std::size_t i = 0;
    while (i < nameLength && foldCase(byte(at + i)) == foldCase(name[i])) ++i;
    // The "=" must follow at once, so PATH does not match PATHEXT. With the strings "A=1" and
    // "PATH=x", the search for "path" fails at 0, moves to 4, finds "=" at 8 and takes the value
    // from 9.
    if (i == nameLength && byte(at + i) == '=') {
      std::size_t value = at + i + 1;
      std::size_t length = 0;
      while (value + length < kEnvironmentLimit && byte(value + length) != '\0') ++length;
      // A size of 0 only asks whether the variable exists. A long value is cut and still counts as
      // found; when nothing is found `out` is left alone.
      if (size > 0) {
        const std::size_t copied = std::min(length, size - 1);
        for (std::size_t k = 0; k < copied; ++k) out[k] = byte(value + k);
        out[copied] = '\0';
      }
      return 1;
    }
    while (at < kEnvironmentLimit && byte(at) != '\0') ++at;
    ++at;  // past the string's NUL
  }
  return 0;
}

bool dosProgramPath(char* out, std::size_t size) {
  // DOS stores the program's path behind the environment only from version 3.0 on.
  if (dosVersion() < 0x0300 || size == 0) return false;
  const platform::PcMemory& memory = pc().memory();
  const RealAddress block{dosEnvironmentSegment(), 0};
  const auto byte = [&](std::size_t i) {
    return static_cast<char>(memory.read8(block.linear().plus(static_cast<std::uint32_t>(i))));
  };
  std::size_t at = 0;
  while (at < kEnvironmentLimit && byte(at) != '\0') {
    while (at < kEnvironmentLimit && byte(at) != '\0') ++at;
    ++at;
  }
  // `at` is the second NUL; the string count (a word) and the path follow.
  const std::size_t start = at + 3;
  std::size_t length = 0;
  while (start + length < kEnvironmentLimit && byte(start + length) != '\0') ++length;
  // A path that is empty, does not fit or has no NUL within the limit is refused whole, since a
  // cut path would name another file. Nothing has been written to `out` by then.
  if (length == 0 || length >= size || start + length >= kEnvironmentLimit) return false;
  for (std::size_t k = 0; k < length; ++k) out[k] = byte(start + k);
  out[length] = '\0';
  return true;
}

}  // namespace mirvo::dos
