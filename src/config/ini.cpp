// The configuration file engine.
//
// Invariants while open:
//  1. `text` is a near-heap block of `capacity` bytes; `length` <= `capacity`.
//  2. Every edit checks its room before it changes a byte, so a refused edit
//     leaves the text exactly as it was.
//  3. Written lines (headers and entries) end in CR LF, and nothing is ever
//     inserted after a last line that lacks its line end without first
//     giving it one, so every entry stays on a line of its own.
//  4. A section, key or value never brings a CR or LF of its own into the
//     text: names with one are refused and values are cut at the first. A
//     key that would read back as a comment or header is refused too.
#include "config/ini.h"

#include <cstring>

#include "dos/dos.h"
#include "kernel/near_heap.h"
#include "ui/strings.h"

namespace mirvo::config {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr char kCtrlZ = 0x1A;
constexpr char kLockSuffix[] = ".lock";
constexpr std::uint16_t kIntegerChars = 7;

IniFile gIni;

std::size_t textLength() {
  return gIni.length;
}
char at(std::size_t position) {
  return gIni.text[position];
}

char foldLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
bool isBlank(char c) {
  return c == ' ';
}
bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Just after the LF that ends the line holding `position`, or the end.
std::size_t lineAfter(std::size_t position) {
  while (position < textLength() && at(position) != '\n') ++position;
  return position < textLength() ? position + 1 : textLength();
}

bool isComment(std::size_t line) {
  if (line >= textLength()) return false;
  if (at(line) == ';') return true;
  return line + 3 <= textLength() && foldLower(at(line)) == 'r' && foldLower(at(line + 1)) == 'e' &&
         foldLower(at(line + 2)) == 'm';
}

// The start of the next line after `line` that is not a comment.
std::size_t nextLine(std::size_t line) {
  std::size_t next = lineAfter(line);
  while (next < textLength() && isComment(next)) next = lineAfter(next);
  return next;
}

// Where `name` ends when the text at `position` starts with it (A-Z folded),
// else kNone.
std::size_t matchName(std::size_t position, const char* name) {
  for (; *name != '\0'; ++name, ++position) {
    if (position >= textLength() || foldLower(at(position)) != foldLower(*name)) return kNone;
  }
  return position;
}

// The first entry line of the section (after its header and the comments
// that follow it), or kNone when there is no such section.
std::size_t findSection(const char* section) {
  for (std::size_t line = 0; line < textLength(); line = lineAfter(line)) {
    if (at(line) != '[') continue;
    const std::size_t end = matchName(line + 1, section);
    if (end != kNone && end < textLength() && at(end) == ']') return nextLine(line);
  }
  return kNone;
}

// Where the value starts when `line` is an entry of `key`, else kNone.
std::size_t valueOf(std::size_t line, const char* key) {
  std::size_t p = matchName(line, key);
  if (p == kNone) return kNone;
  while (p < textLength() && isBlank(at(p))) ++p;
  if (p >= textLength() || at(p) != '=') return kNone;
  ++p;
  while (p < textLength() && isBlank(at(p))) ++p;
  return p;
}

// The line of the key's first entry in the section starting at `entries`.
std::size_t findKey(std::size_t entries, const char* key) {
  for (std::size_t line = entries; line < textLength() && at(line) != '['; line = nextLine(line)) {
    if (valueOf(line, key) != kNone) return line;
  }
  return kNone;
}

void removeBytes(std::size_t position, std::size_t count) {
  std::memmove(gIni.text + position, gIni.text + position + count, textLength() - position - count);
  gIni.length = static_cast<std::uint16_t>(textLength() - count);
  gIni.modified = 1;
}

void insertBytes(std::size_t position, const char* bytes, std::size_t count) {
  std::memmove(gIni.text + position + count, gIni.text + position, textLength() - position);
  std::memcpy(gIni.text + position, bytes, count);
  gIni.length = static_cast<std::uint16_t>(textLength() + count);
  gIni.modified = 1;
}

bool hasLineEnd(const char* name) {
  return std::strpbrk(name, "\r\n") != nullptr;
}

// A key whose line would read back as a comment, a header or another key.
bool isWritableKey(const char* key) {
  if (*key == '\0' || *key == ';' || *key == '[' || hasLineEnd(key)) return false;
  if (std::strchr(key, '=') != nullptr) return false;
  return !(foldLower(key[0]) == 'r' && foldLower(key[1]) == 'e' && foldLower(key[2]) == 'm');
}

void reset() {
  if (gIni.text != nullptr) kernel::nearHeapFree(kernel::nearHeap(), gIni.text);
  gIni = IniFile{};
}

}  // namespace

