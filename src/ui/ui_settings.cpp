// The toolkit's bindings to the viewer's settings, layout and hooks.
#include "ui/ui_settings.h"

#include "ui/button_bar.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/windows.h"

#include "kernel/kdb.h"
#include "kernel/near_heap.h"
#include "ui/ui_heap.h"
#include "ui/ui_settings_internal.h"

namespace mirvo::ui {

// The single record behind every binding, bar and hook below; a later call replaces the earlier
// value.
SettingsState settingsState;

// Only the pointer is stored, so the bound word must outlive the binding or be unbound with null
// first. The same holds for the scheme.
void uiBindOptions(const std::uint16_t* optionFlags) {
  settingsState.optionFlags = optionFlags;
}
void uiBindScheme(const ColorScheme* scheme) {
  settingsState.scheme = scheme;
}
std::uint16_t uiOptions() {
  return settingsState.optionFlags != nullptr ? *settingsState.optionFlags : 0;
}
bool uiOption(std::uint16_t bit) {
  return (uiOptions() & bit) != 0;
}
std::uint8_t uiColor(int entry) {
  // The range test comes before the cast, which would turn a negative entry into a huge index. 07h
  // is light grey on black.
  if (settingsState.scheme == nullptr || entry < 0 || entry >= kSchemeSize) return 0x07;
  return (*settingsState.scheme)[static_cast<std::size_t>(entry)];
}

void uiSetBars(const Rect& menuBar, const Rect& buttonBar) {
  settingsState.menuBar = menuBar;
  settingsState.buttonBar = buttonBar;
}
Rect uiMenuBar() {
  return settingsState.menuBar;
}
Rect uiButtonBar() {
  return settingsState.buttonBar;
}

void uiSetShortNameHook(UiHook hook) {
  settingsState.shortNameHook = hook;
}
void uiSetMenuRefreshHook(UiHook hook) {
  settingsState.menuRefreshHook = hook;
}
void uiRunShortNameHook() {
  if (settingsState.shortNameHook != nullptr) settingsState.shortNameHook();
}
void uiRunMenuRefreshHook() {
  if (settingsState.menuRefreshHook != nullptr) settingsState.menuRefreshHook();
}

void uiSetSettingLookup(SettingLookup lookup) {
  settingsState.settingLookup = lookup;
}

int uiDatabaseSetting(char* value, const char* name, std::uint16_t size) {
  // Clearing the value first gives a lookup that writes nothing an empty result; with size 0 not
  // even the NUL may be stored.
  if (size > 0) value[0] = '\0';
  if (settingsState.settingLookup != nullptr) return settingsState.settingLookup(value, name, size);
  return static_cast<int>(kernel::kdbGetDatabaseSetting(value, name, size));
}

void* uiAlloc(std::size_t bytes) {
  return kernel::nearHeapAllocate(kernel::nearHeap(), bytes);
}
void uiFree(void* block) {
  // Null is filtered out here, so callers can release a block whose allocation failed without
  // testing it.
  if (block != nullptr) kernel::nearHeapFree(kernel::nearHeap(), block);
}
void* uiResize(void* block, std::size_t bytes) {
  return kernel::nearHeapResize(kernel::nearHeap(), block, bytes);
}

// Clearing the bindings through their own setters brings back the unbound defaults: option word 0,
// colour 07h, hooks that do nothing and the kernel's setting lookup. A session must bind its
// options and scheme again afterwards.
void uiReset() {
  vidReset();
  mouForget();
  winForget();
  menuResetTable();
  buttonUseBuiltInBar();
  uiBindOptions(nullptr);
  uiBindScheme(nullptr);
  uiSetShortNameHook(nullptr);
  uiSetMenuRefreshHook(nullptr);
  uiSetSettingLookup(nullptr);
}

}  // namespace mirvo::ui
