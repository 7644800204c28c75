// The file list: the search along the search path (and the PATH while
// nothing is found), the database and text-file probes, and the entries.
//
// Invariants:
//  1. entries [0, count) are live near-heap blocks in the order found; they
//     are never reordered or removed except all at once by clearFileList,
//     so an index stays valid.
//  2. No two entries have names equal with A-Z folded; the first one found
//     keeps the name.
//  3. count <= kFileListCapacity; later files are left out.
#include <cstddef>
#include <cstring>

#include "context/session_context.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "navigation/navigation_internal.h"
#include "ui/dialogs.h"
#include "ui/host_text.h"
#include "ui/strings.h"

namespace mirvo::navigation {

namespace {

// Builds the list lazily and at most once: the first call that needs a full list walks the
// extensions, then the directories for each, and probes each file that matches. Files that pass a
// probe go in through addFileEntry, which also takes the current database from currentDatabaseId,
// before or after the search. All of it works on this one object, so the extension list and search
// path must be set before the first build. The accessors then answer by index until clearFileList
// empties the list and permits a new search.
FileListState state;

constexpr const char* kSearching = "Searching for files...";
constexpr int kPathSize = 256;

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

// A text file: 1 to 40000 bytes with a line end in its first 255. Lines may
// end in LF alone on this platform, so a lone LF counts as well as CR LF.
bool probeTextFile(const char* path, std::uint16_t* memory) {
  const int handle = dos::dosOpen(path, dos::kOpenRead);
  if (handle < 0) return false;
  const std::uint32_t length = dos::dosFileLength(handle);
  bool text = false;
  if (length >= 1 && length <= kTextFileLargest && dos::dosSeekStart(handle, 0) == 0) {
    char head[kTextProbeBytes];
    std::uint16_t got = 0;
    const auto want =
        static_cast<std::uint16_t>(length < kTextProbeBytes ? length : kTextProbeBytes);
    if (dos::dosRead(handle, head, want, &got) == 0) {
      // Looks only at the `got` bytes, since the rest of `head` is uninitialized after a short
      // read.
      text = std::memchr(head, '\n', got) != nullptr;
    }
  }
  dos::dosClose(handle);
  // The need is the length plus a sixteenth: 1600 bytes give 100 + 1600 = 1700. The largest file,
  // 40000 bytes, gives 42500, which still fits 16 bits. `memory` is left untouched when the file
  // is refused.
  if (text) *memory = static_cast<std::uint16_t>(length / 16 + length);
  return text;
}

namespace {

// The database probe goes first, so a file that passes it is never listed as text. The index from
// addFileEntry is ignored: a duplicate name or a full list just leaves the file out.
void probeAndAdd(const char* path) {
  char title[kProbeTitleSize];
  std::uint16_t memory = 0;
  if (kernel::kdbProbe(path, &memory, title) == kernel::KdbResult::ok) {
    (void)addFileEntry(title, path, memory, kKindDatabase);
    return;
  }
  if (!probeTextFile(path, &memory)) return;
  char hostName[kPathSize];
  dos::pathFileName(path, hostName, sizeof hostName);
  // The name is shown, so it takes its code page 437 form; the path opens it.
  char fileName[kPathSize];
  ui::hostNameForDisplay(hostName, fileName, sizeof fileName);
  char name[kPathSize + 8];
  ui::strFormat(name, "%1 (text)", fileName, nullptr, nullptr, sizeof name);
  ui::strEllipsis(name, kTextNameSize - 1);
  (void)addFileEntry(name, path, memory, kKindText);
}

// One directory for one extension. `dta` is the private transfer area.
void searchDirectory(const char* directory, const char* extension, platform::RealAddress dta) {
  if (state.count >= kFileListCapacity) return;
  while (*directory != '\0' && static_cast<unsigned char>(*directory) <= ' ') ++directory;
  char pattern[kPathSize + 8];
  ui::strFormat(pattern, "%1*.%2", directory, extension, nullptr, sizeof pattern);
  // A pattern cut short by the buffer would search for something else, so the directory is skipped
  // unless the length is exact: "/kb/" and "KDB" must give 4 + 2 + 3 = 9 characters.
  if (ui::strLength(pattern) != ui::strLength(directory) + 2 + ui::strLength(extension)) return;
  const platform::RealAddress saved = dos::dosGetDta();
  dos::dosSetDta(dta);
  const auto* found = static_cast<const char*>(dos::dosPointer(dta, dos::kDtaSize));
  for (int more = dos::dosFindFirst(pattern); more == 0 && found != nullptr;
       more = dos::dosFindNext()) {
    if (state.count >= kFileListCapacity) break;
    char path[kPathSize];
    ui::strFormat(path, "%1%2", directory, found + dos::kDtaNameOffset, nullptr, sizeof path);
    // The same length test drops a file whose full path was cut, as the path must open that very
    // file.
    if (ui::strLength(path) ==
        ui::strLength(directory) + ui::strLength(found + dos::kDtaNameOffset)) {
      // The probes use find-first and the DTA as well.
      dos::dosSetDta(saved);
      probeAndAdd(path);
      // Find-next continues from the state in the current transfer area, so the private one has to
      // be back before the loop steps on.
      dos::dosSetDta(dta);
    }
  }
  // Reached from the early break as well, so the caller's transfer area is restored on every way
  // out after the switch.
  dos::dosSetDta(saved);
}

void searchDirectoryList(const char* list, const char* extension, platform::RealAddress dta) {
  char directory[kPathSize];
  while (*list != '\0') {
    // The size given is one less than the buffer, which leaves a byte for the separator appended
    // below.
    const int consumed = dos::pathNextElement(list, directory, sizeof directory - 1);
    list += consumed;
    const std::size_t length = std::strlen(directory);
    if (length == 0) continue;
    if (!isSeparator(directory[length - 1])) {
      directory[length] = '/';
      directory[length + 1] = '\0';
    }
    searchDirectory(directory, extension, dta);
    if (consumed == 0) break;
  }
}

}  // namespace

FileListState& fileListState() {
  return state;
}

// Null counts as an empty list. A list already built does not change: the new extensions take
// effect only once `built` is reset, as clearFileList does.
void setExtensionList(const char* extensions) {
  ui::strCopyMax(state.extensionList, extensions != nullptr ? extensions : "",
                 kExtensionListSize - 1);
}

void setSearchPath(const char* path) {
  ui::strCopyMax(state.searchPath, path != nullptr ? path : "", kSearchPathSize - 1);
}

const char* searchPath() {
  return state.searchPath;
}

void buildFileList(bool showProgress) {
  if (state.built) return;
  // Set before the search and kept whatever it finds, so an empty result is not searched for again
  // on each call.
  state.built = true;
  if (showProgress) {
    ui::msgOpen(nullptr, static_cast<int>(std::strlen(kSearching)) + 4, 4, ui::kMsgNoButtons);
    ui::msgLine(kSearching, 2, 1);
  }
  const platform::RealAddress dta = dos::dosAllocate(dos::kDtaSize + dos::kBlockOffset);
  char pathVariable[kPathVariableSize];
  if (dos::dosGetEnv("PATH", pathVariable, sizeof pathVariable) == 0) pathVariable[0] = '\0';
  // A zero address means the transfer area was not allocated; the search is skipped, but the
  // progress box is still closed below.
  if (dta.segment != 0 || dta.offset != 0) {
    const char* items = state.extensionList;
    while (*items != '\0') {
      while (*items == ' ') ++items;
      char extension[kExtensionItemSize + 1];
      int length = 0;
      // For "KDB, TXT" this copies "KDB", then the comma and blank are passed over and the next
      // round starts at "TXT".
      while (length < kExtensionItemSize && items[length] != '\0' && items[length] != ' ' &&
             items[length] != ',') {
        extension[length] = items[length];
        ++length;
      }
      extension[length] = '\0';
      items += length;
      if (*items == ',') ++items;
      while (*items == ' ') ++items;
      if (length == 0) {
        if (*items == ',') ++items;  // ",," holds an empty item
        continue;
      }
      searchDirectoryList(state.searchPath, extension, dta);
      // Tested after each extension, so the PATH is left alone as soon as anything is listed,
      // including an entry added before the build by currentDatabaseId.
      if (state.count == 0) searchDirectoryList(pathVariable, extension, dta);
    }
    (void)dos::dosFree(dta);
  }
  if (showProgress) ui::msgClose();
}

// Pointers from fileEntryName and fileEntryPath dangle after this, and kept indexes, such as the
// databaseId of visited pages, lose their meaning. The extension list and search path stay.
void clearFileList() {
  for (int i = 0; i < state.count; ++i) {
    navFree(state.entries[i]);
    state.entries[i] = nullptr;
  }
  state.count = 0;
  state.built = false;
}

std::uint16_t largestNeed() {
  buildFileList(false);
  std::uint16_t largest = 0;
  for (int i = 0; i < state.count; ++i) {
    if (state.entries[i]->memoryNeeded > largest) largest = state.entries[i]->memoryNeeded;
  }
  return largest;
}

int fileEntryCount() {
  return state.count;
}

int findFileEntry(const char* title) {
  if (title == nullptr) return -1;
  // A lone entry that matches answers without a disk search; a later build only appends, so index
  // 0 remains right.
  if (state.count == 1 && ui::strCompareNoCase(state.entries[0]->name(), title) == 0) return 0;
  buildFileList(true);
  for (int i = 0; i < state.count; ++i) {
    if (ui::strCompareNoCase(state.entries[i]->name(), title) == 0) return i;
  }
  return -1;
}

// Returns the index of the new entry or of the one already holding the name, whose path, memory
// and kind are then left as they were. Returns -1 when the list is full or memory runs out.
int addFileEntry(const char* name, const char* path, std::uint16_t memory, std::uint16_t kind) {
  if (name == nullptr) name = "";
  if (path == nullptr) path = "";
  for (int i = 0; i < state.count; ++i) {
    if (ui::strCompareNoCase(state.entries[i]->name(), name) == 0) return i;
  }
  if (state.count >= kFileListCapacity) return -1;
  const std::size_t pathLength = std::strlen(path);
  const std::size_t nameLength = std::strlen(name);
  // One block holds the entry, the path and the name, with 2 bytes for their NULs, so a single
  // navFree releases it all. With the 9-character path "/kb/a.kdb" the name starts at offset 10.
  auto* entry =
      static_cast<FileEntry*>(navAllocate(sizeof(FileEntry) + pathLength + nameLength + 2));
  if (entry == nullptr) return -1;
  char* strings = entry->strings();
  std::memcpy(strings, path, pathLength + 1);
  std::memcpy(strings + pathLength + 1, name, nameLength + 1);
  entry->nameOffset = static_cast<std::uint16_t>(pathLength + 1);
  entry->memoryNeeded = memory;
  entry->kind = kind;
  state.entries[state.count] = entry;
  return state.count++;
}

const char* fileEntryName(int index) {
  return index >= 0 && index < state.count ? state.entries[index]->name() : nullptr;
}

const char* fileEntryPath(int index) {
  return index >= 0 && index < state.count ? state.entries[index]->path() : nullptr;
}

// Outside the list the kind is 0, which equals neither kKindDatabase nor kKindText, so a kind test
// also rejects a bad index.
std::uint16_t fileEntryKind(int index) {
  return index >= 0 && index < state.count ? state.entries[index]->kind : 0;
}

std::uint16_t fileEntryMemory(int index) {
  return index >= 0 && index < state.count ? state.entries[index]->memoryNeeded : 0;
}

int currentDatabaseId() {
  const kernel::DatabaseInfo& database = context::session().currentDatabase;
  if (database.title == nullptr) return -1;
  // switchToFileEntry stores kKindText in `version` when a text file becomes current; any other
  // version means a database.
  const std::uint16_t kind = database.version == kKindText ? kKindText : kKindDatabase;
  return addFileEntry(database.title, database.path, database.arenaSize, kind);
}

}  // namespace mirvo::navigation
