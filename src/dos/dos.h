// The system's DOS service layer: thin wrappers over int 21h that return
// plain values instead of the carry flag, and treat a critical error during
// a call as a failure (`critErrorCode` is cleared before each file call and
// checked after it). No wrapper shows a message; callers turn -1 into their
// own result codes.
//
// Paths are host paths ("/" separates; "\" is taken as "/"), matched without
// regard to case. Far pointers are RealAddress values into the PC's memory;
// `dosPointer` gives the host pointer the system's code works through.
//
// Buffers and paths may be anywhere in host memory: a buffer inside the PC's
// memory goes to DOS as it is; others pass through the transfer area DOS
// lends in low memory (kDosTransferSegment), 4 KB at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/machine/address.h"

namespace mirvo::dos {

using platform::RealAddress;

// The DOS error code of the last critical error, 0 for none. Set by the
// session's critical-error handler; cleared by each file wrapper. Kept in
// the DOS layer's record of the current PC.
std::uint16_t& critErrorCode();

// Open access bytes for dosOpen.
inline constexpr std::uint8_t kOpenRead = 0x00;
inline constexpr std::uint8_t kOpenWrite = 0x01;
inline constexpr std::uint8_t kOpenReadWrite = 0x02;

// Files. Handles are DOS handles (0..4 the standard ones).
[[nodiscard]] int dosOpen(const char* path, std::uint8_t access);  // handle, or -1
[[nodiscard]] int dosCreate(const char* path);                     // handle, or -1
// 0 when at least one byte was read, -2 when none (end of file), -1 on error.
// `bytesRead` (may be null) receives the count.
[[nodiscard]] int dosRead(int handle, void* buffer, std::uint16_t size,
                          std::uint16_t* bytesRead = nullptr);
// 0, or -1 (also for a short write: the disk or the host's file size limit is full).
int dosWrite(int handle, const void* buffer, std::uint16_t size);
int dosClose(int handle);                              // 0, or -1
int dosSeekStart(int handle, std::uint32_t position);  // 0, or -1
int dosSeekEnd(int handle, std::int32_t distance);     // 0, or -1
std::uint32_t dosTell(int handle);                     // position, 0 on error
std::uint32_t dosFileLength(int handle);               // length, found by seeking
int dosDelete(const char* path);                       // 0, or -1
// Something has the name (Get File Attributes): a file, a directory, or on
// this platform a FIFO or a device, which find-first does not list.
bool dosNameTaken(const char* path);
// Renames a file, replacing one of the new name at once (how a program
// replaces a file it writes: a temporary file, then the rename). 0, or -1.
int dosRename(const char* from, const char* to);
int dosMakeDirectory(const char* path);  // 0, or -1 (also when it exists)
// The canonical full name of a file (DOS 3.0 truename): on this platform
// the host's absolute path with links resolved. false when it cannot be had.
bool dosTrueName(const char* path, char* out, std::size_t size);
// Create Temporary File (DOS 3.0): a new file of a unique name in the
// directory `path` names (ending in a separator); the name is appended to
// `path`, which has room for `size` bytes. The file is seen under its name
// only once it is closed. Handle, or -1.
[[nodiscard]] int dosCreateTemp(char* path, std::size_t size);
// Lock and unlock a region of an open file (DOS 3.0), advisory and shared
// with every other program on the host. 0, or -1 (a region another program
// keeps locked for more than a few seconds).
[[nodiscard]] int dosLock(int handle, std::uint32_t offset, std::uint32_t length);
int dosUnlock(int handle, std::uint32_t offset, std::uint32_t length);
bool dosIsDevice(int handle);     // IOCTL 00h: bit 7 of the device information
bool dosOutputReady(int handle);  // IOCTL 07h: AL = FFh
// IOCTL 03h: control data for a character device (for the printer: the
// host command its output feeds). 0, or -1.
int dosDeviceControl(int handle, const char* data, std::uint16_t size);

// Directory search. The name found is at offset 30 of the DTA. Host names
// may be long, so the name field holds up to 255 characters and a NUL: a DTA
// takes kDtaSize bytes, not DOS's 43.
inline constexpr std::size_t kDtaNameOffset = 30;
inline constexpr std::size_t kDtaSize = kDtaNameOffset + 256;
RealAddress dosGetDta();
void dosSetDta(RealAddress dta);
int dosFindFirst(const char* pattern);  // 0, or -1 when no file matches
int dosFindNext();                      // 0, or -1 when no more files
bool dosFileExists(const char* path);   // find first under a temporary DTA

// Drives and directories.
char dosCurrentDrive();                                             // 'A' + drive number
bool dosCurrentDirectory(char drive, char* out, std::size_t size);  // ends in the separator
std::int32_t dosDiskFreeKb(char drive);  // at most 65280, -1 invalid drive

// Memory. A block is used from its offset kBlockOffset: dosAllocate returns
// the far pointer there, so a caller asks for kBlockOffset bytes more than
// it uses.
inline constexpr std::uint16_t kBlockOffset = 12;
RealAddress dosAllocate(std::uint32_t bytes);          // null on failure
int dosFree(RealAddress block);                        // 0; -3 when the offset is not kBlockOffset
void* dosPointer(RealAddress at, std::uint32_t size);  // host pointer, null off the edge

// Process and environment.
std::uint16_t dosVersion();             // major × 256 + minor, asked once and kept
std::uint16_t dosEnvironmentSegment();  // from PSP offset 2Ch
void dosWriteStdErr(const char* text);
// Copies the variable's value (name folded to lower case for the match) up to
// size − 1 characters; 1 when found, 0 otherwise.
int dosGetEnv(const char* name, char* out, std::size_t size);
// The program's own path, read after the environment's double NUL.
bool dosProgramPath(char* out, std::size_t size);

// Path functions over host paths ("/" or "\" separate; ":" is no drive
// here). Results are cut to `size` - 1 characters; path fields hold 255.
void pathDirectory(const char* path, char* out, std::size_t size);  // up to the last separator
void pathFileName(const char* path, char* out, std::size_t size);   // after it
void pathBaseName(const char* path, char* out, std::size_t size);   // file name up to the "."
// Copies the next element of a ";"-separated list (":" separates too);
// returns the characters consumed, the separator included, 0 at the end.
int pathNextElement(const char* list, char* out, std::size_t size);
// Adds a directory to a ";"-separated list whose buffer holds `maximum`
// bytes: an empty directory means the current one; a directory gets its
// trailing separator; one already present (ignoring case and a trailing
// separator) is skipped, as is one that would make the list `maximum`
// characters or longer; a ";" goes in when the list does not end with one.
void pathAddDirectory(char* list, std::size_t maximum, const char* directory);

}  // namespace mirvo::dos
