// Placeholder until the key table lands.
#include "platform/pc_keys.h"

namespace mirvo::platform {

void pcKeyStroke(PcKey, KeyModifiers, std::vector<std::uint8_t>&) {}
std::optional<PcKey> pcKeyFromName(std::string_view) { return std::nullopt; }
std::optional<std::pair<PcKey, bool>> pcKeyForCharacter(char) { return std::nullopt; }

}  // namespace mirvo::platform
