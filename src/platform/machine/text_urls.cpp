/*
 * Finds addresses in one pass over the row, from left to right. At each column findTextUrls tries
 * the schemes, runs on over the characters an address may hold, trims the tail and records the
 * column and length. The scan goes on from the untrimmed end, so the results are in order and do
 * not overlap.
 */
#include "platform/machine/text_urls.h"

#include <array>
#include <cstring>

namespace mirvo::platform {

namespace {

bool letterOrDigit(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// RFC 3986's unreserved and reserved characters, and "%" of an escape.
bool urlCharacter(unsigned char c) {
  // strchr also finds a string's closing zero, so without the test for 0 a zero byte would count
  // as an address character.
  return letterOrDigit(c) || (c != 0 && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr);
}

char lower(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// `at` must not be past the row's end, or the subtraction would wrap. The scheme must be in lower
// case, since only the row's characters are lowered.
bool startsWith(std::string_view row, std::size_t at, std::string_view scheme) {
  if (row.size() - at < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (lower(static_cast<unsigned char>(row[at + i])) != scheme[i]) return false;
  }
  return true;
}

constexpr std::array<std::string_view, 3> kSchemes = {"https://", "http://", "mailto:"};

}  // namespace

std::vector<TextUrl> findTextUrls(std::string_view row) {
  std::vector<TextUrl> urls;
  std::size_t at = 0;
  while (at < row.size()) {
    std::size_t scheme = 0;
    if (at == 0 || !letterOrDigit(static_cast<unsigned char>(row[at - 1]))) {
      for (std::string_view name : kSchemes) {
        if (startsWith(row, at, name)) {
          scheme = name.size();
          break;
        }
      }
    }
    if (scheme == 0) {
      ++at;
      continue;
    }
    std::size_t end = at + scheme;
    while (end < row.size() && urlCharacter(static_cast<unsigned char>(row[end]))) ++end;
    const std::size_t stop = end;  // the first character that is not the address's
    // Punctuation after an address ends the sentence, not the address; a
    // closing bracket belongs to it only when it opened one.
    while (end > at + scheme) {
      const char last = row[end - 1];
      if (last == ')' || last == ']') {
        const char open = last == ')' ? '(' : '[';
        int balance = 0;
        for (std::size_t i = at; i < end; ++i) {
          if (row[i] == open) ++balance;
          if (row[i] == last) --balance;
        }
        if (balance >= 0) break;
      } else if (std::strchr(".,;:!?'*", last) == nullptr) {
        break;
      }
      --end;
    }
    // This looks at `stop`, not `end`, so a full stop trimmed just before a box character does not
    // hide the box.
    const bool cutShort = stop < row.size() && static_cast<unsigned char>(row[stop]) >= 0x80;
    if (end > at + scheme && !cutShort) {
      urls.push_back(TextUrl{static_cast<int>(at), static_cast<int>(end - at)});
    }
    at = stop;
  }
  return urls;
}

}  // namespace mirvo::platform
