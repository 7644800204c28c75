// Addresses in a row of text: what reads as a URL (http://, https://,
// mailto:) in code page 437 characters. Pure, so that every place that
// shows text (the terminal face, the web export) finds the same ones.
//
// An address is taken only when the character after it is plain ASCII or
// the row's end: where a box, a menu or a window's border stands right
// after it, the address may be cut short, and a link to the part that
// shows would lead elsewhere.
#pragma once

#include <string_view>
#include <vector>

namespace mirvo::platform {

struct TextUrl {
  int begin = 0;   // the first character's column
  int length = 0;  // the address's characters
};

// The addresses in one row, left to right. An address starts with its
// scheme (in either case) where no letter or digit stands before it, goes
// on over the characters an address may hold (RFC 3986), and loses the
// punctuation that ends a sentence after it (a closing bracket stays when
// the address opened one). An address holds only printable ASCII.
std::vector<TextUrl> findTextUrls(std::string_view row);

}  // namespace mirvo::platform