const IniFile& iniFile() {
  return gIni;
}
bool iniIsOpen() {
  return gIni.text != nullptr;
}

int iniExists(const char* path) {
  return dos::dosFileExists(path) ? 1 : 0;
}

namespace {

// The lock that makes a whole read-change-write one step against other
// programs: a region lock on a file beside the configuration file, which is
// never replaced (the configuration file itself is replaced by every save,
// so a lock on it would be lost with it). A lock file that cannot be made
// (a directory without write access, where no save can succeed either)
// leaves the file unlocked; one that another program keeps locked is a
// failure.
IniResult takeLock(const char* path, std::int16_t& lockHandle) {
  lockHandle = -1;
  char name[sizeof gIni.path + sizeof kLockSuffix];
  std::memcpy(name, path, std::strlen(path) + 1);
  std::strcat(name, kLockSuffix);
  int handle = dos::dosOpen(name, dos::kOpenReadWrite);
  if (handle < 0 && !dos::dosFileExists(name)) handle = dos::dosCreate(name);
  if (handle < 0) return IniResult::ok;
  if (dos::dosLock(handle, 0, 1) != 0) {
    (void)dos::dosClose(handle);
    return IniResult::fileError;
  }
  lockHandle = static_cast<std::int16_t>(handle);
  return IniResult::ok;
}

// The lock file names the temporary file of a save while it is taking its
// name and replacing the configuration file. A run killed in that instant
// leaves it behind, complete and named; whoever takes the lock next removes
// it. Only a file in the configuration file's own directory is removed.
constexpr std::uint16_t kRecordSize = sizeof IniFile::path + 16;

void recordTemporary(const char* name) {
  if (gIni.lockHandle < 0) return;
  const auto length = static_cast<std::uint16_t>(std::strlen(name));
  if (dos::dosSeekStart(gIni.lockHandle, 0) != 0) return;
  if (length > 0) (void)dos::dosWrite(gIni.lockHandle, name, length);
  (void)dos::dosWrite(gIni.lockHandle, name, 0);  // truncates here
}

void removeLeftTemporary(const char* path) {
  if (gIni.lockHandle < 0 || dos::dosSeekStart(gIni.lockHandle, 0) != 0) return;
  char name[kRecordSize];
  std::uint16_t got = 0;
  if (dos::dosRead(gIni.lockHandle, name, sizeof name - 1, &got) != 0 || got == 0) return;
  name[got] = '\0';
  char directory[kRecordSize];
  char expected[kRecordSize];
  dos::pathDirectory(name, directory, sizeof directory);
  dos::pathDirectory(path, expected, sizeof expected);
  if (std::strcmp(directory, expected) == 0 && std::strcmp(name, path) != 0 &&
      dos::dosFileExists(name)) {
    (void)dos::dosDelete(name);
  }
  recordTemporary("");
}

void releaseLock() {
  if (gIni.lockHandle < 0) return;
  (void)dos::dosUnlock(gIni.lockHandle, 0, 1);
  (void)dos::dosClose(gIni.lockHandle);
  gIni.lockHandle = -1;
}

void fail() {
  if (gIni.handle >= 0) (void)dos::dosClose(gIni.handle);
  gIni.handle = -1;
  releaseLock();
  reset();
}

IniResult openText(const char* given, bool create) {
  if (iniIsOpen()) return IniResult::fileError;
  if (given[0] == '\0' || std::strlen(given) >= sizeof gIni.path) return IniResult::fileError;
  // A file reached through a link is read, locked and replaced where it
  // is: replacing the link itself would cut it from the file it names. Only
  // a file that opens is followed (never a device or a FIFO, beside which
  // nothing is made).
  char resolved[sizeof gIni.path];
  const char* path = given;
  if (dos::dosTrueName(given, resolved, sizeof resolved) && std::strcmp(resolved, given) != 0) {
    const int probe = dos::dosOpen(resolved, dos::kOpenRead);
    if (probe >= 0) {
      (void)dos::dosClose(probe);
      path = resolved;
    }
  }
  const std::size_t pathLength = std::strlen(path);
  std::int16_t lockHandle = -1;
  if (takeLock(path, lockHandle) != IniResult::ok) return IniResult::fileError;
  gIni.lockHandle = lockHandle;
  std::memcpy(gIni.path, path, pathLength + 1);
  removeLeftTemporary(path);
  // Read under the lock, so a change applies to the file as it is now,
  // with every other program's change in it.
  const int handle = dos::dosOpen(path, dos::kOpenReadWrite);
  std::uint32_t size = 0;
  if (handle >= 0) {
    gIni.handle = static_cast<std::int16_t>(handle);
    size = dos::dosFileLength(handle);
  } else if (!create || dos::dosFileExists(path)) {
    fail();
    return IniResult::fileError;
  } else {
    gIni.isNew = 1;
  }
  kernel::NearHeap& heap = kernel::nearHeap();
  // A file too large for the heap is unreadable, not an internal error.
  if (size > 0xFFFFu - kIniGrowth || kernel::nearHeapLargestFree(heap) < size + kIniGrowth) {
    fail();
    return IniResult::tooLarge;
  }
  gIni.capacity = static_cast<std::uint16_t>(size + kIniGrowth);
  gIni.text = static_cast<char*>(kernel::nearHeapAllocate(heap, gIni.capacity));
  if (gIni.text == nullptr) {
    fail();
    return IniResult::fileError;
  }
  std::uint32_t total = 0;
  while (total < size) {
    std::uint16_t count = 0;
    const int result =
        dos::dosRead(handle, gIni.text + total, static_cast<std::uint16_t>(size - total), &count);
    if (result == -2) break;  // the file shrank since its length was taken
    if (result != 0) {
      fail();
      return IniResult::fileError;
    }
    total += count;
  }
  gIni.length = static_cast<std::uint16_t>(total);
  if (gIni.length > 0 && at(gIni.length - 1) == kCtrlZ) --gIni.length;
  gIni.modified = 0;
  return IniResult::ok;
}

// Writes the whole text to a new temporary file beside the old one and
// renames it over the old one: the file is replaced whole or not at all.
IniResult replaceFile() {
  char temp[sizeof gIni.path + 16];
  dos::pathDirectory(gIni.path, temp, sizeof gIni.path);
  const int out = dos::dosCreateTemp(temp, sizeof temp);
  if (out < 0) return IniResult::fileError;
  bool written = gIni.length == 0 || dos::dosWrite(out, gIni.text, gIni.length) == 0;
  if (written) recordTemporary(temp);
  written = dos::dosClose(out) == 0 && written;
  if (written && dos::dosRename(temp, gIni.path) == 0) {
    recordTemporary("");
    return IniResult::ok;
  }
  (void)dos::dosDelete(temp);
  recordTemporary("");
  return IniResult::fileError;
}

}  // namespace

