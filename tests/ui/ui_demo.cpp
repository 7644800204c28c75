// mirvo-ui-demo: the toolkit on the user's terminal, for the end-to-end
// test. It shows the page of the golden screens; Alt+F (or F) opens the
// File menu, M shows the message box with the OK button, Q ends.
#include <cstdint>
#include <vector>

#include "config/colors.h"
#include "demo_screens.h"
#include "kernel/near_heap.h"
#include "platform/host/terminal_run.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/ui_settings.h"

namespace {

using namespace mirvo;
using namespace mirvo::ui;

int demo() {
  static std::vector<std::uint8_t> heapArea(mirvo::kernel::kNearHeapSize);
  mirvo::kernel::nearHeapSetup(mirvo::kernel::nearHeap(), heapArea.data(),
                               heapArea.data() + heapArea.size());
  static std::uint16_t options = 0;
  static ColorScheme scheme = mirvo::config::defaultColors;
  uiBindOptions(&options);
  uiBindScheme(&scheme);
  vidDetect();
  const auto lastColumn = static_cast<std::uint8_t>(vidColumns() - 1);
  const auto lastRow = static_cast<std::uint8_t>(vidRows() - 1);
  uiSetBars(Rect{0, 0, lastColumn, 0}, Rect{0, lastRow, lastColumn, lastRow});
  // The mouse works, but its pointer stays hidden, so the screen shows
  // exactly what the golden screens hold.
  mouSetOn(mouInit() != 0);
  vidSetBlink(1);
  if (winSaveScreen() != 0) return 1;
  vidHideCursor();
  test::drawDemoPage(scheme);
  for (;;) {
    const int key = kbdWaitKeyOrClick();
    if (key == 'q' || key == 'Q') break;
    if (key == 'f' || key == 'F' || key == menuAltKey('F')) menuRun(menuId(0, 0));
    if (key == 'm' || key == 'M') {
      test::openDemoMessage(kMsgOk);
      while (true) {
        const int answer = dlgWaitEvent();
        if (answer == kKeyEnter || answer == kKeyEsc) break;
      }
      msgClose();
    }
  }
  winRestoreScreen(1);
  mouReset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return mirvo::platform::runOnTerminal(argc, argv, demo);
}
