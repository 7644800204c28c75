// Find first / find next over host directories.
//
// Find first lists the directory once, keeps the matching entries (sorted by
// name, so the order never depends on the host) in a small ring of
// searches, and writes the first into the DTA. The DTA's reserved bytes hold
// the search's serial number and the index of the next entry, so find next
// continues from whatever DTA it is given, as on DOS. A search that has
// dropped out of the ring answers "no more files".
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/emudos/emudos_internal.h"

namespace mirvo::platform {

namespace {

constexpr std::size_t kSearchRing = 32;
constexpr std::uint16_t kDtaSerialOffset = 0;  // dword
constexpr std::uint16_t kDtaIndexOffset = 4;   // word
constexpr std::uint8_t kAttributeReadOnly = 0x01;
constexpr std::uint8_t kAttributeHidden = 0x02;
constexpr std::uint8_t kAttributeSystem = 0x04;
constexpr std::uint8_t kAttributeDirectory = 0x10;
constexpr std::uint8_t kAttributeArchive = 0x20;

char foldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool globMatches(std::string_view pattern, std::string_view name) {
  // Iterative matching with one backtrack point for the last "*".
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || foldCase(pattern[p]) == foldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void packTime(std::time_t when, std::uint16_t& time, std::uint16_t& date) {
  std::tm local{};
  localtime_r(&when, &local);
  int year = local.tm_year + 1900;
  if (year < 1980) {
    time = 0;
    date = (1 << 5) | 1;  // 1 January 1980, the earliest DOS date
    return;
  }
  year = std::min(year, 2107);
  time =
      static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  date =
      static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

void writeEntry(Pc& pc, RealAddress dta, const DosSearch& search, std::uint16_t next) {
  PcMemory& memory = pc.memory();
  const DosSearch::Entry& entry = search.entries[next - 1];
  const auto at = [&](std::uint16_t offset) { return dta.linear().plus(offset); };
  memory.write32(at(kDtaSerialOffset), search.serial);
  memory.write16(at(kDtaIndexOffset), next);
  memory.write8(at(kDtaAttributeOffset), entry.attribute);
  memory.write16(at(kDtaTimeOffset), entry.time);
  memory.write16(at(kDtaDateOffset), entry.date);
  memory.write32(at(kDtaSizeOffset), entry.size);
  memory.fill(at(kDtaNameOffset), kDtaNameSize, 0);
  memory.copyIn(
      at(kDtaNameOffset),
      std::span(reinterpret_cast<const std::uint8_t*>(entry.name.data()), entry.name.size()));
}

}  // namespace

bool emudosNameMatches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  // "NAME." asks for names without an extension.
  if (pattern.size() > 1 && pattern.back() == '.' && pattern != "..") {
    return name.find('.') == std::string_view::npos &&
           globMatches(pattern.substr(0, pattern.size() - 1), name);
  }
  return globMatches(pattern, name);
}

DosError emudosFindFirstFile(Pc& pc, std::string_view pattern, std::uint16_t attribute,
                             RealAddress dta) {
  if (pattern.empty()) return DosError::pathNotFound;
  std::string given(pattern);
  std::replace(given.begin(), given.end(), '\\', '/');
  const auto slash = given.rfind('/');
  const std::string namePattern = slash == std::string::npos ? given : given.substr(slash + 1);
  std::string directory = slash == std::string::npos ? std::string(".")
                          : slash == 0               ? std::string("/")
                                                     : given.substr(0, slash);
  const std::string hostDirectory = emudosResolvePath(pc, directory);
  if (namePattern.empty()) return DosError::noMoreFiles;

  DIR* listing = ::opendir(hostDirectory.c_str());
  if (listing == nullptr) return DosError::pathNotFound;
  DosKernel& dos = emudosKernel(pc);
  DosSearch search;
  // Attribute 0 finds normal files; hidden, system and directory bits add
  // those kinds.
  const std::uint8_t extra = static_cast<std::uint8_t>(attribute) &
                             (kAttributeHidden | kAttributeSystem | kAttributeDirectory);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || name.size() >= kDtaNameSize) continue;
    if (!emudosNameMatches(namePattern, name)) continue;
    const std::string full = hostDirectory + (hostDirectory == "/" ? "" : "/") + std::string(name);
    struct stat info;
    if (::stat(full.c_str(), &info) != 0) continue;
    std::uint8_t kind = 0;
    if (S_ISDIR(info.st_mode)) {
      kind = kAttributeDirectory;
    } else if (S_ISREG(info.st_mode)) {
      kind = kAttributeArchive;
      if (::access(full.c_str(), W_OK) != 0) kind |= kAttributeReadOnly;
    } else {
      continue;  // sockets, pipes and devices are no DOS files
    }
    if (name.starts_with('.')) kind |= kAttributeHidden;
    if ((kind & (kAttributeHidden | kAttributeSystem | kAttributeDirectory) & ~extra) != 0) {
      continue;
    }
    DosSearch::Entry found;
    found.name = std::string(name);
    found.attribute = kind;
    found.size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<std::uint32_t>(info.st_size);
    packTime(info.st_mtime, found.time, found.date);
    search.entries.push_back(std::move(found));
  }
  ::closedir(listing);
  if (search.entries.empty()) return DosError::noMoreFiles;
  std::sort(search.entries.begin(), search.entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  search.serial = dos.nextSearch++;
  if (dos.searches.size() < kSearchRing) dos.searches.resize(kSearchRing);
  DosSearch& slot = dos.searches[search.serial % kSearchRing];
  slot = std::move(search);
  writeEntry(pc, dta, slot, 1);
  return DosError::none;
}

DosError emudosFindNextFile(Pc& pc, RealAddress dta) {
  DosKernel& dos = emudosKernel(pc);
  const std::uint32_t serial = pc.memory().read32(dta.linear().plus(kDtaSerialOffset));
  const std::uint16_t index = pc.memory().read16(dta.linear().plus(kDtaIndexOffset));
  if (serial == 0 || dos.searches.empty()) return DosError::noMoreFiles;
  const DosSearch& search = dos.searches[serial % kSearchRing];
  if (search.serial != serial || index == 0 || index >= search.entries.size()) {
    return DosError::noMoreFiles;
  }
  writeEntry(pc, dta, search, static_cast<std::uint16_t>(index + 1));
  return DosError::none;
}

}  // namespace mirvo::platform
