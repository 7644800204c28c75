// Addresses found in a row of code page 437 text.
#include "platform/machine/text_urls.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvo::platform {
namespace {

std::vector<std::string> urlsIn(std::string_view row) {
  std::vector<std::string> found;
  for (const TextUrl& url : findTextUrls(row)) {
    found.emplace_back(
        row.substr(static_cast<std::size_t>(url.begin), static_cast<std::size_t>(url.length)));
  }
  return found;
}

TEST(TextUrls, FindsTheAddressesInARow) {
  const struct {
    const char* row;
    std::vector<std::string> urls;
  } cases[] = {
      {"see https://example.com/a?b=1&c=2#top for more", {"https://example.com/a?b=1&c=2#top"}},
      {"two: http://a.org and mailto:me@b.org.", {"http://a.org", "mailto:me@b.org"}},
      {"HTTPS://LOUD.ORG/X", {"HTTPS://LOUD.ORG/X"}},
      // Markdown shows an outside link as its text and <address>.
      {"the guide <https://x.org/guide> here", {"https://x.org/guide"}},
      // The sentence's punctuation is not the address's; its own brackets are.
      {"(at https://x.org/wiki/C_(language)), or", {"https://x.org/wiki/C_(language)"}},
      {"(at https://x.org/page)", {"https://x.org/page"}},
      {"is it https://x.org/?!", {"https://x.org/"}},
      {"'https://x.org/it's'", {"https://x.org/it's"}},
      {"escapes https://x.org/a%20b stay", {"https://x.org/a%20b"}},
      // No address: a scheme inside a word, a scheme alone, other schemes.
      {"xhttps://x.org", {}},
      {"just https:// then", {}},
      {"ftp://x.org file:///etc news:x", {}},
      {"", {}},
      // A box or border right after it may have cut the address short.
      {"https://x.org/long\xB3", {}},
      {"https://x.org/ok \xB3 https://y.org/cut\xDB", {"https://x.org/ok"}},
      {"https://x.org/end", {"https://x.org/end"}},
      {"\x10https://x.org/\x11", {"https://x.org/"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(urlsIn(c.row), c.urls) << c.row;
  }
}

}  // namespace
}  // namespace mirvo::platform
