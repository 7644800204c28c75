/*
 * Stores a function that supplies the private directory as a named device on the PC, and asks it
 * anew on every query.
 */
#include "platform/machine/private_directory.h"

#include <memory>
#include <utility>

namespace mirvo::platform {

namespace {

constexpr char kDeviceName[] = "private directory";

struct PrivateDirectory final : PcDevice {
  std::function<std::string()> provide;
};

}  // namespace

void pcAttachPrivateDirectory(Pc& pc, std::function<std::string()> provide) {
  auto device = std::make_unique<PrivateDirectory>();
  device->provide = std::move(provide);
  pc.attach(kDeviceName, std::move(device));
}

std::string pcPrivateDirectory(const Pc& pc) {
  const auto* device = static_cast<const PrivateDirectory*>(pc.find(kDeviceName));
  // An empty string results both when no device is attached and when its function is empty.
  return device != nullptr && device->provide ? device->provide() : std::string();
}

}  // namespace mirvo::platform
