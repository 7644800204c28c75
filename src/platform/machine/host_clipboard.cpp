/*
 * Keeps the host's `put` function and the text gathered so far in one device attached to the PC,
 * which each call looks up again by name.
 */
#include "platform/machine/host_clipboard.h"

#include <memory>
#include <string>
#include <utility>

namespace mirvo::platform {

namespace {

constexpr char kDeviceName[] = "clipboard";

struct HostClipboard final : PcDevice {
  std::function<bool(std::string_view)> put;
  std::string gathered;
};

HostClipboard* clipboardOf(const Pc& pc) {
  // The cast is unchecked, so no other kind of device may be attached under this name.
  return static_cast<HostClipboard*>(pc.find(kDeviceName));
}

}  // namespace

void pcAttachClipboard(Pc& pc, std::function<bool(std::string_view text)> put) {
  auto device = std::make_unique<HostClipboard>();
  device->put = std::move(put);
  pc.attach(kDeviceName, std::move(device));
}

bool pcHasClipboard(const Pc& pc) {
  const HostClipboard* device = clipboardOf(pc);
  return device != nullptr && device->put;
}

void pcClipboardBegin(Pc& pc) {
  if (HostClipboard* device = clipboardOf(pc)) device->gathered.clear();
}

void pcClipboardAppend(Pc& pc, const char* bytes, std::size_t length) {
  if (HostClipboard* device = clipboardOf(pc)) device->gathered.append(bytes, length);
}

bool pcClipboardSend(Pc& pc) {
  HostClipboard* device = clipboardOf(pc);
  if (device == nullptr) return false;
  std::string text;
  // Emptying `gathered` before `put` runs means the text is forgotten even when the host refuses
  // it.
  text.swap(device->gathered);
  return device->put && device->put(text);
}

}  // namespace mirvo::platform