IniResult iniOpen(const char* path) {
  return openText(path, false);
}

IniResult iniOpenOrNew(const char* path) {
  return openText(path, true);
}

IniResult iniClose() {
  if (!iniIsOpen()) return IniResult::fileError;
  IniResult result = IniResult::ok;
  if (gIni.handle >= 0 && dos::dosClose(gIni.handle) != 0 && !gIni.modified) {
    result = IniResult::fileError;
  }
  gIni.handle = -1;
  if (gIni.modified || gIni.isNew) result = replaceFile();
  releaseLock();
  reset();
  return result;
}

std::uint16_t iniGetString(const char* section, const char* key, const char* fallback, char* out,
                           std::uint16_t max) {
  if (iniIsOpen()) {
    const std::size_t entries = findSection(section);
    const std::size_t line = entries == kNone ? kNone : findKey(entries, key);
    if (line != kNone) {
      const std::size_t start = valueOf(line, key);
      std::size_t end = start;
      while (end < textLength() && !isLineEnd(at(end))) ++end;
      const std::size_t count = end - start < max ? end - start : max;
      std::memcpy(out, gIni.text + start, count);
      out[count] = '\0';
      return static_cast<std::uint16_t>(count);
    }
  }
  if (fallback == nullptr) return 0;
  ui::strCopyMax(out, fallback, max);
  return ui::strLength(out);
}

