// The resident viewer's two hot keys: their key words (low byte the set-1
// scan code, high byte the BIOS shift mask: 04h Ctrl, 08h Alt), their
// descriptions ("<Alt>+<H>"), and the /K notation that sets them.
#pragma once

#include <cstdint>

namespace mirvo::startup {

inline constexpr std::uint16_t kHotKeyCtrl = 0x0400;
inline constexpr std::uint16_t kHotKeyAlt = 0x0800;
inline constexpr std::uint16_t kDefaultPopUpKey = 0x0823;   // Alt+H
inline constexpr std::uint16_t kDefaultLookupKey = 0x0826;  // Alt+L
inline constexpr int kHotKeyDescriptionSize = 16;

struct HotKeys {
  std::uint16_t popUp = kDefaultPopUpKey;
  std::uint16_t lookup = kDefaultLookupKey;
  char popUpText[kHotKeyDescriptionSize] = "<Alt>+<H>";
  char lookupText[kHotKeyDescriptionSize] = "<Alt>+<L>";
};

// Parses "key1[,key2]" (the text after /K=) into the keys and their
// descriptions. Returns 0, or 1 when the text is invalid; on failure the keys
// may be partly changed, as the caller then stops with the usage text.
int parseHotKeys(const char* text, HotKeys& keys);

// Rebuilds a description from a key word: "(not used)" for 0.
void describeHotKey(std::uint16_t key, char* text);

}  // namespace mirvo::startup
