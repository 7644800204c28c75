// The search pattern: plain text through the text search's own scan, a
// regular expression through regcomp and regexec in the C locale.
#include "navigation/search_pattern.h"

#include <locale.h>
#include <regex.h>

#include <cstring>

#include "navigation/text_search.h"
#include "ui/strings.h"

namespace mirvo::navigation {

namespace {

constexpr std::size_t kTextSize = kFindTextLength + 2;

struct PatternState {
  char text[kTextSize] = {};  // what was prepared last
  bool prepared = false;
  bool expression = false;
  bool compiled = false;  // `regex` holds a compiled expression
  regex_t regex{};
};

PatternState state;

// The C locale for the duration of a regcomp or regexec: the bytes are code
// page 437, which a UTF-8 locale would take for broken characters.
class CLocale {
 public:
  CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    previous_ = c != static_cast<locale_t>(nullptr) ? uselocale(c) : static_cast<locale_t>(nullptr);
  }
  ~CLocale() {
    if (previous_ != static_cast<locale_t>(nullptr)) uselocale(previous_);
  }
  CLocale(const CLocale&) = delete;
  CLocale& operator=(const CLocale&) = delete;

 private:
  locale_t previous_;
};

void release() {
  if (state.compiled) regfree(&state.regex);
  state.compiled = false;
}

bool expressionFind(const char* line, int from, TextHit* hit) {
  const int length = static_cast<int>(std::strlen(line));
  CLocale c;
  for (int at = from; at <= length; ++at) {
    regmatch_t m{};
    if (regexec(&state.regex, line + at, 1, &m, at > 0 ? REG_NOTBOL : 0) != 0) return false;
    if (m.rm_eo > m.rm_so) {
      *hit = TextHit{at + static_cast<int>(m.rm_so), static_cast<int>(m.rm_eo - m.rm_so)};
      return true;
    }
    // Only an empty string matched here: try from the byte after it.
    at += static_cast<int>(m.rm_so);
  }
  return false;
}

}  // namespace

bool isExpression(const char* text) {
  return text != nullptr && text[0] == kPatternMark;
}

bool patternPrepare(const char* text, char* error) {
  error[0] = '\0';
  if (state.prepared && std::strcmp(state.text, text) == 0) {
    if (!state.expression || state.compiled) return true;
  }
  release();
  ui::strCopyMax(state.text, text, static_cast<int>(kTextSize) - 1);
  state.prepared = true;
  state.expression = isExpression(text);
  if (!state.expression) return true;
  CLocale c;
  const int result = regcomp(&state.regex, text + 1, REG_EXTENDED | REG_ICASE);
  if (result != 0) {
    regerror(result, &state.regex, error, kPatternErrorSize);
    regfree(&state.regex);
    return false;
  }
  state.compiled = true;
  return true;
}

bool patternFind(const char* line, int from, TextHit* hit) {
  if (!state.prepared) return false;
  if (state.expression) return state.compiled && expressionFind(line, from, hit);
  const int length = static_cast<int>(std::strlen(line));
  if (from > length) return false;
  const int column = findInLine(line + from, state.text);
  if (column < 0) return false;
  *hit = TextHit{from + column, static_cast<int>(std::strlen(state.text))};
  return true;
}

std::ptrdiff_t patternFindInLines(const char* lines, std::size_t bytes, int* length) {
  if (!state.prepared) return -1;
  if (!state.expression) {
    *length = static_cast<int>(std::strlen(state.text));
    return findInLines(lines, bytes, state.text);
  }
  for (std::size_t at = 0; at < bytes;) {
    const char* line = lines + at;
    const std::size_t size = strnlen(line, bytes - at);
    if (at + size == bytes) return -1;  // a line without its NUL is not scanned
    TextHit hit;
    if (patternFind(line, 0, &hit)) {
      *length = hit.length;
      return static_cast<std::ptrdiff_t>(at) + hit.column;
    }
    at += size + 1;
  }
  return -1;
}

void patternReset() {
  release();
  state = PatternState{};
}

}  // namespace mirvo::navigation
