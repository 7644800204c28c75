/*
 * Turns stored page text into characters and screen cells, and expands compressed page records
 * into the arena. Stored lines are runs of tokens closed by an end token; one routine decodes a
 * line and another merely steps over it, and both take operand sizes from operandBytes, so they
 * agree on where a line ends. Finding a line by number goes through an index of 16-bit offsets
 * built on first use or, without room for one, through a walk from the last known line. The index
 * and the expander's read buffer are taken from the same arena stack as the page data, above it.
 */
#include "kernel/codec.h"

#include <algorithm>
#include <cstring>

#include "kernel/expander.h"
#include "kernel/format.h"

namespace mirvo::kernel {
namespace {

namespace fmt = format;

// Bytes a token occupies after its code byte; the decoder reads exactly these.
std::uint32_t operandBytes(std::uint8_t code) {
  switch (code) {
    case fmt::kTokenRun:
      return 2;
    case fmt::kTokenWord:
    case fmt::kTokenWordSpace:
    case fmt::kTokenCapitalWord:
    case fmt::kTokenCapitalWordSpace:
    case fmt::kTokenEscape:
      return 1;
    default:
      return 0;
  }
}

constexpr std::uint32_t kExpanderSlack = 32;

// True when any of the eight bytes is a code (0 .. 5 or the escape 0xFF).
bool hasCodeByte(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  static_assert(fmt::kTokenCapitalWordSpace == 5 && fmt::kTokenEscape == 0xFF);
  // Subtracting 6 sets the high bit of a byte below 6: 0x05 gives 0xFF, 0x06 gives 0x00. The `&
  // ~x` drops bytes that had the bit already, such as 0x90. A borrow can mark a wrong byte only
  // above one that really matched, so the answer for the whole word stays exact.
  const std::uint64_t below6 = (x - 6 * kOnes) & ~x & kHigh;
  const std::uint64_t all1 = (~x - kOnes) & x & kHigh;
  return (below6 | all1) != 0;
}
constexpr std::int32_t kExpanderMinimum = 128;

}  // namespace

WordSource wordSource(const KernelState& state) {
  const DbDirectory& d = state.directory;
  WordSource words;
  words.data = at(state, d.words);
  words.bytes = d.words != 0 ? d.wordBytes : 0;
  words.positions = at(state, d.wordTable);
  words.count = d.wordTable != 0 ? d.wordCount : 0;
  return words;
}

std::uint32_t decodeNextLine(const std::uint8_t* text, std::uint32_t length, std::uint32_t offset,
                             char* out, std::uint16_t limit, const WordSource& words,
                             std::uint16_t* written) {
  *written = 0;
  // There is no room even for the NUL, but the caller still needs the next line's offset.
  if (limit == 0) return stepLine(text, length, offset);
  const std::uint32_t maximum = limit - 1u;
  std::uint32_t n = 0;
  std::uint32_t p = offset;
  bool ended = false;
  while (p < length && n < maximum) {
    // Bytes for themselves, eight at a time while none is a code.
    while (p + 8 <= length && n + 8 <= maximum) {
      std::uint64_t x = 0;
      std::memcpy(&x, text + p, sizeof x);
      if (hasCodeByte(x)) break;
      std::memcpy(out + n, &x, sizeof x);
      n += 8;
      p += 8;
    }
    // The copy above may have used up the text or the output; going on would read past `length` or
    // take the NUL's place.
    if (p >= length || n >= maximum) break;
    const std::uint8_t code = text[p++];
    if (code > fmt::kTokenCapitalWordSpace && code != fmt::kTokenEscape) {
      out[n++] = static_cast<char>(code);  // the common case: a byte for itself
      continue;
    }
    if (code == fmt::kTokenEnd) {
      ended = true;
      break;
    }
    const std::uint32_t operands = operandBytes(code);
    if (p + operands > length) {  // a token cut off by the text's end
      p = length;
      break;
    }
    if (code == fmt::kTokenRun) {
      const std::uint32_t count = std::min<std::uint32_t>(text[p], maximum - n);
      std::memset(out + n, text[p + 1], count);
      n += count;
    } else if (code == fmt::kTokenEscape) {
      out[n++] = static_cast<char>(text[p]);
    } else {
      const std::uint8_t k = text[p];
      if (k != 0 && k <= words.count && words.data != nullptr) {
        const std::uint32_t first = n;
        // The word's position comes from its table entry, so the copy is bounded by the word bytes
        // as well as by the word's NUL and the output.
        for (std::uint32_t w = get16(words.positions + 2u * k);
             w < words.bytes && words.data[w] != 0 && n < maximum; ++w) {
          out[n++] = static_cast<char>(words.data[w]);
        }
        // An empty word has no first letter: without `n > first` the shift would change a byte not
        // yet written.
        if (code >= fmt::kTokenCapitalWord && n > first)
          out[first] = static_cast<char>(out[first] - fmt::kCapitalShift);
        if ((code == fmt::kTokenWordSpace || code == fmt::kTokenCapitalWordSpace) && n < maximum)
          out[n++] = ' ';
      }  // a word that does not exist expands to nothing, its space too
    }
    p += operands;
  }
  out[n] = '\0';
  *written = static_cast<std::uint16_t>(n);
  // When the output is full, p stands at the start of a token and stepLine finds the rest: "abc"
  // plus its end token with limit 3 writes "ab" and returns 4.
  return ended ? p : stepLine(text, length, p);
}

std::uint16_t decodeLine(const std::uint8_t* source, std::uint32_t sourceBytes, char* out,
                         std::uint16_t limit, const WordSource& words) {
  std::uint16_t written = 0;
  (void)decodeNextLine(source, sourceBytes, 0, out, limit, words, &written);
  return written;
}

std::uint32_t stepLine(const std::uint8_t* text, std::uint32_t length, std::uint32_t offset) {
  std::uint32_t p = offset;
  while (p < length) {
    const std::uint8_t code = text[p++];
    if (code == fmt::kTokenEnd) return p;
    p += operandBytes(code);
  }
  // A cut-off token may have carried p past the end, so `length` is returned and not p.
  return length;
}

bool linePosition(KernelState& state, std::uint16_t line, std::uint16_t* offset) {
  PageBlock& page = state.page;
  if (line >= page.lineCount) return false;
  const std::uint8_t* text = at(state, page.text);
  const std::uint32_t length = text != nullptr ? page.textLength : 0;
  if (page.lineIndexBuilt) {
    *offset = get16(at(state, page.lineIndex) + 2u * line);
    return true;
  }
  // 40000 lines would need 80000 bytes, more than one 16-bit request can name; such a page uses
  // the walk below.
  const std::uint32_t indexBytes = 2u * page.lineCount;
  const std::uint16_t index =
      indexBytes <= 0xFFFF ? arenaAllocate(state.arena, static_cast<std::uint16_t>(indexBytes)) : 0;
  if (index != 0) {
    std::uint8_t* entries = at(state, index);
    std::uint32_t p = 0;
    for (std::uint32_t i = 0; i < page.lineCount; ++i) {
      // A page that claims more lines than its text holds gets `length` for the surplus ones,
      // which then decode as empty lines.
      put16(entries + 2 * i, static_cast<std::uint16_t>(p));
      p = stepLine(text, length, p);
    }
    page.lineIndex = index;
    page.lineIndexBuilt = true;
    *offset = get16(entries + 2u * line);
    return true;
  }
  // No room for an index: walk from the cached line when it lies at or before.
  std::int32_t n = 0;
  std::uint32_t p = 0;
  if (page.cachedLineNumber >= 0 && line >= page.cachedLineNumber) {
    n = page.cachedLineNumber;
    p = page.cachedLine;
  }
  for (; n < line; ++n) p = stepLine(text, length, p);
  page.cachedLineNumber = line;
  page.cachedLine = static_cast<std::uint16_t>(p);
  *offset = static_cast<std::uint16_t>(p);
  return true;
}

bool decodePageLine(KernelState& state, std::uint16_t line, char* out, std::uint16_t limit) {
  std::uint16_t offset = 0;
  if (!linePosition(state, line, &offset)) return false;
  const std::uint8_t* text = at(state, state.page.text);
  const std::uint32_t length = text != nullptr ? state.page.textLength : 0;
  const std::uint32_t start = offset < length ? offset : length;
  decodeLine(text + start, length - start, out, limit, wordSource(state));
  return true;
}

KdbResult expandRecord(KernelState& state, std::uint32_t recordStart, std::uint32_t storedSize,
                       std::uint16_t plainSize, std::uint8_t* destination) {
  Arena& arena = state.arena;
  // Room for the read buffer: the whole record and some slack when it fits,
  // else whatever is free (the buffer then refills more often).
  const std::int32_t room = arenaFreeSpace(arena) - (arena.top & 1);
  // The pad byte is already taken off `room`, so the allocation below fits. With 1000 bytes of
  // room, a stored size of 968 gets a buffer of 1000; a stored size of 969 gets 968 and is read in
  // pieces.
  std::uint32_t size = 0;
  if (room >= 0 &&
      static_cast<std::uint64_t>(storedSize) + kExpanderSlack <= static_cast<std::uint64_t>(room)) {
    size = storedSize + kExpanderSlack;
  } else if (room >= kExpanderMinimum) {
    size = static_cast<std::uint32_t>(room) - kExpanderSlack;
  } else {
    return KdbResult::noMemory;
  }
  const auto bufferSize = static_cast<std::uint16_t>(size);
  const std::uint16_t bufferPosition = arenaAllocate(arena, bufferSize);
  if (bufferPosition == 0) return KdbResult::noMemory;
  std::uint8_t* buffer = at(state, bufferPosition);
  auto fillBuffer = [&]() {
    const std::int32_t got = readerReadSome(state.reader, state.handle, bufferSize, buffer);
    // A short read clears the tail, so the expander meets zeros there and not bytes left from the
    // previous fill.
    if (got > 0 && got < bufferSize) std::memset(buffer + got, 0, bufferSize - got);
    return got;
  };
  if (readerSeek(state.reader, state.handle, recordStart) != 0 || fillBuffer() < 0) {
    arenaRelease(arena, bufferPosition);
    return KdbResult::fileError;
  }
  const std::uint8_t* tree = at(state, state.directory.codeTree);
  const std::uint32_t treeBytes = tree != nullptr ? state.directory.codeTreeBytes : 0;
  // The table is kept for later pages of the same database; kdbOpen and kdbClose clear `ready`
  // because the tree belongs to one database.
  if (!state.codeTable.ready) buildCodeTable(state.codeTable, tree, treeBytes);
  // A refill past the record's end leaves whatever the buffer then holds.
  auto refill = [](void* context) { (void)(*static_cast<decltype(fillBuffer)*>(context))(); };
  // `refill` captures nothing and reaches fillBuffer through the context pointer, so fillBuffer
  // must outlive the stream, as it does in this call.
  RecordStream stream{buffer, bufferSize, refill, &fillBuffer};
  const KdbResult result =
      expandStream(state.codeTable, tree, treeBytes, stream, plainSize, destination);
  // The destination was allocated before the buffer, so cutting the stack here frees the buffer
  // and leaves the expanded record in place.
  arenaRelease(arena, bufferPosition);
  return result;
}

void buildCells(const KernelState& state, std::uint16_t line, const char* text,
                std::uint16_t length, KdbCell* cells, const std::uint8_t* attributes,
                std::uint16_t attributeCount) {
  const std::uint8_t normal = attributeCount > 0 ? attributes[0] : 0;
  for (std::uint16_t i = 0; i < length; ++i)
    cells[i] = static_cast<KdbCell>(static_cast<std::uint8_t>(text[i]) | (normal << 8));
  // Entries must be ordered by line: the scan stops at the first entry for a later line, and one
  // for this line behind it would stay unpainted.
  auto paint = [&](const std::uint8_t* table, std::uint16_t count, std::uint32_t entrySize) {
    for (std::uint16_t i = 0; table != nullptr && i < count; ++i) {
      const std::uint8_t* entry = table + entrySize * i;
      const std::uint16_t lineKind = get16(entry + fmt::kSpanLineKindOffset);
      const std::uint16_t spanLine = lineKind >> fmt::kSpanKindBits;
      if (spanLine < line) continue;
      if (spanLine > line) break;
      // Slot 0 is the normal text attribute, so kind 2 uses attributes[3]; with three attributes
      // that span is left as text.
      const std::uint32_t slot = (lineKind & fmt::kSpanKindMask) + 1u;
      if (slot >= attributeCount) continue;  // no entry for this kind: stays text
      const std::uint32_t column = entry[fmt::kSpanColumnOffset];
      // The sum is 32-bit, so column 250 with length 10 ends at 260 and does not wrap; the loop
      // then clips it to the text.
      const std::uint32_t end = column + entry[fmt::kSpanLengthOffset];
      for (std::uint32_t c = column; c < end && c < length; ++c)
        cells[c] = static_cast<KdbCell>((cells[c] & 0xFF) | (attributes[slot] << 8));
    }
  };
  const PageBlock& page = state.page;
  paint(at(state, page.links), page.linkCount, fmt::kLinkEntrySize);
  paint(at(state, page.highlights), page.highlightCount, fmt::kHighlightEntrySize);
}

}  // namespace mirvo::kernel
