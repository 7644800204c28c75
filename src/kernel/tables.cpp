// The page's link table in use (unpacking, link text, the ten move kinds,
// finding a link by text), setting lookup, redirects and pictures.
#include <cstring>

#include "kernel/codec.h"
#include "kernel/format.h"
#include "kernel/kdb.h"
#include "kernel/kdb_internal.h"

namespace mirvo::kernel {
namespace {

namespace fmt = format;

// Every function below that touches `state.page` tests this first, because an open database may
// have no page loaded. The database settings and redirects need only `state.open`.
bool havePage(const KernelState& state) {
  return state.open && state.hasPage;
}

bool letterOrDigit(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61) and leaves digits and lower-case letters as
// they are. It also turns 0 into a space (0x20), so callers must test for the end of a string
// before comparing folded bytes.
std::uint8_t folded(std::uint8_t c) {
  return static_cast<std::uint8_t>(c | 0x20);
}

// No range check here: n must satisfy 0 <= n < linkCount, which the public functions and the loops
// below ensure before they call.
const std::uint8_t* linkEntry(const KernelState& state, std::int32_t n) {
  return at(state, state.page.links) + fmt::kLinkEntrySize * static_cast<std::uint32_t>(n);
}
// Line and kind share one 16-bit word: the line sits above the low kSpanKindBits bits, so the
// shift drops the kind.
std::uint16_t linkLine(const KernelState& state, std::int32_t n) {
  return get16(linkEntry(state, n) + fmt::kSpanLineKindOffset) >> fmt::kSpanKindBits;
}
std::uint16_t linkColumn(const KernelState& state, std::int32_t n) {
  return linkEntry(state, n)[fmt::kSpanColumnOffset];
}

// Keeps the last unpacked link in the page block, so repeated queries for one link decode its
// entry once. The cache is keyed by the number alone, so it holds only while the same page's table
// is in use.
LinkInfo unpackLink(KernelState& state, std::int32_t n) {
  PageBlock& page = state.page;
  if (page.cachedLinkNumber == n) return page.cachedLink;
  const std::uint8_t* entry = linkEntry(state, n);
  const std::uint16_t lineKind = get16(entry + fmt::kSpanLineKindOffset);
  LinkInfo info;
  info.line = lineKind >> fmt::kSpanKindBits;
  info.column = entry[fmt::kSpanColumnOffset];
  info.length = entry[fmt::kSpanLengthOffset];
  // The low bits hold the kind counted from 0, while the attribute counts from 1: kind 0 gives
  // attribute 1.
  info.attribute = static_cast<std::uint16_t>((lineKind & fmt::kSpanKindMask) + 1);
  info.target = static_cast<std::int16_t>(get16(entry + fmt::kLinkTargetOffset));
  page.cachedLink = info;
  page.cachedLinkNumber = n;
  return info;
}

// The characters link n covers, cut at its line's end and at 63 characters.
void linkText(KernelState& state, std::int32_t n, char* out) {
  const LinkInfo link = unpackLink(state, n);
  char line[fmt::kLineBufferSize];
  // Set before decoding, so a line that cannot be decoded leaves an empty text.
  out[0] = '\0';
  if (!decodePageLine(state, link.line, line, fmt::kLineBufferSize)) return;
  const std::size_t length = std::strlen(line);
  std::size_t copied = 0;
  // Starting at the link's column, the copy stops at whichever limit comes first. With a
  // 10-character line, column 8 and length 5, two characters are copied; a column at or past the
  // line's end copies none.
  for (std::size_t c = link.column;
       c < length && copied < link.length && copied < fmt::kLinkTextBufferSize - 1u; ++c)
    out[copied++] = line[c];
  out[copied] = '\0';
}

// `letter` must already be folded. For a letter or digit, leading punctuation and blanks are
// skipped, so 'o' matches "[Open]"; for any other character the very first one of the text has to
// match.
bool passesLetterTest(KernelState& state, std::int32_t n, std::uint8_t letter) {
  char text[fmt::kLinkTextBufferSize];
  linkText(state, n, text);
  const auto* t = reinterpret_cast<const std::uint8_t*>(text);
  if (letterOrDigit(letter))
    while (*t != 0 && !letterOrDigit(*t)) ++t;
  // The end of the text is no character: it never equals the letter.
  return *t != 0 && folded(*t) == letter;
}

// Kinds 6 and 7: the link on the next (step +1) or previous (step -1) line
// that has links, nearest to column K; ties go to the first one met.
std::int32_t nearestOnAdjacentLine(const KernelState& state, std::int32_t n, int step) {
  const std::int32_t count = state.page.linkCount;
  const std::uint16_t line = linkLine(state, n);
  const int column = linkColumn(state, n);
  std::int32_t i = n;
  while (i >= 0 && i < count && linkLine(state, i) == line) i += step;
  // The walk ran off the table, so no other line with links lies in that direction.
  if (i < 0 || i >= count) return -1;
  const std::uint16_t target = linkLine(state, i);
  std::int32_t best = -1;
  // Larger than any possible distance, since columns are single bytes and differ by at most 255;
  // the first link on the target line is therefore always taken as a candidate.
  int bestDistance = 1000;
  for (; i >= 0 && i < count && linkLine(state, i) == target; i += step) {
    const int distance = linkColumn(state, i) > column ? linkColumn(state, i) - column
                                                       : column - linkColumn(state, i);
    // The strict comparison makes ties depend on the direction. From column 10 with links at 6 and
    // 14, stepping forward keeps 6 and stepping back keeps 14.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

// Kinds 4 and 5: past the links on n's line, the first link in n's column.
std::int32_t sameColumn(const KernelState& state, std::int32_t n, int step) {
  const std::int32_t count = state.page.linkCount;
  const std::uint16_t line = linkLine(state, n);
  const std::uint16_t column = linkColumn(state, n);
  std::int32_t i = n + step;
  while (i >= 0 && i < count && linkLine(state, i) == line) i += step;
  // Unlike the nearest-link search, this goes on through further lines until a column matches
  // exactly.
  for (; i >= 0 && i < count; i += step)
    if (linkColumn(state, i) == column) return i;
  return -1;
}

// Tests `from` itself, so callers pass the neighbour of the current link. A start outside the
// table, such as -1 when moving back from link 0, simply finds nothing.
std::int32_t byLetter(KernelState& state, std::int32_t from, int step, std::uint8_t letter) {
  for (std::int32_t i = from; i >= 0 && i < state.page.linkCount; i += step)
    if (passesLetterTest(state, i, letter)) return i;
  return -1;
}

// Looks `name` up in a setting list of `bytes` bytes; the comparison folds
// case (OR 0x20) but never takes an entry's end for a character.
KdbResult lookupSetting(const std::uint8_t* list, std::uint16_t count, std::uint32_t bytes,
                        const char* name, char* value, std::uint16_t size) {
  if (count == 0 || list == nullptr) return KdbResult::notFound;
  const auto* s = reinterpret_cast<const std::uint8_t*>(name);
  std::uint32_t p = 0;
  // Entries are NUL-terminated "name=value" strings; an empty entry or the byte limit ends the
  // list. `count` only tells whether there is a list at all.
  while (p < bytes && list[p] != 0) {
    std::uint32_t e = p;
    std::uint32_t k = 0;
    while (s[k] != 0 && e < bytes && list[e] != 0 && folded(list[e]) == folded(s[k])) {
      ++e;
      ++k;
    }
    // The name must end exactly at the '='. Looking up "name" in "Name=5" stops with e at 4 and
    // copies one character from 5, whereas "nam" meets 'e' and moves on to the next entry.
    if (s[k] == 0 && e < bytes && list[e] == '=') {
      const std::uint32_t from = e + 1;
      std::uint32_t to = from;
      while (to < bytes && list[to] != 0) ++to;
      const std::uint32_t length = to - from;
      // A zero size is tested first because size - 1u would wrap to a huge limit. `value` is left
      // untouched when the result does not fit.
      if (size == 0 || length > size - 1u) return KdbResult::bufferTooSmall;
      std::memcpy(value, list + from, length);
      value[length] = '\0';
      return KdbResult::ok;
    }
    while (p < bytes && list[p] != 0) ++p;
    ++p;
  }
  return KdbResult::notFound;
}

}  // namespace

KdbResult kdbGetLink(std::int16_t link, LinkInfo* info) {
  KernelState& state = kernelState();
  if (!havePage(state)) return KdbResult::noDatabase;
  if (link < 0 || link >= state.page.linkCount) return KdbResult::notFound;
  *info = unpackLink(state, link);
  return KdbResult::ok;
}

// `text` must have room for kLinkTextBufferSize characters; any failure leaves it empty.
KdbResult kdbGetLinkText(std::int16_t link, char* text) {
  KernelState& state = kernelState();
  text[0] = '\0';
  if (!havePage(state)) return KdbResult::noDatabase;
  if (link < 0 || link >= state.page.linkCount) return KdbResult::notFound;
  linkText(state, link, text);
  return KdbResult::ok;
}

KdbResult kdbMoveLink(std::int16_t* link, std::uint16_t kind, char letter) {
  KernelState& state = kernelState();
  // Read before `*link` is overwritten, so that every failure below returns -1 through the same
  // variable.
  const std::int32_t n = *link;
  *link = -1;
  if (!havePage(state)) return KdbResult::noDatabase;
  const std::int32_t count = state.page.linkCount;
  if (count == 0 || n >= count || n < -1) return KdbResult::notFound;
  const bool fromStart = kind == kMoveNext || kind == kMoveNextByLetter;
  // -1 means no link is selected: only the two forward moves can start there, at link 0. The
  // others would read the entry of link -1.
  if (n == -1 && !fromStart) return KdbResult::notFound;
  const auto wanted = folded(static_cast<std::uint8_t>(letter));
  std::int32_t found = -1;
  switch (kind) {
    case kMoveNext:
      found = n + 1 < count ? n + 1 : -1;
      break;
    case kMovePrevious:
      found = n > 0 ? n - 1 : -1;
      break;
    case kMoveNextByLetter:
      found = byLetter(state, n + 1, +1, wanted);
      break;
    case kMovePreviousByLetter:
      found = byLetter(state, n - 1, -1, wanted);
      break;
    case kMoveColumnAbove:
      found = sameColumn(state, n, -1);
      break;
    case kMoveColumnBelow:
      found = sameColumn(state, n, +1);
      break;
    case kMoveNearestBelow:
      found = nearestOnAdjacentLine(state, n, +1);
      break;
    case kMoveNearestAbove:
      found = nearestOnAdjacentLine(state, n, -1);
      break;
    case kMovePreviousOnLine:
      // The n > 0 test must come first, as it keeps linkLine from reading before the table.
      found = n > 0 && linkLine(state, n - 1) == linkLine(state, n) ? n - 1 : -1;
      break;
    case kMoveNextOnLine:
      found = n + 1 < count && linkLine(state, n + 1) == linkLine(state, n) ? n + 1 : -1;
      break;
    default:
      break;
  }
  // Also covers an unknown kind, which leaves `found` at -1. Moves never wrap around the table's
  // ends.
  if (found < 0) return KdbResult::notFound;
  *link = static_cast<std::int16_t>(found);
  return KdbResult::ok;
}

KdbResult kdbFindLink(const char* text, std::int16_t* link) {
  KernelState& state = kernelState();
  *link = -1;
  if (!havePage(state)) return KdbResult::noDatabase;
  const auto* t = reinterpret_cast<const std::uint8_t*>(text);
  for (std::int32_t i = 0; i < state.page.linkCount; ++i) {
    char own[fmt::kLinkTextBufferSize];
    linkText(state, i, own);
    const auto* l = reinterpret_cast<const std::uint8_t*>(own);
    std::size_t k = 0;
    while (t[k] != 0 && l[k] != 0 && folded(t[k]) == folded(l[k])) ++k;
    // The whole of `text` was consumed, so a prefix is enough: "op" finds "Open", the
    // lowest-numbered match wins, and an empty text finds link 0.
    if (t[k] == 0) {
      *link = static_cast<std::int16_t>(i);
      return KdbResult::ok;
    }
  }
  return KdbResult::notFound;
}

KdbResult kdbGetDatabaseSetting(char* value, const char* name, std::uint16_t size) {
  const KernelState& state = kernelState();
  if (!state.open) return KdbResult::noDatabase;
  const DbDirectory& d = state.directory;
  return lookupSetting(at(state, d.settings), d.settingCount, d.settingBytes, name, value, size);
}

KdbResult kdbGetPageSetting(char* value, const char* name, std::uint16_t size) {
  const KernelState& state = kernelState();
  if (!havePage(state)) return KdbResult::noDatabase;
  const PageBlock& page = state.page;
  return lookupSetting(at(state, page.settings), page.settingCount, page.settingBytes, name, value,
                       size);
}

// Without a matching entry `*target` is still the page asked for, so notFound leaves a usable
// number. The first match wins and is followed one step only; its target is not looked up again.
KdbResult kdbRedirect(std::int16_t pageNumber, std::int16_t* target) {
  const KernelState& state = kernelState();
  if (!state.open) return KdbResult::noDatabase;
  *target = pageNumber;
  const DbDirectory& d = state.directory;
  const std::uint8_t* entries = at(state, d.redirects);
  for (std::uint16_t i = 0; entries != nullptr && i < d.redirectCount; ++i) {
    const std::uint8_t* entry = entries + fmt::kRedirectEntrySize * i;
    if (static_cast<std::int16_t>(get16(entry + fmt::kRedirectKeyOffset)) == pageNumber) {
      *target = static_cast<std::int16_t>(get16(entry + fmt::kRedirectTargetOffset));
      return KdbResult::ok;
    }
  }
  return KdbResult::notFound;
}

KdbResult kdbGetPicture(std::uint16_t picture, PictureInfo* info) {
  const KernelState& state = kernelState();
  if (!havePage(state)) return KdbResult::noDatabase;
  const PageBlock& page = state.page;
  if (picture >= page.pictureCount) return KdbResult::notFound;
  const std::uint8_t* header = at(state, page.pictures[picture]);
  // The first eight header words fill the first eight fields in order. The data pointer refers
  // into the page's own memory instead of a copy, and the byte count leaves out the header, which
  // the stored size includes.
  std::uint16_t words[fmt::kPictureHeaderWords];
  for (std::uint32_t i = 0; i < fmt::kPictureHeaderWords; ++i) words[i] = get16(header + 2 * i);
  *info =
      PictureInfo{words[0],
                  words[1],
                  words[2],
                  words[3],
                  words[4],
                  words[5],
                  words[6],
                  words[7],
                  header + fmt::kPictureHeaderSize,
                  static_cast<std::uint16_t>(page.pictureBytes[picture] - fmt::kPictureHeaderSize)};
  return KdbResult::ok;
}

}  // namespace mirvo::kernel
