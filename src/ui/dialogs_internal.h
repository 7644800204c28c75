// The dialog engine's state: one record.
#pragma once

#include "ui/dialogs.h"
#include "ui/windows.h"

namespace mirvo::ui {

struct DialogState {
  HotArea* dlgTemplate = nullptr;
  const char* const* dlgTexts = nullptr;
  Rect dlgRect;
  SaveBlock* dlgSave = nullptr;  // null while no dialog is shown
  HotArea screenArea[2];         // header and one entry: the whole screen
  // The message box's template and labels.
  HotArea messageTemplate[3];
  const char* messageTexts[3] = {nullptr, nullptr, nullptr};
};

extern DialogState dialogState;

}  // namespace mirvo::ui
