// The database kernel: the only code that touches a database file.
//
// It keeps one database open and one current page, both inside the one block
// of memory the caller supplies to kdbOpen (at most 65500 bytes, positions
// 16-bit; see arena.h), and answers questions about them: database and page
// information, decoded lines, lines as character/attribute cells, links and
// their texts, link moves, settings, pictures and page-number redirects. It
// can also build a page from caller-supplied lines, so generated pages go
// through the same line and link operations as stored ones.
//
// Needs only the DOS layer (dos.h) for files and memory. It shows nothing and
// keeps no memory outside the caller's block and its own fixed state record.
// Every operation returns a KdbResult and passes larger results back through
// the caller's records. Pointers handed out point into the caller's block and
// stay valid until the page (page data) or the database (title, path) is
// replaced. A database file is outside input: for any bytes, every operation
// returns its code or clips, and the kernel stays usable for the next open.
// Single-threaded and not re-entrant.
#pragma once

#include <cstdint>

#include "platform/machine/address.h"

namespace mirvo::kernel {

enum class KdbResult : std::uint16_t {
  ok = 0,
  badChunk = 3,        // loading pass: tag not "F.", unknown tag, "FI" length not 12
  noMemory = 4,        // the caller's block is full; also kdbOpen on an unusable file
  fileError = 5,       // cannot open, seek or read; bad magic; bad page record
  noDatabase = 6,      // no database open, or no current page where one is needed
  notFound = 7,        // out of range or not found
  bufferTooSmall = 8,  // a setting value does not fit the caller's buffer
  wrongVersion = 9,    // loading pass: "FV" not "00"
};

struct DatabaseInfo {
  std::uint16_t version = 0;
  std::uint16_t pageCount = 0;
  std::uint16_t arenaSize = 0;
  std::uint16_t settingCount = 0;
  std::uint32_t reserved = 0;
  const char* title = nullptr;
  const char* path = nullptr;
};

struct PageInfo {
  std::uint16_t infoWord = 0;
  std::int16_t pageNumber = 0;
  std::uint16_t lineCount = 0;
  const char* name = nullptr;
  std::uint32_t pageFlags = 0;
  std::uint16_t settingCount = 0;
  std::uint16_t pictureCount = 0;
  std::uint16_t linkCount = 0;
};

struct LinkInfo {
  std::uint16_t line = 0;
  std::uint16_t column = 0;
  std::uint16_t length = 0;
  std::uint16_t attribute = 0;  // the stored kind + 1, so 1 .. 8
  std::int16_t target = 0;
};

struct PictureInfo {
  std::uint16_t placement = 0;  // two letters, vertical then horizontal
  std::uint16_t row = 0;
  std::uint16_t column = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t rowBytes = 0;
  std::uint16_t reserved = 0;
  const std::uint8_t* rows = nullptr;
  std::uint16_t rowsLength = 0;  // bytes from `rows` to the end of the picture
};

// A display cell as video memory holds it: character in the low byte,
// attribute in the high byte.
using KdbCell = std::uint16_t;

// The move kinds of kdbMoveLink.
enum KdbMove : std::uint16_t {
  kMoveNext = 0,
  kMovePrevious = 1,
  kMoveNextByLetter = 2,
  kMovePreviousByLetter = 3,
  kMoveColumnAbove = 4,
  kMoveColumnBelow = 5,
  kMoveNearestBelow = 6,
  kMoveNearestAbove = 7,
  kMovePreviousOnLine = 8,
  kMoveNextOnLine = 9,
};

// Opens the file, runs the sizing pass (copying the title, at most 40
// characters, when `title` is not null; it must hold 41 bytes), closes it.
// fileError with size 0 when the file is not a usable database.
[[nodiscard]] KdbResult kdbProbe(const char* path, std::uint16_t* size, char* title);
[[nodiscard]] KdbResult kdbOpen(const char* path, platform::RealAddress block,
                                std::uint16_t blockSize);
KdbResult kdbClose();
[[nodiscard]] KdbResult kdbLoadPage(std::uint16_t pageNumber);
// Hands the open database file's bytes, from its first to its last, to
// `sink` in pieces, read through the kernel's own open file: the bytes its
// pages come from, even when another file has taken the name since. The
// file position is put back. noDatabase when none is open, fileError on a
// read error.
using KdbBytesSink = void (*)(void* context, const std::uint8_t* bytes, std::uint16_t count);
[[nodiscard]] KdbResult kdbReadFileBytes(KdbBytesSink sink, void* context);

// Decodes line `line` into `text` (at most maximum - 1 characters and a NUL;
// nothing at all is written when maximum is 0).
[[nodiscard]] KdbResult kdbGetLine(std::uint16_t line, std::uint16_t maximum, char* text);
// Decodes lines `first` on, one after another, into the `bytes` bytes of
// `text`: each as kdbGetLine with `maximum` gives it, up to its first NUL,
// and ended by a NUL; as many whole lines as fit (*lines receives how
// many, 0 once `first` is past the last line, and *used the bytes they
// take). Lines are walked in order from `first`, so a reader of every line
// pays for each line once.
[[nodiscard]] KdbResult kdbGetLines(std::uint16_t first, std::uint16_t maximum, char* text,
                                    std::uint32_t bytes, std::uint16_t* lines, std::uint32_t* used);
// At most *count cells (and at most 132) for line `line`, spans painted with
// `attributes` (entry 0 text, entry k + 1 span kind k; a kind whose entry lies
// past `attributeCount` keeps entry 0). *count receives the cells written.
[[nodiscard]] KdbResult kdbGetLineCells(std::uint16_t line, std::uint16_t* count, KdbCell* cells,
                                        const std::uint8_t* attributes,
                                        std::uint16_t attributeCount);
[[nodiscard]] KdbResult kdbGetDatabaseInfo(DatabaseInfo* info);
[[nodiscard]] KdbResult kdbGetPageInfo(PageInfo* info);
[[nodiscard]] KdbResult kdbGetLink(std::int16_t link, LinkInfo* info);
// `text` holds at least 64 bytes: at most 63 characters and a NUL.
[[nodiscard]] KdbResult kdbGetLinkText(std::int16_t link, char* text);
[[nodiscard]] KdbResult kdbMoveLink(std::int16_t* link, std::uint16_t kind, char letter);
[[nodiscard]] KdbResult kdbFindLink(const char* text, std::int16_t* link);
[[nodiscard]] KdbResult kdbGetDatabaseSetting(char* value, const char* name, std::uint16_t size);
[[nodiscard]] KdbResult kdbGetPageSetting(char* value, const char* name, std::uint16_t size);
[[nodiscard]] KdbResult kdbGetPicture(std::uint16_t picture, PictureInfo* info);
[[nodiscard]] KdbResult kdbRedirect(std::int16_t pageNumber, std::int16_t* target);

// Replaces the current page with one built in the block. `links` and
// `highlights` are LinkInfo-shaped: the `attribute` field carries the kind
// (0 .. 7) to store; a highlight's target is ignored. `text` is `lineCount`
// consecutive coded lines, each ended by its 0 byte; the bytes 0x01 .. 0x05
// and 0xFF are codes and are written as the pair 0xFF, byte.
[[nodiscard]] KdbResult kdbBuildPage(std::int16_t pageNumber, const char* name,
                                     std::uint16_t linkCount, const LinkInfo* links,
                                     std::uint16_t highlightCount, const LinkInfo* highlights,
                                     std::uint16_t lineCount, const char* text);
// Appends `lineCount` coded lines (`bytes` bytes in all) to the current built
// page. A stored page cannot grow: noDatabase.
[[nodiscard]] KdbResult kdbAppendLines(std::uint16_t lineCount, const char* text,
                                       std::uint16_t bytes);

}  // namespace mirvo::kernel
