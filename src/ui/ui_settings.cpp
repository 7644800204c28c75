// The toolkit's bindings to the viewer's settings, layout and hooks.
#include "ui/ui_settings.h"

#include <cstdlib>

#include "ui/ui_heap.h"

namespace mirvo::ui {
namespace {

struct SettingsState {
  const std::uint16_t* optionFlags = nullptr;
  const ColorScheme* scheme = nullptr;
  Rect menuBar{0, 0, 79, 0};
  Rect buttonBar{0, 24, 79, 24};
  UiHook shortNameHook = nullptr;
  UiHook menuRefreshHook = nullptr;
  SettingLookup settingLookup = nullptr;
  UiHeap heap;
};

SettingsState settingsState;

void* hostAllocate(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }
void hostRelease(void* block) { std::free(block); }
void* hostResize(void* block, std::size_t bytes) {
  return std::realloc(block, bytes == 0 ? 1 : bytes);
}
constexpr UiHeap kHostHeap{hostAllocate, hostRelease, hostResize};

}  // namespace

void uiBindOptions(const std::uint16_t* optionFlags) { settingsState.optionFlags = optionFlags; }
void uiBindScheme(const ColorScheme* scheme) { settingsState.scheme = scheme; }
std::uint16_t uiOptions() {
  return settingsState.optionFlags != nullptr ? *settingsState.optionFlags : 0;
}
bool uiOption(std::uint16_t bit) { return (uiOptions() & bit) != 0; }
std::uint8_t uiColor(int entry) {
  if (settingsState.scheme == nullptr || entry < 0 || entry >= kSchemeSize) return 0x07;
  return (*settingsState.scheme)[static_cast<std::size_t>(entry)];
}

void uiSetBars(const Rect& menuBar, const Rect& buttonBar) {
  settingsState.menuBar = menuBar;
  settingsState.buttonBar = buttonBar;
}
Rect uiMenuBar() { return settingsState.menuBar; }
Rect uiButtonBar() { return settingsState.buttonBar; }

void uiSetShortNameHook(UiHook hook) { settingsState.shortNameHook = hook; }
void uiSetMenuRefreshHook(UiHook hook) { settingsState.menuRefreshHook = hook; }
void uiRunShortNameHook() {
  if (settingsState.shortNameHook != nullptr) settingsState.shortNameHook();
}
void uiRunMenuRefreshHook() {
  if (settingsState.menuRefreshHook != nullptr) settingsState.menuRefreshHook();
}

void uiSetSettingLookup(SettingLookup lookup) { settingsState.settingLookup = lookup; }
int uiDatabaseSetting(char* value, const char* name, std::uint16_t size) {
  if (size > 0) value[0] = '\0';
  if (settingsState.settingLookup == nullptr) return 6;
  return settingsState.settingLookup(value, name, size);
}

void uiSetHeap(const UiHeap& heap) { settingsState.heap = heap; }
const UiHeap& uiHeap() {
  return settingsState.heap.allocate != nullptr ? settingsState.heap : kHostHeap;
}
void* uiAlloc(std::size_t bytes) { return uiHeap().allocate(bytes); }
void uiFree(void* block) {
  if (block != nullptr) uiHeap().release(block);
}
void* uiResize(void* block, std::size_t bytes) { return uiHeap().resize(block, bytes); }

}  // namespace mirvo::ui