std::uint16_t iniGetInt(const char* section, const char* key, std::uint16_t fallback) {
  char fallbackText[8];
  ui::numToDec(fallbackText, fallback);
  char value[kIntegerChars + 1];
  if (iniGetString(section, key, fallbackText, value, kIntegerChars) == 0) return fallback;
  std::uint16_t number = 0;
  (void)ui::parseNumber(value, &number);
  return number;
}

IniResult iniSetString(const char* section, const char* key, const char* value) {
  if (!iniIsOpen()) return IniResult::fileError;
  if (!isWritableKey(key) || hasLineEnd(section)) return IniResult::noRoom;
  const std::size_t sectionLength = std::strlen(section);
  const std::size_t keyLength = std::strlen(key);
  const std::size_t valueLength = std::strcspn(value, "\r\n");

  const std::size_t entries = findSection(section);
  const std::size_t headerBytes = entries == kNone ? sectionLength + 6 : 0;
  const std::size_t oldLine = entries == kNone ? kNone : findKey(entries, key);
  const std::size_t oldBytes = oldLine == kNone ? 0 : lineAfter(oldLine) - oldLine;
  // A header or comment that ends the text without a line end gets one.
  const bool endLine = entries == textLength() && textLength() > 0 && at(textLength() - 1) != '\n';
  const std::size_t entryBytes = (endLine ? 2 : 0) + keyLength + valueLength + 3;
  if (textLength() - oldBytes + headerBytes + entryBytes > gIni.capacity) return IniResult::noRoom;

  std::size_t insertion = entries;
  if (entries == kNone) {
    insertBytes(textLength(), "\r\n[", 3);
    insertBytes(textLength(), section, sectionLength);
    insertBytes(textLength(), "]\r\n", 3);
    insertion = textLength();
  }
  if (oldLine != kNone) removeBytes(oldLine, oldBytes);
  if (endLine) {
    insertBytes(insertion, "\r\n", 2);
    insertion += 2;
  }
  insertBytes(insertion, key, keyLength);
  insertion += keyLength;
  insertBytes(insertion, "=", 1);
  insertBytes(insertion + 1, value, valueLength);
  insertBytes(insertion + 1 + valueLength, "\r\n", 2);
  return IniResult::ok;
}

IniResult iniSetInt(const char* section, const char* key, std::uint16_t value) {
  char text[8];
  ui::numToDec(text, value);
  return iniSetString(section, key, text);
}

void iniDeleteKey(const char* section, const char* key) {
  if (!iniIsOpen()) return;
  const std::size_t entries = findSection(section);
  const std::size_t line = entries == kNone ? kNone : findKey(entries, key);
  if (line != kNone) removeBytes(line, lineAfter(line) - line);
}

}  // namespace mirvo::config
