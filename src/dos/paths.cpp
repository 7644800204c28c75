// Path functions over host paths: "/" (and "\", the separator DOS uses)
// end a directory; ":" is no drive on this platform, and separates list
// elements as ";" does. Names are taken whole: a host file name may be
// longer than DOS's 8.3, so only the caller's buffer limits a result.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "dos/dos.h"

namespace mirvo::dos {

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}
bool isListSeparator(char c) {
  return c == ';' || c == ':';
}

void copyCut(std::string_view text, char* out, std::size_t size) {
  if (size == 0) return;
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// The index just past the last separator (0 when there is none).
std::size_t fileNameStart(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (isSeparator(path[i - 1])) return i;
  }
  return 0;
}

char foldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal ignoring case and a trailing separator on either side.
bool sameDirectory(std::string_view a, std::string_view b) {
  if (!a.empty() && isSeparator(a.back())) a.remove_suffix(1);
  if (!b.empty() && isSeparator(b.back())) b.remove_suffix(1);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const bool bothSeparators = isSeparator(a[i]) && isSeparator(b[i]);
    if (!bothSeparators && foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

}  // namespace

void pathDirectory(const char* path, char* out, std::size_t size) {
  const std::string_view text = path;
  copyCut(text.substr(0, fileNameStart(text)), out, size);
}

void pathFileName(const char* path, char* out, std::size_t size) {
  const std::string_view text = path;
  copyCut(text.substr(fileNameStart(text)), out, size);
}

void pathBaseName(const char* path, char* out, std::size_t size) {
  std::string_view name = path;
  name.remove_prefix(fileNameStart(name));
  // The extension follows the last "."; a leading "." (a hidden file's
  // name) starts no extension.
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  copyCut(name, out, size);
}

int pathNextElement(const char* list, char* out, std::size_t size) {
  const std::string_view text = list;
  std::size_t length = 0;
  while (length < text.size() && !isListSeparator(text[length])) ++length;
  copyCut(text.substr(0, length), out, size);
  const std::size_t consumed = length < text.size() ? length + 1 : length;
  return static_cast<int>(consumed);
}

void pathAddDirectory(char* list, std::size_t maximum, const char* directory) {
  char current[256];
  std::string_view add = directory;
  if (add.empty()) {
    if (!dosCurrentDirectory(0, current, sizeof current)) return;
    add = current;
  }
  const bool needsSeparatorAtEnd = !isSeparator(add.back());
  // Skip a directory that is already there.
  const char* rest = list;
  char element[1024];
  while (*rest != '\0') {
    const int consumed = pathNextElement(rest, element, sizeof element);
    if (sameDirectory(element, add)) return;
    rest += consumed;
  }
  const std::size_t length = std::strlen(list);
  const bool needsListSeparator = length > 0 && !isListSeparator(list[length - 1]);
  const std::size_t grown =
      length + (needsListSeparator ? 1 : 0) + add.size() + (needsSeparatorAtEnd ? 1 : 0);
  if (grown >= maximum) return;
  char* end = list + length;
  if (needsListSeparator) *end++ = ';';
  std::memcpy(end, add.data(), add.size());
  end += add.size();
  if (needsSeparatorAtEnd) *end++ = '/';
  *end = '\0';
}

}  // namespace mirvo::dos
