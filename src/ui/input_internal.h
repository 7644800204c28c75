// The input layer's state: one record.
#pragma once

#include "ui/input.h"

namespace mirvo::ui {

extern MouseState mouseState;

}  // namespace mirvo::ui
