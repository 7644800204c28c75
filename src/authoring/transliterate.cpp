#include "authoring/transliterate.h"

#include <algorithm>
#include <array>

namespace mirvo::authoring {
namespace {

struct Form {
  char32_t from;
  std::u32string_view to;
};

// Every target is ASCII or a code page 437 glyph, and no source has a form of
// its own (a test checks both).
constexpr std::array kForms{
    Form{U'\u00AD', U""},        // soft hyphen
    Form{U'\u02BC', U"'"},       // modifier letter apostrophe
    Form{U'\u02C6', U"^"},       // modifier circumflex
    Form{U'\u02DC', U"~"},       // small tilde
    Form{U'\u2002', U" "},       // en space
    Form{U'\u2003', U" "},       // em space
    Form{U'\u2004', U" "},       // three-per-em space
    Form{U'\u2005', U" "},       // four-per-em space
    Form{U'\u2006', U" "},       // six-per-em space
    Form{U'\u2007', U"\u00A0"},  // figure space: no-break
    Form{U'\u2008', U" "},       // punctuation space
    Form{U'\u2009', U" "},       // thin space
    Form{U'\u200A', U" "},       // hair space
    Form{U'\u200B', U""},        // zero-width space
    Form{U'\u200C', U""},        // zero-width non-joiner
    Form{U'\u200D', U""},        // zero-width joiner
    Form{U'\u2010', U"-"},       // hyphen
    Form{U'\u2011', U"-"},       // non-breaking hyphen
    Form{U'\u2012', U"-"},       // figure dash
    Form{U'\u2013', U"-"},       // en dash
    Form{U'\u2014', U"-"},       // em dash
    Form{U'\u2015', U"-"},       // horizontal bar
    Form{U'\u2018', U"'"},       // left single quotation mark
    Form{U'\u2019', U"'"},       // right single quotation mark
    Form{U'\u201A', U"'"},       // single low-9 quotation mark
    Form{U'\u201B', U"'"},       // single high-reversed-9 quotation mark
    Form{U'\u201C', U"\""},      // left double quotation mark
    Form{U'\u201D', U"\""},      // right double quotation mark
    Form{U'\u201E', U"\""},      // double low-9 quotation mark
    Form{U'\u201F', U"\""},      // double high-reversed-9 quotation mark
    Form{U'\u2023', U"\u2022"},  // triangular bullet
    Form{U'\u2026', U"..."},     // horizontal ellipsis
    Form{U'\u202F', U"\u00A0"},  // narrow no-break space
    Form{U'\u2032', U"'"},       // prime
    Form{U'\u2033', U"\""},      // double prime
    Form{U'\u2039', U"<"},       // single left-pointing angle quotation mark
    Form{U'\u203A', U">"},       // single right-pointing angle quotation mark
    Form{U'\u2043', U"-"},       // hyphen bullet
    Form{U'\u2044', U"/"},       // fraction slash
    Form{U'\u2060', U""},        // word joiner
    Form{U'\u20AC', U"EUR"},     // euro sign
    Form{U'\u2122', U"TM"},      // trade mark sign
    Form{U'\u2212', U"-"},       // minus sign
    Form{U'\u2217', U"*"},       // asterisk operator
    Form{U'\u25AA', U"\u25A0"},  // small black square
    Form{U'\u25CF', U"\u2022"},  // black circle
    Form{U'\u25E6', U"\u25CB"},  // white bullet
    Form{U'\u2713', U"\u221A"},  // check mark
    Form{U'\u2714', U"\u221A"},  // heavy check mark
    Form{U'\uFEFF', U""},        // zero-width no-break space (a byte-order mark)
    Form{U'\u00A9', U"(c)"},     // copyright sign
    Form{U'\u00AE', U"(R)"},     // registered sign
    Form{U'\u00D7', U"x"},       // multiplication sign
};

}  // namespace

std::optional<std::u32string_view> transliteration(char32_t c) {
  static const auto sorted = [] {
    auto forms = kForms;
    std::sort(forms.begin(), forms.end(),
              [](const Form& a, const Form& b) { return a.from < b.from; });
    return forms;
  }();
  auto it = std::lower_bound(sorted.begin(), sorted.end(), c,
                             [](const Form& f, char32_t x) { return f.from < x; });
  if (it == sorted.end() || it->from != c) return std::nullopt;
  return it->to;
}

}  // namespace mirvo::authoring
