// Opening a database (the sizing and loading passes over the header chunks),
// loading and building pages, and the line and information operations.
#include <cstring>

#include "dos/dos.h"
#include "kernel/codec.h"
#include "kernel/format.h"
#include "kernel/kdb.h"
#include "kernel/kdb_internal.h"

namespace mirvo::kernel {
namespace {

namespace fmt = format;

// kdbOpen runs both passes over the same chunks, while kdbProbe runs the sizing pass alone. Sizing
// allocates nothing in the arena, which lets it run while another database is loaded there.
enum class Pass { sizing, loading };

// One walk over the header: the file, the pass, and the sum of the sizing
// rule so far; the chunk handlers below read through it.
struct HeaderWalk {
  KernelState& state;
  int handle;
  Pass pass;
  char* title;  // the sizing pass copies the title here when not null
  std::uint32_t total = fmt::kSizeBase;

  // A short read counts as a failure, so a handler never goes on with a partly filled value.
  bool read(void* out, std::uint16_t bytes) {
    return readerRead(state.reader, handle, bytes, out) == bytes;
  }
  bool readWord(std::uint16_t* value) {
    std::uint8_t bytes[2];
    if (!read(bytes, 2)) return false;
    *value = get16(bytes);
    return true;
  }
  bool skip(std::uint16_t bytes) { return readerSkip(state.reader, handle, bytes) >= 0; }
  // Allocates `bytes` in the arena and reads `readBytes` of them from the file.
  KdbResult load(std::uint32_t bytes, std::uint16_t readBytes, std::uint16_t* position) {
    // `bytes` may exceed `readBytes`: the surplus is room that the caller fills itself, such as
    // the title's NUL or the closing page offset. A request of 0 bytes still yields a non-zero
    // position, so an empty table is not taken for a failure. Nothing is released on an error; the
    // next kdbOpen sets the arena up afresh.
    if (bytes > 0xFFFF) return KdbResult::noMemory;
    *position = arenaAllocate(state.arena, static_cast<std::uint16_t>(bytes));
    if (*position == 0) return KdbResult::noMemory;
    return read(at(state, *position), readBytes) ? KdbResult::ok : KdbResult::fileError;
  }
};

// A chunk's handler: its data (`length` bytes, the length word already
// read) in one pass.
using ChunkHandler = KdbResult (*)(HeaderWalk& walk, std::uint16_t length);

// Serves both passes. What it writes to the directory while sizing is undone by sizeDatabase; the
// loading pass writes it again for good.
KdbResult readInfo(HeaderWalk& walk, std::uint16_t length) {
  std::uint8_t info[fmt::kInfoLength];
  if (length != fmt::kInfoLength) return KdbResult::badChunk;
  if (!walk.read(info, fmt::kInfoLength)) return KdbResult::fileError;
  DbDirectory& d = walk.state.directory;
  d.pageCount = get16(info + fmt::kInfoPageCountOffset);
  d.sizeTermA = get16(info + fmt::kInfoSizeTermAOffset);
  d.sizeTermB = get16(info + fmt::kInfoSizeTermBOffset);
  d.fileFlags = get16(info + fmt::kInfoFileFlagsOffset);
  // The first term is widened before the addition, so 40000 + 40000 counts as 80000 and can be
  // caught by the limit check in walkHeader.
  walk.total += std::uint32_t{d.sizeTermA} + d.sizeTermB;
  return KdbResult::ok;
}

KdbResult readVersion(HeaderWalk& walk, std::uint16_t length) {
  std::uint16_t version = 0;
  if (length != fmt::kVersionLength) return KdbResult::badChunk;
  if (!walk.readWord(&version)) return KdbResult::fileError;
  if (version != fmt::kVersion) return KdbResult::wrongVersion;
  walk.state.directory.version = version;
  return KdbResult::ok;
}

// As a sizing handler it adds nothing to the total; it moves the file on to the next tag.
KdbResult skipChunk(HeaderWalk& walk, std::uint16_t length) {
  return walk.skip(length) ? KdbResult::ok : KdbResult::fileError;
}

// Reads the count word of a counted chunk: the bytes after it, or -1.
std::int32_t readCount(HeaderWalk& walk, std::uint16_t length, std::uint16_t* count) {
  // walkHeader has already refused counted chunks shorter than the count word, so the difference
  // below cannot be negative and -1 is left to mean a failed read.
  if (!walk.readWord(count)) return -1;
  return length - fmt::kCountSize;
}

// Sizing: the title into the caller's buffer, at most its 40 characters,
// the NUL ending the copy early; the rest of the chunk skipped.
KdbResult sizeTitle(HeaderWalk& walk, std::uint16_t length) {
  // `taken` counts bytes consumed from the file and `copied` those stored. A 10-byte chunk that
  // starts with "Hi" and a NUL gives taken 3 and copied 2, and 7 bytes are skipped at the end.
  // Without a title buffer `taken` stays 0 and the whole chunk is skipped.
  std::uint16_t taken = 0;
  if (walk.title != nullptr) {
    std::uint16_t copied = 0;
    bool readFailed = false;
    // Any value but NUL will do here; it lets the loop start.
    char c = 1;
    while (taken < length && c != '\0') {
      readFailed = !walk.read(&c, 1);
      if (readFailed) break;
      ++taken;
      // Characters beyond the maximum are still read, so `taken` stays right. The caller's buffer
      // needs kMaxTitleChars + 1 bytes, as the NUL below may land just after the last character.
      if (c != '\0' && copied < fmt::kMaxTitleChars) walk.title[copied++] = c;
    }
    walk.title[copied] = '\0';  // also when the file ends inside the title
    if (readFailed) return KdbResult::fileError;
  }
  return skipChunk(walk, static_cast<std::uint16_t>(length - taken));
}

KdbResult loadTitle(HeaderWalk& walk, std::uint16_t length) {
  std::uint16_t position = 0;
  // One byte more than the chunk is reserved for a NUL, since the stored title need not have one
  // and kdbGetDatabaseInfo hands it out as a C string. A length of 0xFFFF makes 0x10000 and ends
  // as noMemory in load.
  if (KdbResult r = walk.load(std::uint32_t{length} + 1, length, &position); r != KdbResult::ok)
    return r;
  at(walk.state, position)[length] = '\0';
  walk.state.directory.title = position;
  return KdbResult::ok;
}

// Sizing: each word costs four bytes of the block.
KdbResult sizeWords(HeaderWalk& walk, std::uint16_t length) {
  std::uint16_t count = 0;
  const std::int32_t bytes = readCount(walk, length, &count);
  if (bytes < 0) return KdbResult::fileError;
  walk.total += fmt::kBytesPerWord * (count % fmt::kWordCountModulus);
  return skipChunk(walk, static_cast<std::uint16_t>(bytes));
}

// The word strings, and a table of where each one starts.
KdbResult loadWords(HeaderWalk& walk, std::uint16_t length) {
  std::uint16_t count = 0;
  const std::int32_t read = readCount(walk, length, &count);
  if (read < 0) return KdbResult::fileError;
  const auto bytes = static_cast<std::uint16_t>(read);
  std::uint16_t position = 0;
  if (KdbResult r = walk.load(bytes, bytes, &position); r != KdbResult::ok) return r;
  // There are count + 1 entries because words are numbered from 1. A count of 32766 needs 65534
  // bytes and passes; 32767 needs 65536 and is refused.
  const std::uint32_t tableBytes = (std::uint32_t{count} + 1) * 2;
  if (tableBytes > 0xFFFF) return KdbResult::noMemory;
  const std::uint16_t table =
      arenaAllocate(walk.state.arena, static_cast<std::uint16_t>(tableBytes));
  if (table == 0) return KdbResult::noMemory;
  const std::uint8_t* words = at(walk.state, position);
  std::uint8_t* entries = at(walk.state, table);
  // Entry 0 is a filler: the decoder rejects word number 0 before it looks at the table.
  put16(entries, 0);
  std::uint32_t p = 0;
  // For the strings "ab", "c", each with its NUL, entry 1 is 0 and entry 2 is 3. If the chunk
  // claims a third word, p has reached `bytes` (5) and entry 3 is 5, where the decoder finds
  // nothing to copy.
  for (std::uint32_t k = 1; k <= count; ++k) {
    put16(entries + 2 * k, static_cast<std::uint16_t>(p));
    while (p < bytes && words[p] != 0) ++p;
    if (p < bytes) ++p;
  }
  DbDirectory& d = walk.state.directory;
  d.words = position;
  d.wordBytes = bytes;
  d.wordTable = table;
  d.wordCount = count;
  return KdbResult::ok;
}

// The offsets the chunk really holds, then the file length as the end of
// the last page's record.
KdbResult loadPageOffsets(HeaderWalk& walk, std::uint16_t length) {
  std::uint16_t count = 0;
  const std::int32_t read = readCount(walk, length, &count);
  if (read < 0) return KdbResult::fileError;
  const auto bytes = static_cast<std::uint16_t>(read);
  // The smaller of the claimed count and the whole offsets present: a count of 10 with room for 6
  // gives 6, and the file length becomes a seventh entry. kdbLoadPage refuses page numbers from
  // offsetCount on.
  const std::uint16_t usable =
      count < bytes / fmt::kPageOffsetSize ? count : bytes / fmt::kPageOffsetSize;
  const auto used = static_cast<std::uint16_t>(usable * fmt::kPageOffsetSize);
  std::uint16_t position = 0;
  if (KdbResult r = walk.load(std::uint32_t{used} + fmt::kPageOffsetSize, used, &position);
      r != KdbResult::ok)
    return r;
  // Bytes beyond the used offsets must still be consumed, or the walk would read them as the next
  // tag.
  if (!walk.skip(static_cast<std::uint16_t>(bytes - used))) return KdbResult::fileError;
  // The extra entry lets kdbLoadPage take a stored size as the next offset minus this one, for the
  // last page too. It relies on kdbOpen having set fileLength before the loading pass.
  put32(at(walk.state, position) + used, walk.state.fileLength);
  walk.state.directory.pageOffsets = position;
  walk.state.directory.offsetCount = usable;
  return KdbResult::ok;
}

// A counted table read whole into the arena: its position, its bytes after
// the count word and the count.
struct Table {
  std::uint16_t position = 0;
  std::uint16_t bytes = 0;
  std::uint16_t count = 0;
};
// The count word is read into the Table and not stored in the arena, so `position` is that of the
// first entry.
KdbResult loadTable(HeaderWalk& walk, std::uint16_t length, Table* table) {
  const std::int32_t read = readCount(walk, length, &table->count);
  if (read < 0) return KdbResult::fileError;
  table->bytes = static_cast<std::uint16_t>(read);
  return walk.load(table->bytes, table->bytes, &table->position);
}

// The tree is bounded by its byte length alone; the count word is read but not kept.
KdbResult loadCodeTree(HeaderWalk& walk, std::uint16_t length) {
  Table t;
  if (KdbResult r = loadTable(walk, length, &t); r != KdbResult::ok) return r;
  walk.state.directory.codeTree = t.position;
  walk.state.directory.codeTreeBytes = t.bytes;
  return KdbResult::ok;
}

KdbResult loadRedirects(HeaderWalk& walk, std::uint16_t length) {
  Table t;
  if (KdbResult r = loadTable(walk, length, &t); r != KdbResult::ok) return r;
  // The count is cut to the entries that really fit in the chunk, so a lookup that stays below
  // redirectCount stays inside the table.
  const std::uint16_t usable = t.bytes / fmt::kRedirectEntrySize;
  walk.state.directory.redirects = t.position;
  walk.state.directory.redirectCount = t.count < usable ? t.count : usable;
  return KdbResult::ok;
}

KdbResult loadSettings(HeaderWalk& walk, std::uint16_t length) {
  Table t;
  if (KdbResult r = loadTable(walk, length, &t); r != KdbResult::ok) return r;
  walk.state.directory.settings = t.position;
  // The count is kept as the file states it, unlike that of the redirects; settingBytes holds the
  // real extent of the table.
  walk.state.directory.settingCount = t.count;
  walk.state.directory.settingBytes = t.bytes;
  return KdbResult::ok;
}

// Every header chunk: whether it starts with a count word, and what each
// pass does with it. A later chunk with the same tag replaces the table.
struct ChunkRule {
  std::uint16_t tag;
  // When true, walkHeader refuses a chunk too short for its count word before either handler runs;
  // readCount depends on that.
  bool counted;
  ChunkHandler sizing;
  ChunkHandler loading;
};
// A tag without a row here ends the walk with badChunk, so a new kind of chunk needs a row even if
// both passes just skip it.
constexpr ChunkRule kChunkRules[] = {
    {fmt::kChunkInfo, false, readInfo, readInfo},
    {fmt::kChunkVersion, false, readVersion, readVersion},
    {fmt::kChunkTitle, false, sizeTitle, loadTitle},
    {fmt::kChunkWords, true, sizeWords, loadWords},
    {fmt::kChunkPageOffsets, true, skipChunk, loadPageOffsets},
    {fmt::kChunkCodeTree, true, skipChunk, loadCodeTree},
    {fmt::kChunkRedirects, true, skipChunk, loadRedirects},
    {fmt::kChunkSettings, true, skipChunk, loadSettings},
};

const ChunkRule* chunkRule(std::uint16_t tag) {
  for (const ChunkRule& rule : kChunkRules)
    if (rule.tag == tag) return &rule;
  return nullptr;
}

// Walks the header chunks from the magic to "FZ". The sizing pass adds up
// the memory the database needs into *size (and copies the title when
// `title` is not null); the loading pass reads the tables into the arena.
// Either pass stops at the first fault with its loading-pass code.
KdbResult walkHeader(KernelState& state, int handle, Pass pass, std::uint32_t* size, char* title) {
  // The file must stand at its start: kdbProbe and kdbOpen call this through sizeDatabase on a
  // freshly opened file, and kdbOpen seeks back to 0 before the loading pass.
  HeaderWalk walk{state, handle, pass, title};
  std::uint8_t magic[fmt::kMagicSize];
  if (!walk.read(magic, fmt::kMagicSize) || std::memcmp(magic, fmt::kMagic, fmt::kMagicSize) != 0 ||
      !walk.skip(fmt::kFirstChunkOffset - fmt::kReservedOffset))
    return KdbResult::fileError;
  for (;;) {
    std::uint16_t tag = 0;
    std::uint16_t length = 0;
    if (!walk.readWord(&tag)) return KdbResult::fileError;
    if (fmt::tagFirst(tag) != fmt::kHeaderTagLetter) return KdbResult::badChunk;
    // The end tag has no length word, so this test comes before the length is read.
    if (tag == fmt::kChunkEnd) break;
    if (!walk.readWord(&length)) return KdbResult::fileError;
    const ChunkRule* rule = chunkRule(tag);
    if (rule == nullptr || (rule->counted && length < fmt::kCountSize)) return KdbResult::badChunk;
    const ChunkHandler handler = pass == Pass::sizing ? rule->sizing : rule->loading;
    // On success a handler must have consumed exactly `length` bytes. One byte more or less, and
    // the next tag would be read from the wrong place.
    if (KdbResult r = handler(walk, length); r != KdbResult::ok) return r;
    // Testing after each chunk keeps the 32-bit sum far from wrapping, however many chunks follow.
    // sizeDatabase narrows the result to 16 bits and relies on this limit for it.
    if (walk.total > fmt::kSizeLimit) return KdbResult::noMemory;
  }
  *size = walk.total;
  return KdbResult::ok;
}

// The sizing pass over an open file: the memory the database needs, or 0.
std::uint16_t sizeDatabase(KernelState& state, int handle, char* title) {
  // kdbProbe may run while a database is open, and readInfo and readVersion write to the shared
  // directory; without this copy a probe would leave the open database with another file's page
  // count and flags.
  const DbDirectory saved = state.directory;
  std::uint32_t size = 0;
  const KdbResult r = walkHeader(state, handle, Pass::sizing, &size, title);
  state.directory = saved;  // the sizing pass keeps nothing
  // 0 stands for failure of whatever kind; the particular result code is dropped here.
  return r == KdbResult::ok ? static_cast<std::uint16_t>(size) : 0;
}

// The handle becomes -1 after closing, so a second call does nothing. kdbOpen relies on that when
// no file was open before.
void closeFile(KernelState& state) {
  if (state.handle >= 0) readerClose(state.reader, state.handle);
  state.handle = -1;
}

bool havePage(const KernelState& state) {
  return state.open && state.hasPage;
}

// Releases the current page and reserves a fresh, empty page block.
KdbResult newPageBlock(KernelState& state) {
  // Cleared first, so a failure anywhere in the loading or building that follows leaves no current
  // page instead of a half-made one.
  state.hasPage = false;
  // Cutting back to pageMark frees the old page with its text, name and line index. pageMark is
  // even, so the allocation below lands on it again, and what is allocated next starts at the same
  // position as for the page before; kdbLoadPage counts on this to reuse an expanded record.
  arenaRelease(state.arena, state.pageMark);
  state.page = PageBlock{};
  const std::uint16_t position = arenaAllocate(state.arena, kPageBlockRecordBytes);
  return position != 0 ? KdbResult::ok : KdbResult::noMemory;
}

// -1 marks a cache as empty, since 0 is a real line number.
void resetCaches(PageBlock& page) {
  page.lineIndexBuilt = false;
  page.cachedLinkNumber = -1;
  page.cachedLineNumber = -1;
  page.cachedLine = 0;
}

// Parses the plain record of `size` bytes at `record` into the page block.
KdbResult parseRecord(KernelState& state, std::uint16_t record, std::uint16_t size) {
  // The record stays where it is in the arena, and the page block keeps positions into it, not
  // copies. The record must therefore live as long as the page does.
  const std::uint8_t* r = at(state, record);
  PageBlock& page = state.page;
  page = PageBlock{};
  if (size < fmt::kTagSize || get16(r) != fmt::kRecordStart) return KdbResult::fileError;
  bool seenInfo = false;
  bool seenText = false;
  std::uint32_t nameAt = 0;
  std::uint32_t nameBytes = 0;
  std::uint32_t p = fmt::kTagSize;
  for (;;) {
    // The tag, the length word and the data are each checked against `size` before they are read.
    // The sums are 32-bit, so a length near 0xFFFF cannot wrap past the check.
    if (p + fmt::kTagSize > size) return KdbResult::fileError;  // no "PZ"
    const std::uint16_t tag = get16(r + p);
    p += fmt::kTagSize;
    if (fmt::tagFirst(tag) != fmt::kPageTagLetter) return KdbResult::fileError;
    if (tag == fmt::kRecordEnd) break;
    if (p + fmt::kLengthSize > size) return KdbResult::fileError;
    const std::uint16_t length = get16(r + p);
    p += fmt::kLengthSize;
    if (p + length > size) return KdbResult::fileError;
    const std::uint8_t* data = r + p;
    const auto position = static_cast<std::uint16_t>(record + p);
    const bool isTable =
        tag == fmt::kPageLinks || tag == fmt::kPageHighlights || tag == fmt::kPageSettings;
    if (isTable && length < fmt::kCountSize) return KdbResult::fileError;
    const std::uint16_t count = isTable ? get16(data) : 0;
    // What is left for entries once the count word is taken off; the check above keeps this from
    // going below zero.
    const auto tableBytes = static_cast<std::uint16_t>(length - (isTable ? fmt::kCountSize : 0));
    switch (tag) {
      case fmt::kPageInfo:
        if (length < fmt::kPageInfoMinLength) return KdbResult::fileError;
        page.infoWord = get16(data + fmt::kPageInfoWordOffset);
        page.lineCount = get16(data + fmt::kPageInfoLineCountOffset);
        page.pageFlags = get32(data + fmt::kPageInfoFlagsOffset);
        seenInfo = true;
        break;
      case fmt::kPageText:
        // A repeated chunk replaces the earlier one, as for the info, name and tables; pictures
        // are the exception and add up.
        page.text = position;
        page.textLength = length;
        seenText = true;
        break;
      case fmt::kPageName:
        // Just the place is noted: the name is coded like a line and is decoded after the walk,
        // when the record is known to be well formed.
        nameAt = p;
        nameBytes = length;
        break;
      case fmt::kPageLinks: {
        const std::uint16_t usable = tableBytes / fmt::kLinkEntrySize;
        // The stated count is cut to the whole entries the chunk holds, so buildCells cannot run
        // past the table when it scans it.
        page.linkCount = count < usable ? count : usable;
        page.links = static_cast<std::uint16_t>(position + fmt::kCountSize);
        break;
      }
      case fmt::kPageHighlights: {
        const std::uint16_t usable = tableBytes / fmt::kHighlightEntrySize;
        page.highlightCount = count < usable ? count : usable;
        page.highlights = static_cast<std::uint16_t>(position + fmt::kCountSize);
        break;
      }
      case fmt::kPageSettings:
        page.settingCount = count;
        page.settings = static_cast<std::uint16_t>(position + fmt::kCountSize);
        page.settingBytes = tableBytes;
        break;
      case fmt::kPagePicture:
        if (length < fmt::kPictureHeaderSize) return KdbResult::fileError;
        // Pictures past the ninth have no slot and are not shown.
        if (page.pictureCount < fmt::kMaxPictures) {
          page.pictures[page.pictureCount] = position;
          page.pictureBytes[page.pictureCount] = length;
          ++page.pictureCount;
        }
        break;
      default:
        return KdbResult::fileError;
    }
    p += length;
  }
  // Without both chunks no line can be found: linePosition turns down any line number when the
  // count is 0.
  if (!seenInfo || !seenText) page.lineCount = 0;

  char name[fmt::kLineBufferSize];
  // A record without a name chunk has nameBytes 0, which decodes to an empty string; the page then
  // still gets a one-byte name. A long name is cut to what the line buffer holds.
  const std::uint16_t nameLength =
      decodeLine(r + nameAt, nameBytes, name, fmt::kLineBufferSize, wordSource(state));
  const std::uint16_t copy = arenaAllocate(state.arena, static_cast<std::uint16_t>(nameLength + 1));
  if (copy == 0) return KdbResult::noMemory;
  std::memcpy(at(state, copy), name, nameLength + 1u);
  page.name = copy;
  return KdbResult::ok;
}

}  // namespace

// The kdb functions share this one state, so at most one database and one page are current at a
// time. It is built on the first call.
KernelState& kernelState() {
  static KernelState state;
  return state;
}

KdbResult kdbProbe(const char* path, std::uint16_t* size, char* title) {
  KernelState& state = kernelState();
  *size = 0;
  if (title != nullptr) title[0] = '\0';
  // The probe uses a handle of its own and closes it itself, so state.handle and the open
  // database's file are left alone.
  const int handle = readerOpen(state.reader, path);
  if (handle < 0) return KdbResult::fileError;
  *size = sizeDatabase(state, handle, title);
  readerClose(state.reader, handle);
  // sizeTitle may have copied a title before a later chunk failed; it is cleared so that a failure
  // does not hand one out.
  if (*size == 0 && title != nullptr) title[0] = '\0';
  return *size != 0 ? KdbResult::ok : KdbResult::fileError;
}

KdbResult kdbOpen(const char* path, platform::RealAddress block, std::uint16_t blockSize) {
  KernelState& state = kernelState();
  // The previous database goes first, so a failed open leaves none open, not the old one.
  closeFile(state);
  state.open = false;
  state.hasPage = false;
  state.directory = DbDirectory{};
  state.page = PageBlock{};
  state.path[0] = '\0';
  state.codeTable.ready = false;
  state.expanded = KernelState::ExpandedRecord{};
  arenaSetup(state.arena, block, blockSize);
  // The first allocation in the fresh arena. It also fails when arenaSetup could not use the
  // block, so a bad block is reported before the file is opened.
  if (arenaAllocate(state.arena, kDirectoryRecordBytes) == 0) return KdbResult::noMemory;
  // The path is copied with strcpy further down, so it must fit with its NUL: a length equal to
  // kPathBufferSize is already too long.
  if (std::strlen(path) >= kPathBufferSize) return KdbResult::fileError;

  state.handle = readerOpen(state.reader, path);
  if (state.handle < 0) return KdbResult::fileError;
  state.fileLength = dos::dosFileLength(state.handle);
  const std::uint16_t size = sizeDatabase(state, state.handle, nullptr);
  KdbResult result = size == 0 ? KdbResult::noMemory : KdbResult::ok;
  if (result == KdbResult::ok) {
    std::uint32_t ignored = 0;
    // The sizing pass left the file after the end tag, and the loading pass has to begin at the
    // magic again.
    result = readerSeek(state.reader, state.handle, 0) == 0
                 ? walkHeader(state, state.handle, Pass::loading, &ignored, nullptr)
                 : KdbResult::fileError;
  }
  if (result == KdbResult::ok) {
    state.directory.arenaSize = size;
    std::strcpy(state.path, path);
    // Taken after the header tables, so that they lie below the mark: releasing a page back to
    // pageMark cannot touch them.
    state.pageMark = arenaAllocate(state.arena, kPageBlockRecordBytes);
    if (state.pageMark == 0) result = KdbResult::noMemory;
  }
  // Tables already loaded stay in the arena, but the cleared directory no longer refers to them,
  // and `open` is still false.
  if (result != KdbResult::ok) {
    closeFile(state);
    state.directory = DbDirectory{};
    state.path[0] = '\0';
    return result;
  }
  state.open = true;
  return KdbResult::ok;
}

// Succeeds with nothing open as well. Emptying the arena drops the pointer to the caller's block,
// so the title and page name handed out earlier must not be used after this.
KdbResult kdbClose() {
  KernelState& state = kernelState();
  closeFile(state);
  state.open = false;
  state.hasPage = false;
  state.directory = DbDirectory{};
  state.page = PageBlock{};
  state.path[0] = '\0';
  state.codeTable.ready = false;
  state.expanded = KernelState::ExpandedRecord{};
  state.arena = Arena{};
  return KdbResult::ok;
}

KdbResult kdbLoadPage(std::uint16_t pageNumber) {
  KernelState& state = kernelState();
  if (!state.open) return KdbResult::noDatabase;
  const DbDirectory& d = state.directory;
  // Tested before newPageBlock, so an unknown page number leaves the current page as it was.
  // Failures from there on leave no page.
  if (pageNumber >= d.pageCount) return KdbResult::notFound;
  // The last expansion's record, if it is this page's and still intact.
  const KernelState::ExpandedRecord kept = state.expanded;
  // lowestTop tells whether the stack has been cut into the record since it was expanded. A record
  // of 500 bytes at 1000 is intact while lowestTop is 1500 or more. This must be worked out before
  // newPageBlock, whose release lowers lowestTop to pageMark or below.
  const bool intact = kept.valid && kept.page == pageNumber &&
                      state.arena.lowestTop >= std::uint32_t{kept.position} + kept.size;
  state.expanded.valid = false;
  if (KdbResult r = newPageBlock(state); r != KdbResult::ok) return r;
  // A page the offset table does not reach cannot be read.
  if (pageNumber >= d.offsetCount) return KdbResult::fileError;
  const std::uint8_t* offsets = at(state, d.pageOffsets);
  const std::uint32_t start = get32(offsets + fmt::kPageOffsetSize * pageNumber);
  // With offsets 100 and 400 and a file length of 650, page 0 has 300 stored bytes and page 1 has
  // 250.
  const std::uint32_t stored = get32(offsets + fmt::kPageOffsetSize * (pageNumber + 1u)) - start;
  const bool compressed = (d.fileFlags & fmt::kFileFlagCompressed) != 0;
  std::uint16_t size = static_cast<std::uint16_t>(stored);
  if (compressed) {
    // A compressed record starts with its expanded size, which is needed to reserve the
    // destination before anything is expanded.
    std::uint8_t word[fmt::kCompressedLengthSize];
    if (readerSeek(state.reader, state.handle, start) != 0 ||
        readerRead(state.reader, state.handle, 2, word) != 2)
      return KdbResult::fileError;
    size = get16(word);
  }
  if (size == 0) return KdbResult::fileError;
  const std::uint16_t record = arenaAllocate(state.arena, size);
  if (record == 0) return KdbResult::noMemory;
  if (compressed) {
    // The arena does not write to the bytes it hands out, so the old record is still there when
    // the new allocation has the same position and size, and the expansion can be left out.
    if (!intact || record != kept.position || size != kept.size) {
      if (KdbResult r = expandRecord(state, start, stored, size, at(state, record));
          r != KdbResult::ok)
        return r;
    }
    // If parseRecord now fails, arenaMarkLowest is not reached and lowestTop stays at or below
    // pageMark, so the next load expands the record again in spite of `valid`.
    state.expanded = {true, pageNumber, record, size};
  } else if (readerSeek(state.reader, state.handle, start) != 0 ||
             readerRead(state.reader, state.handle, size, at(state, record)) != size) {
    return KdbResult::fileError;
  }
  if (KdbResult r = parseRecord(state, record, size); r != KdbResult::ok) return r;
  // Set after parseRecord, which starts by resetting the whole page block.
  state.page.pageNumber = static_cast<std::int16_t>(pageNumber);
  resetCaches(state.page);
  state.hasPage = true;
  // The watch starts once the record and the name are both allocated; from here on, a release that
  // cuts into the record shows in lowestTop.
  arenaMarkLowest(state.arena);
  return KdbResult::ok;
}

KdbResult kdbBuildPage(std::int16_t pageNumber, const char* name, std::uint16_t linkCount,
                       const LinkInfo* links, std::uint16_t highlightCount,
                       const LinkInfo* highlights, std::uint16_t lineCount, const char* text) {
  KernelState& state = kernelState();
  if (!state.open) return KdbResult::noDatabase;
  // The release inside also lowers lowestTop to pageMark or below, so a later kdbLoadPage will not
  // take the built page's bytes for its kept record.
  if (KdbResult r = newPageBlock(state); r != KdbResult::ok) return r;
  Arena& arena = state.arena;
  PageBlock& page = state.page;

  const std::size_t nameLength = std::strlen(name);
  if (nameLength >= 0xFFFF) return KdbResult::noMemory;
  const std::uint16_t nameCopy = arenaAllocate(arena, static_cast<std::uint16_t>(nameLength + 1));
  if (nameCopy == 0) return KdbResult::noMemory;
  std::memcpy(at(state, nameCopy), name, nameLength + 1);

  // The lines end where the decoder ends them, token by token.
  const auto* coded = reinterpret_cast<const std::uint8_t*>(text);
  std::uint32_t textBytes = 0;
  // The text comes without a length, so it must hold `lineCount` lines with their end tokens. The
  // loop gives up as soon as the total passes what a 16-bit length can hold.
  for (std::uint32_t i = 0; i < lineCount && textBytes <= 0xFFFF; ++i)
    textBytes = stepLine(coded, 0xFFFFFFFFu, textBytes);
  if (textBytes > 0xFFFF) return KdbResult::noMemory;

  auto store = [&](const LinkInfo* from, std::uint16_t count, std::uint32_t entrySize,
                   std::uint16_t* table) {
    // An empty table takes no space and leaves the position at 0.
    if (count == 0) return true;
    const std::uint32_t bytes = entrySize * count;
    if (bytes > 0xFFFF) return false;
    *table = arenaAllocate(arena, static_cast<std::uint16_t>(bytes));
    if (*table == 0) return false;
    std::uint8_t* out = at(state, *table);
    for (std::uint16_t i = 0; i < count; ++i, out += entrySize) {
      out[fmt::kSpanColumnOffset] = static_cast<std::uint8_t>(from[i].column);
      out[fmt::kSpanLengthOffset] = static_cast<std::uint8_t>(from[i].length);
      // Line and kind share one word, in the layout buildCells takes apart. buildCells also
      // expects the entries in line order, and they are stored in the order given, so the caller
      // has to pass them sorted.
      put16(out + fmt::kSpanLineKindOffset, fmt::spanLineKind(from[i].line, from[i].attribute));
      if (entrySize == fmt::kLinkEntrySize)
        put16(out + fmt::kLinkTargetOffset, static_cast<std::uint16_t>(from[i].target));
    }
    return true;
  };
  if (!store(links, linkCount, fmt::kLinkEntrySize, &page.links) ||
      !store(highlights, highlightCount, fmt::kHighlightEntrySize, &page.highlights))
    return KdbResult::noMemory;

  // The text is allocated last on purpose: kdbAppendLines grows it in place, which would overwrite
  // a name or table lying above it. With no lines this still gives a position, so lines can be
  // appended to an empty page.
  const std::uint16_t copy = arenaAllocate(arena, static_cast<std::uint16_t>(textBytes));
  if (copy == 0) return KdbResult::noMemory;
  std::memcpy(at(state, copy), text, textBytes);

  page.name = nameCopy;
  page.text = copy;
  page.textLength = static_cast<std::uint16_t>(textBytes);
  page.lineCount = lineCount;
  page.pageNumber = pageNumber;
  page.linkCount = linkCount;
  page.highlightCount = highlightCount;
  // Marks the page as one that kdbAppendLines may extend; pages read from the file are refused
  // there.
  page.built = true;
  resetCaches(page);
  state.hasPage = true;
  return KdbResult::ok;
}

KdbResult kdbAppendLines(std::uint16_t lineCount, const char* text, std::uint16_t bytes) {
  KernelState& state = kernelState();
  PageBlock& page = state.page;
  if (!havePage(state) || !page.built) return KdbResult::noDatabase;
  const std::uint32_t total = std::uint32_t{page.textLength} + bytes;
  // Checked before the old text is released. The release gives back at least textLength bytes, so
  // with `bytes` free beforehand the larger block is sure to fit and the old text is not lost
  // halfway.
  if (arenaFreeSpace(state.arena) < bytes || total > 0xFFFF) return KdbResult::noMemory;
  // The text is the last thing of a built page but for its line index: the
  // grown block starts where the old one did, so the old lines stay put.
  arenaRelease(state.arena, page.text);
  const std::uint16_t grown = arenaAllocate(state.arena, static_cast<std::uint16_t>(total));
  if (grown != page.text) return KdbResult::noMemory;
  // The old bytes are untouched, so the new ones alone are copied. `text` must hold `lineCount`
  // coded lines in exactly `bytes` bytes, as they are not parsed here.
  std::memcpy(at(state, page.text) + page.textLength, text, bytes);
  page.lineCount = static_cast<std::uint16_t>(page.lineCount + lineCount);
  page.textLength = static_cast<std::uint16_t>(total);
  // The index lay above the text and may just have been overwritten: for 50 bytes of text at 400
  // it can start at 450, where the new lines now go.
  page.lineIndexBuilt = false;
  page.cachedLineNumber = -1;
  page.cachedLine = 0;
  return KdbResult::ok;
}

KdbResult kdbGetLine(std::uint16_t line, std::uint16_t maximum, char* text) {
  KernelState& state = kernelState();
  // A missing page or line thus leaves an empty string, provided the buffer has room for one byte.
  if (maximum > 0) text[0] = '\0';
  if (!havePage(state)) return KdbResult::noDatabase;
  return decodePageLine(state, line, text, maximum) ? KdbResult::ok : KdbResult::notFound;
}

KdbResult kdbGetLines(std::uint16_t first, std::uint16_t maximum, char* text, std::uint32_t bytes,
                      std::uint16_t* lines, std::uint32_t* used) {
  KernelState& state = kernelState();
  *lines = 0;
  *used = 0;
  if (!havePage(state)) return KdbResult::noDatabase;
  PageBlock& page = state.page;
  if (first >= page.lineCount || maximum == 0) return KdbResult::ok;
  // Where the last call stopped is where this one goes on.
  std::uint16_t start = 0;
  // Reading a page in order goes through here and neither builds an index nor walks from the
  // start. The cached number is -1 when nothing is cached, which no line matches.
  if (first == page.cachedLineNumber) {
    start = page.cachedLine;
  } else if (first != 0 && !linePosition(state, first, &start)) {
    return KdbResult::ok;
  }
  const std::uint8_t* coded = at(state, page.text);
  const std::uint32_t length = coded != nullptr ? page.textLength : 0;
  const WordSource words = wordSource(state);
  std::uint32_t offset = start < length ? start : length;
  std::uint16_t line = first;
  // A line is started only while a full `maximum` is left, though it uses just its length plus a
  // NUL. With bytes 200, maximum 80 and lines of 10 characters, it goes on while used is at most
  // 120, giving 11 lines and 121 bytes. The subtraction cannot wrap, as a line takes no more than
  // `maximum`.
  while (line < page.lineCount && bytes - *used >= maximum) {
    std::uint16_t written = 0;
    offset = decodeNextLine(coded, length, offset, text + *used, maximum, words, &written);
    // A decoded byte 0 ends the line as its reader sees it.
    const void* stop = std::memchr(text + *used, '\0', written);
    // Just the output is shortened; `offset` already points at the next coded line, so the
    // following lines are not affected.
    if (stop != nullptr)
      written = static_cast<std::uint16_t>(static_cast<const char*>(stop) - (text + *used));
    *used += written + 1u;
    ++line;
  }
  // This may equal lineCount after the last line. No request is answered from it then, unless
  // kdbAppendLines adds lines, and that resets the cache.
  page.cachedLineNumber = line;
  page.cachedLine = static_cast<std::uint16_t>(offset);
  *lines = static_cast<std::uint16_t>(line - first);
  return KdbResult::ok;
}

KdbResult kdbGetLineCells(std::uint16_t line, std::uint16_t* count, KdbCell* cells,
                          const std::uint8_t* attributes, std::uint16_t attributeCount) {
  KernelState& state = kernelState();
  if (!havePage(state)) return KdbResult::noDatabase;
  char text[fmt::kLineBufferSize];
  // On entry *count is the room in `cells`, on success the number of cells filled; on failure it
  // is left as it was.
  const std::uint16_t wanted = *count < fmt::kMaxLineChars ? *count : fmt::kMaxLineChars;
  if (!decodePageLine(state, line, text, static_cast<std::uint16_t>(wanted + 1)))
    return KdbResult::notFound;
  // strlen and not the decoder's count: a decoded 0 byte ends the line here, as it does in
  // kdbGetLines.
  const auto length = static_cast<std::uint16_t>(std::strlen(text));
  buildCells(state, line, text, length, cells, attributes, attributeCount);
  *count = length;
  return KdbResult::ok;
}

KdbResult kdbGetDatabaseInfo(DatabaseInfo* info) {
  const KernelState& state = kernelState();
  if (!state.open) return KdbResult::noDatabase;
  const DbDirectory& d = state.directory;
  *info = DatabaseInfo{};
  info->version = d.version;
  info->pageCount = d.pageCount;
  info->arenaSize = d.arenaSize;
  info->settingCount = d.settingCount;
  // The title points into the caller's block and the path into the kernel state, so both hold just
  // until the next kdbOpen or kdbClose.
  info->title = d.title != 0 ? reinterpret_cast<const char*>(at(state, d.title)) : "";
  info->path = state.path;
  return KdbResult::ok;
}

KdbResult kdbGetPageInfo(PageInfo* info) {
  const KernelState& state = kernelState();
  if (!havePage(state)) return KdbResult::noDatabase;
  const PageBlock& page = state.page;
  *info = PageInfo{};
  info->infoWord = page.infoWord;
  info->pageNumber = page.pageNumber;
  info->lineCount = page.lineCount;
  // The name lies in the arena above pageMark; loading or building another page frees it, so a
  // caller that needs it longer must copy it.
  info->name = reinterpret_cast<const char*>(at(state, page.name));
  info->pageFlags = page.pageFlags;
  info->settingCount = page.settingCount;
  info->pictureCount = page.pictureCount;
  info->linkCount = page.linkCount;
  return KdbResult::ok;
}

}  // namespace mirvo::kernel
