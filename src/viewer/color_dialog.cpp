// The colour setup dialog.
//
// Invariants while the dialog is open:
//  1. colorRoles holds the roles being edited; the viewer's scheme is the
//     working scheme (the kept copy, or a reset one) with entries 2 and 13
//     replaced by kDialogText and kDialogLabels.
//  2. `shown` remembers what the screen shows (element, colour, the sample's
//     base attribute), so each pass repaints only what changed.
#include "viewer/color_dialog.h"

#include <array>

#include "config/colors.h"
#include "config/config_file.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/ui_settings.h"
#include "ui/windows.h"
#include "viewer/page_layout.h"
#include "viewer/session.h"
#include "vocabulary/commands.h"

namespace mirvo::viewer {

namespace {

using ui::HotArea;
using ui::Rect;

constexpr int kBoxWidth = 55;
constexpr int kBoxHeight = 22;
constexpr std::uint8_t kDialogText = 0x07;    // entry 2 while the dialog is open
constexpr std::uint8_t kDialogLabels = 0x0F;  // entry 13 while the dialog is open
constexpr std::uint8_t kSelectedLabel = 0x70;
constexpr std::uint8_t kMark = 0xFE;
constexpr int kColourCount = 16;
// The palette codes run from 100h to 10Fh. They must differ from the keys in handle()'s switch,
// which is tried first and would win.
constexpr int kColourCode = 0x100;  // a palette item gives 100h + its colour

constexpr int kPaletteRow = 1;
constexpr int kPaletteColumn = 4;
constexpr int kSampleRow = 4;
constexpr int kSampleColumn = 24;
constexpr int kSampleWidth = 28;
constexpr int kLabelWidth = 20;

// Item 0 is the box itself, so the clickable items start at 1. With eleven roles the colours are
// items 1 to 16, the elements 17 to 27, the arrows 28 to 31 and the buttons 32 to 35. The drawing
// code finds an item by this arithmetic, so the groups must stay contiguous.
constexpr int kFirstColourItem = 1;
constexpr int kFirstElementItem = kFirstColourItem + kColourCount;
constexpr int kFirstArrowItem = kFirstElementItem + config::kRoleCount;
constexpr int kFirstButtonItem = kFirstArrowItem + 4;
constexpr int kItemCount = kFirstButtonItem + 4 - 1;

// Each row is kSampleWidth (28) cells, and kSampleSpans indexes into these texts, so moving a word
// here means moving its span too. The last row is cut into three literals because F and E are hex
// digits and would otherwise be read as part of the \xB3 before them.
constexpr std::array<const char*, 14> kSample = {
    " File  Options     \xB3 Manual ",
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4Topic\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2"
    "\xC4\xBF",
    "\xB3                        \xB3\x18\xB3",
    "\xB3 text Hyperlink text    \xB3\xB0\xB3",
    "\xB3   text text text text  \xB3\xB0\xB3",
    "\xB3                        \xDE\xDB\xDD",
    "\xB3       Hyperlink        \xB3\xB0\xB3",
    "\xB3    Hyperlink Cursor    \xB3\xB0\xB3",
    "\xB3       Hyperlink        \xB3\xB0\xB3",
    "\xB3                        \xB3\xB0\xB3",
    "\xB3 -- Highlighted Text -- \xB3\xB0\xB3",
    "\xB3    HL#1  HL#2  HL#3    \xB3\x19\xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC1\xC4\xD9",
    "F1 Help\xB3"
    "F2 xxxx  \xB3"
    "Esc=Goback",
};

// Where the sample shows each part of the scheme: sample row, column,
// length and scheme entry.
struct SampleSpan {
  int row;
  int column;
  int length;
  int entry;
};
// Spans are painted in order and later ones overwrite earlier ones: a bar row is first filled over
// all 28 cells, then its hot keys and separators are set. In row 13, "F1 Help" takes columns 0 to
// 6, so the first separator is at 7; nine more cells put the second at 17.
constexpr std::array<SampleSpan, 16> kSampleSpans = {{
    {0, 0, 28, 16},
    {0, 1, 1, 17},
    {0, 7, 1, 17},
    {0, 21, 6, 17},
    {0, 19, 1, 18},
    {1, 12, 5, 9},
    {3, 7, 9, 1},
    {6, 8, 9, 1},
    {7, 4, 18, 2},
    {8, 8, 9, 1},
    {11, 5, 4, 3},
    {11, 11, 4, 4},
    {11, 17, 4, 5},
    {13, 0, 28, 16},
    {13, 7, 1, 18},
    {13, 17, 1, 18},
}};

// Box rows of the element labels, in role order. They share their index with kElementLabels and
// config::colorRoleInfo, so the three must be reordered together. The gaps at 6, 10 and 14
// separate the groups.
constexpr std::array<int, config::kRoleCount> kElementRows = {4,  5,  7,  8,  9, 11,
                                                              12, 13, 15, 16, 17};
constexpr std::array<const char*, config::kRoleCount> kElementLabels = {
    "    Background      ", "   Text & Frame     ", "    Hyperlinks      ", " Cursor Foreground  ",
    " Cursor Background  ", " Menubar Background ", " Menubar Characters ", " Menubar Hot Keys   ",
    " Highlight Color #1 ", " Highlight Color #2 ", " Highlight Color #3 ",
};

struct FixedItem {
  int row;
  int column;
  int code;
  const char* label;
};
// The four arrows must come first and the four buttons after them, since buildTemplate() numbers
// them on from kFirstArrowItem. Arrows and buttons carry ordinary key codes, so handle() treats a
// click like the key press.
constexpr std::array<FixedItem, 8> kFixedItems = {{
    {19, 2, kKeyLeft, "[\x1B]"},
    {19, 5, kKeyRight, "[\x1A]"},
    {19, 23, kKeyUp, "[\x18]"},
    {19, 26, kKeyDown, "[\x19]"},
    {21, 2, kKeyEnter, "[Enter=OK]"},
    {21, 14, kKeyEsc, "[Esc=Cancel]"},
    {21, 28, kKeyF9, "[F9=B&W only]"},
    {21, 43, kKeyF10, "[F10=Reset]"},
}};

// The letter triples are placeholders that the arrow labels overwrite. The line starts at column
// 2, so "lll" is at 2, "rrr" at 5, "uuu" at 23 and "ddd" at 26, the columns in kFixedItems.
// Changing the wording moves them.
constexpr const char* kHelpLine = "lllrrr=select color. uuuddd=select screen element.";
constexpr const char* kColourLabel = "[ ]";

// The dialog's state outlives a call, so colorDialog() sets the selection and the shown values
// anew at each opening. The entries of `items` and `texts` pair up by index.
struct DialogState {
  HotArea items[kItemCount + 1];
  const char* texts[kItemCount + 1] = {};
  int element = 0;  // e
  int colour = 0;   // v
  int shownElement = -1;
  int shownColour = -1;
  std::uint8_t shownBase = 0;  // the attribute of the sample's rows 1 to 12
};
DialogState dialog;

std::uint8_t byte(int value) {
  return static_cast<std::uint8_t>(value);
}

void buildTemplate() {
  // Item 0 describes the box: its width and height stand in the left and top fields, and the item
  // count stands where the other items have their code.
  dialog.items[0] = HotArea{0, Rect{byte(kBoxWidth), byte(kBoxHeight), 0, 0}, 0, 0, kItemCount, 0};
  dialog.texts[0] = "Set File/Custom Colors";
  // Positions are given relative to the box here, whereas the drawing functions read item.rect as
  // screen positions once dlgOpen() has run. The template is therefore rebuilt before each
  // opening.
  const auto place = [](int item, int row, int column, int code, const char* label) {
    dialog.items[item] = HotArea{static_cast<std::uint16_t>(item),
                                 Rect{byte(column), byte(row), 0, 0},
                                 ui::kHotRelease,
                                 0,
                                 static_cast<std::int16_t>(code),
                                 0};
    dialog.texts[item] = label;
  };
  for (int n = 0; n < kColourCount; ++n) {
    place(kFirstColourItem + n, kPaletteRow + 1, kPaletteColumn + 3 * n, kColourCode + n,
          kColourLabel);
  }
  for (int i = 0; i < config::kRoleCount; ++i) {
    place(kFirstElementItem + i, kElementRows[static_cast<std::size_t>(i)], 2,
          config::colorRoleInfo[i].key, kElementLabels[static_cast<std::size_t>(i)]);
  }
  for (std::size_t i = 0; i < kFixedItems.size(); ++i) {
    const FixedItem& f = kFixedItems[i];
    place(kFirstArrowItem + static_cast<int>(i), f.row, f.column, f.code, f.label);
  }
}

// This is a reference into the session's live settings, not a copy. Whatever the dialog writes
// through it stays in force until colorDialog() puts `kept` back or rebuilds it from the roles.
ui::ColorScheme& scheme() {
  return context::session().settings.colors;
}

// The working scheme with the dialog's own two entries.
void useDialogColours() {
  scheme()[ui::kColorDialog] = kDialogText;
  scheme()[ui::kColorButtonText] = kDialogLabels;
}

void put(const char* text, int row, int column, std::uint8_t attribute) {
  const Rect box = ui::dlgBox();
  ui::vidPutString(text, box.top + row, box.left + column, attribute);
}

void drawStatic() {
  const Rect box = ui::dlgBox();
  for (int n = 0; n < kColourCount; ++n) {
    const int column = box.left + kPaletteColumn + 3 * n;
    ui::vidPutChar(0xDE, box.top + kPaletteRow, column, byte(n));
    ui::vidPutChar(0xDB, box.top + kPaletteRow, column + 1, byte(n));
    ui::vidPutChar(0xDD, box.top + kPaletteRow, column + 2, byte(n));
  }
  const std::uint8_t base = scheme()[ui::kColorPageText];
  for (std::size_t i = 0; i < kSample.size(); ++i) {
    put(kSample[i], kSampleRow + static_cast<int>(i), kSampleColumn, base);
  }
  // Records what the sample's rows were just drawn with, so that drawSample() repaints them only
  // if the page text colour differs.
  dialog.shownBase = base;
  // vidFrame() also blanks the inside of the frame, so it must come before the loop below writes
  // the element labels there.
  ui::vidFrame(Rect{byte(box.left + 1), byte(box.top + 3), byte(box.left + 22), byte(box.top + 18)},
               kDialogText);
  // Has to precede the item labels, because the arrows are drawn over its placeholder letters.
  put(kHelpLine, 19, 2, kDialogText);
  for (int i = 1; i <= kItemCount; ++i) {
    const HotArea& item = dialog.items[i];
    ui::vidPutString(dialog.texts[i], item.rect.top, item.rect.left, kDialogLabels);
  }
}

// The mark goes into the middle cell of "[ ]", hence left + 1. Every item of both groups is
// rewritten, so the previous mark and highlight vanish without being remembered.
void drawMarks() {
  for (int n = 0; n < kColourCount; ++n) {
    const HotArea& item = dialog.items[kFirstColourItem + n];
    ui::vidPutChar(n == dialog.colour ? kMark : ' ', item.rect.top, item.rect.left + 1,
                   kDialogLabels);
  }
  for (int i = 0; i < config::kRoleCount; ++i) {
    const HotArea& item = dialog.items[kFirstElementItem + i];
    ui::vidSetAttrs(item.rect.top, item.rect.left, kLabelWidth,
                    i == dialog.element ? kSelectedLabel : kDialogLabels);
  }
}

void drawSample() {
  // The roles are merged into a copy, so the working scheme keeps the dialog's own entries while
  // the sample shows the edited colours.
  ui::ColorScheme sample = scheme();
  config::rolesToScheme(sample);
  const Rect box = ui::dlgBox();
  const int top = box.top + kSampleRow;
  const int left = box.left + kSampleColumn;
  if (sample[ui::kColorPageText] != dialog.shownBase) {
    dialog.shownBase = sample[ui::kColorPageText];
    // Rows 0 and 13 are left out because their first spans cover them completely. The spans must
    // follow this loop, which wipes out their attributes in rows 1 to 12.
    for (int row = 1; row <= 12; ++row) {
      ui::vidSetAttrs(top + row, left, kSampleWidth, dialog.shownBase);
    }
  }
  for (const SampleSpan& span : kSampleSpans) {
    ui::vidSetAttrs(top + span.row, left + span.column, span.length,
                    sample[static_cast<std::size_t>(span.entry)]);
  }
}

// The roles from `from`; the colour follows the selected element.
void takeRoles(const ui::ColorScheme& from) {
  // The colour and shownColour are set together so that showChanges() does not take the new colour
  // for a user's edit. Callers in handle() set `redraw` to get the marks and the sample repainted.
  config::schemeToRoles(from);
  dialog.colour = config::colorRoles().role[dialog.element];
  dialog.shownColour = dialog.colour;
}

// F10: the database's own colours, or the built-in ones, replace the whole
// working scheme.
void resetColours() {
  // Starts from the built-in colours, which therefore stand when the database has no "Colors"
  // setting or an empty one.
  ui::ColorScheme reset = config::defaultColors;
  char value[256];
  if (ui::uiDatabaseSetting(value, "Colors", sizeof value) == 0 && value[0] != '\0') {
    config::parseColorList(value, reset);
  }
  scheme() = reset;
  useDialogColours();
  // The roles come from `reset` rather than scheme(), where two entries have just been replaced by
  // the dialog's own colours.
  takeRoles(reset);
}

int roleOfKey(int key) {
  for (int i = 0; i < config::kRoleCount; ++i) {
    if (config::colorRoleInfo[i].key == key) return i;
  }
  return -1;
}

// One key or click; false when the dialog ends (`accepted` says how).
bool handle(int key, bool* accepted, bool* redraw) {
  switch (key) {
    case kKeyDown:
      // Both lists wrap around: with eleven roles, Down on element 10 goes to 0 and Up on 0 goes
      // to 10.
      dialog.element = dialog.element == config::kRoleCount - 1 ? 0 : dialog.element + 1;
      return true;
    case kKeyUp:
      dialog.element = dialog.element == 0 ? config::kRoleCount - 1 : dialog.element - 1;
      return true;
    case kKeyHome:
      dialog.element = 0;
      return true;
    case kKeyEnd:
      dialog.element = config::kRoleCount - 1;
      return true;
    case kKeyRight:
      dialog.colour = dialog.colour == kColourCount - 1 ? 0 : dialog.colour + 1;
      return true;
    case kKeyLeft:
      dialog.colour = dialog.colour == 0 ? kColourCount - 1 : dialog.colour - 1;
      return true;
    case kKeyF10:
      resetColours();
      *redraw = true;
      return true;
    case kKeyF9:
      // Unlike F10, this replaces only the roles and leaves the working scheme behind them as it
      // is.
      takeRoles(config::monoColors);
      *redraw = true;
      return true;
    case kKeyEnter:
      *accepted = true;
      return false;
    case kKeyEsc:
      *accepted = false;
      return false;
    default:
      break;
  }
  // A click on a palette item arrives here; 105h, for instance, selects colour 5. A code that
  // matches neither a colour nor a role changes nothing, and the dialog goes on.
  if (key >= kColourCode && key < kColourCode + kColourCount) {
    dialog.colour = key - kColourCode;
  } else if (const int role = roleOfKey(key); role >= 0) {
    dialog.element = role;
  }
  return true;
}

// Shows what changed since the last pass.
void showChanges(bool redraw) {
  bool marks = redraw;
  bool sample = redraw;
  // A changed colour is stored in the selected role before the element is looked at. This relies
  // on handle() changing the colour or the element in one pass, not both; otherwise the colour
  // would land in the wrong role.
  if (dialog.colour != dialog.shownColour) {
    config::colorRoles().role[dialog.element] = static_cast<std::uint8_t>(dialog.colour);
    marks = sample = true;
  }
  // After Down from element 0 to 1 the colour still equals shownColour, so nothing was stored
  // above, and role 1's colour is loaded here. The sample needs no repaint, as no role changed.
  if (dialog.element != dialog.shownElement) {
    dialog.colour = config::colorRoles().role[dialog.element];
    marks = true;
  }
  dialog.shownColour = dialog.colour;
  dialog.shownElement = dialog.element;
  if (marks) drawMarks();
  if (sample) drawSample();
}

}  // namespace

int colorDialog() {
  const ui::ColorScheme kept = scheme();
  // The roles must be read before useDialogColours() overwrites two entries of the scheme.
  config::schemeToRoles(kept);
  useDialogColours();
  buildTemplate();
  dialog.element = 0;
  dialog.colour = config::colorRoles().role[0];
  // No element has index -1, so the first pass counts the element as changed. shownColour already
  // matches, so that pass stores nothing.
  dialog.shownElement = -1;
  dialog.shownColour = dialog.colour;
  ui::dlgOpen(dialog.items, dialog.texts, 1);
  if (!ui::dlgIsOpen()) {
    // No room to show the box: nothing the user could see is applied.
    scheme() = kept;
    return 0;
  }
  drawStatic();
  bool accepted = false;
  bool redraw = true;
  for (;;) {
    showChanges(redraw);
    redraw = false;
    if (!handle(ui::dlgWaitEvent(), &accepted, &redraw)) break;
  }
  // The box is closed on both paths before the scheme is settled, so drawPage() does not draw
  // beneath an open dialog.
  ui::dlgClose();
  if (!accepted) {
    scheme() = kept;
    return 0;
  }
  config::rolesToScheme(scheme());
  setColours(scheme(), true);
  drawPage();
  return 1;
}

std::int16_t customColorsCommand() {
  // Only an accepted dialog is saved. A cancelled one, or one that could not open, returns 0 and
  // leaves the configuration file alone.
  if (colorDialog() == 1) {
    const kernel::DatabaseInfo& database = context::session().currentDatabase;
    (void)saveConfiguration(1, 0, context::session().settings, database.title, database.path);
  }
  return cmdBacktrack;
}

}  // namespace mirvo::viewer
