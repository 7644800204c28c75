// The bytes of a hypertext database file: magic, chunk tags, record layouts
// and the limits the reader and the writer share.
//
// Header-only and free of any dependency but <cstdint>, so the authoring
// compiler writes with the same constants the kernel reads with. Every
// multi-byte integer in a file is little-endian; a "word" is 16 bits and a
// "long" 32 bits. Offsets below are byte offsets inside the named record.
//
// File layout: magic (4), reserved word (2), header chunks in any order ended
// by the tag "FZ", then the page records in page-number order, the last one
// ending at the end of the file.
#pragma once

#include <cstdint>

namespace mirvo::kernel::format {

// A two-letter tag as the little-endian word it is stored as.
constexpr std::uint16_t tag(char first, char second) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(first) |
                                    (static_cast<std::uint8_t>(second) << 8));
}
constexpr char tagFirst(std::uint16_t value) {
  return static_cast<char>(value & 0xFF);
}
constexpr char tagSecond(std::uint16_t value) {
  return static_cast<char>(value >> 8);
}

// ---- File start -------------------------------------------------------------

inline constexpr char kMagic[4] = {'Z', 'm', 'H', '!'};
inline constexpr std::uint32_t kMagicSize = 4;
inline constexpr std::uint32_t kReservedOffset = 4;  // one word, written as 0, never read
inline constexpr std::uint32_t kFirstChunkOffset = 6;

// ---- Header chunks ----------------------------------------------------------
// Every chunk but "FZ" is: tag word, length word L, L bytes of data. For the
// counted chunks (FC, FD, FR, FS, FW) the data starts with a count word that
// L includes.

inline constexpr char kHeaderTagLetter = 'F';
inline constexpr std::uint16_t kChunkVersion = tag('F', 'V');      // one word, "00"
inline constexpr std::uint16_t kChunkInfo = tag('F', 'I');         // 12 bytes, below
inline constexpr std::uint16_t kChunkPageOffsets = tag('F', 'D');  // count N, N longs
inline constexpr std::uint16_t kChunkWords = tag('F', 'W');        // count N, N strings
inline constexpr std::uint16_t kChunkCodeTree = tag('F', 'C');     // count, tree entries
inline constexpr std::uint16_t kChunkRedirects = tag('F', 'R');    // count N, N entries
inline constexpr std::uint16_t kChunkSettings = tag('F', 'S');     // count N, setting list
inline constexpr std::uint16_t kChunkTitle = tag('F', 'N');        // title, NUL counted in L
inline constexpr std::uint16_t kChunkEnd = tag('F', 'Z');          // no length word

inline constexpr std::uint32_t kTagSize = 2;
inline constexpr std::uint32_t kLengthSize = 2;
inline constexpr std::uint32_t kCountSize = 2;

// "FV": the only version there is, the two bytes "00".
inline constexpr std::uint16_t kVersionLength = 2;
inline constexpr std::uint16_t kVersion = tag('0', '0');

// "FI": page count, two memory-size terms, two reserved words, file flags.
inline constexpr std::uint16_t kInfoLength = 12;
inline constexpr std::uint32_t kInfoPageCountOffset = 0;
inline constexpr std::uint32_t kInfoSizeTermAOffset = 2;
inline constexpr std::uint32_t kInfoSizeTermBOffset = 4;
inline constexpr std::uint32_t kInfoReserved1Offset = 6;
inline constexpr std::uint32_t kInfoReserved2Offset = 8;
inline constexpr std::uint32_t kInfoFileFlagsOffset = 10;
static_assert(kInfoFileFlagsOffset + 2 == kInfoLength);

// fileFlags: only this bit is read. Set: every page record is compressed.
inline constexpr std::uint16_t kFileFlagCompressed = 0x0008;

// "FD": one long per page, the absolute offset of its record.
inline constexpr std::uint32_t kPageOffsetSize = 4;

// "FR": key page number, target page number (both signed words).
inline constexpr std::uint32_t kRedirectKeyOffset = 0;
inline constexpr std::uint32_t kRedirectTargetOffset = 2;
inline constexpr std::uint32_t kRedirectEntrySize = 4;
static_assert(kRedirectTargetOffset + 2 == kRedirectEntrySize);

// "FW": word numbers are one byte and 0 is never used.
inline constexpr std::uint16_t kMaxWords = 255;

// "FC": pairs of 16-bit entries; the pair at offset 0 is the root. First entry
// for a 0 bit, second for a 1 bit. Bit 15 set: a leaf whose low byte is the
// output. Clear: the distance in bytes from this entry to the child node,
// which always lies after it.
inline constexpr std::uint16_t kTreeLeafBit = 0x8000;
inline constexpr std::uint32_t kTreeEntrySize = 2;
inline constexpr std::uint32_t kTreeNodeSize = 4;

// ---- Memory sizing ----------------------------------------------------------
// size = kSizeBase + sizeTermA + sizeTermB + kBytesPerWord × (FW count mod
// kWordCountModulus), computed in 32 bits; above kSizeLimit the file is unusable.

inline constexpr std::uint32_t kSizeBase = 383;
inline constexpr std::uint32_t kSizeLimit = 65500;
inline constexpr std::uint32_t kBytesPerWord = 4;
inline constexpr std::uint32_t kWordCountModulus = 16384;

// ---- Page records -----------------------------------------------------------
// Compressed form: U (word, the plain length), then the bit stream, most
// significant bit of each byte first. Plain form: "PA", sub-chunks (tag word,
// length word L, L bytes), "PZ".

