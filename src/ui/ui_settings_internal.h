// The toolkit's bindings: one record.
#pragma once

#include <cstdint>

#include "ui/ui_settings.h"

namespace mirvo::ui {

struct SettingsState {
  const std::uint16_t* optionFlags = nullptr;  // null: every option off
  const ColorScheme* scheme = nullptr;         // null: light grey on black
  Rect menuBar{0, 0, 79, 0};
  Rect buttonBar{0, 24, 79, 24};
  UiHook shortNameHook = nullptr;
  UiHook menuRefreshHook = nullptr;
  SettingLookup settingLookup = nullptr;  // null: the kernel's
};

extern SettingsState settingsState;

}  // namespace mirvo::ui