inline constexpr std::uint32_t kCompressedLengthSize = 2;
inline constexpr std::uint16_t kRecordStart = tag('P', 'A');
inline constexpr std::uint16_t kRecordEnd = tag('P', 'Z');
inline constexpr char kPageTagLetter = 'P';
inline constexpr std::uint16_t kPageInfo = tag('P', 'I');        // at least 10 bytes, below
inline constexpr std::uint16_t kPageText = tag('P', 'T');        // line-count coded lines
inline constexpr std::uint16_t kPageName = tag('P', 'N');        // one coded line
inline constexpr std::uint16_t kPageLinks = tag('P', 'L');       // count N, N link entries
inline constexpr std::uint16_t kPageHighlights = tag('P', 'H');  // count N, N entries
inline constexpr std::uint16_t kPageSettings = tag('P', 'S');    // count N, setting list
inline constexpr std::uint16_t kPagePicture = tag('P', 'G');     // header, then rows

// "PI": reserved word (kept as infoWord), reserved word, line count, flags.
inline constexpr std::uint16_t kPageInfoMinLength = 10;
inline constexpr std::uint32_t kPageInfoWordOffset = 0;
inline constexpr std::uint32_t kPageInfoReservedOffset = 2;
inline constexpr std::uint32_t kPageInfoLineCountOffset = 4;
inline constexpr std::uint32_t kPageInfoFlagsOffset = 6;  // a long
static_assert(kPageInfoFlagsOffset + 4 == kPageInfoMinLength);

// pageFlags (only the low byte is read).
inline constexpr std::uint32_t kPageFlagColumns = 0x01;
inline constexpr std::uint32_t kPageFlagScrolls = 0x02;  // run time only, stored as 0
inline constexpr std::uint32_t kPageFlagTitle = 0x04;
inline constexpr std::uint32_t kPageFlagPicture = 0x08;
inline constexpr std::uint32_t kPageFlagCommand = 0x10;
inline constexpr std::uint32_t kPageFlagPictureOption = 0x20;  // run time only
inline constexpr std::uint32_t kPageFlagNoNoteTitle = 0x40;
inline constexpr std::uint32_t kPageFlagNote = 0x80;

// LinkEntry: start column, length, line × 8 + kind, target page (signed).
// HighlightEntry: the same without the target.
inline constexpr std::uint32_t kSpanColumnOffset = 0;
inline constexpr std::uint32_t kSpanLengthOffset = 1;
inline constexpr std::uint32_t kSpanLineKindOffset = 2;
inline constexpr std::uint32_t kLinkTargetOffset = 4;
inline constexpr std::uint32_t kLinkEntrySize = 6;
inline constexpr std::uint32_t kHighlightEntrySize = 4;
static_assert(kLinkTargetOffset + 2 == kLinkEntrySize);
static_assert(kSpanLineKindOffset + 2 == kHighlightEntrySize);
inline constexpr std::uint16_t kSpanKindBits = 3;
inline constexpr std::uint16_t kSpanKindMask = 0x0007;
constexpr std::uint16_t spanLineKind(std::uint16_t line, std::uint16_t kind) {
  return static_cast<std::uint16_t>((line << kSpanKindBits) | (kind & kSpanKindMask));
}

// "PG" header: placement letters, text row, text column, width, height (rows
// that follow), planes (1 or 4), bytes per row per plane, reserved.
inline constexpr std::uint32_t kPicturePlacementOffset = 0;
inline constexpr std::uint32_t kPictureRowOffset = 2;
inline constexpr std::uint32_t kPictureColumnOffset = 4;
inline constexpr std::uint32_t kPictureWidthOffset = 6;
inline constexpr std::uint32_t kPictureHeightOffset = 8;
inline constexpr std::uint32_t kPicturePlanesOffset = 10;
inline constexpr std::uint32_t kPictureRowBytesOffset = 12;
inline constexpr std::uint32_t kPictureReservedOffset = 14;
inline constexpr std::uint32_t kPictureHeaderSize = 16;
inline constexpr std::uint32_t kPictureHeaderWords = 8;
static_assert(kPictureReservedOffset + 2 == kPictureHeaderSize);
static_assert(kPictureHeaderWords * 2 == kPictureHeaderSize);
inline constexpr std::uint16_t kMaxPictures = 9;

// ---- Stored text tokens -----------------------------------------------------

inline constexpr std::uint8_t kTokenEnd = 0x00;
inline constexpr std::uint8_t kTokenRun = 0x01;          // count n, byte b
inline constexpr std::uint8_t kTokenWord = 0x02;         // word k
inline constexpr std::uint8_t kTokenWordSpace = 0x03;    // word k, space
inline constexpr std::uint8_t kTokenCapitalWord = 0x04;  // word k, first byte - 0x20
inline constexpr std::uint8_t kTokenCapitalWordSpace = 0x05;
inline constexpr std::uint8_t kTokenEscape = 0xFF;  // the next byte itself
inline constexpr std::uint8_t kCapitalShift = 0x20;

// ---- Text limits ------------------------------------------------------------

inline constexpr std::uint16_t kMaxLineChars = 132;
inline constexpr std::uint16_t kLineBufferSize = kMaxLineChars + 1;
inline constexpr std::uint16_t kMaxNameChars = 62;
inline constexpr std::uint16_t kNameBufferSize = kMaxNameChars + 1;
inline constexpr std::uint16_t kMaxTitleChars = 40;
inline constexpr std::uint16_t kTitleBufferSize = kMaxTitleChars + 1;
inline constexpr std::uint16_t kLinkTextBufferSize = 64;

}  // namespace mirvo::kernel::format
