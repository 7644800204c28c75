// The colour dialog: its screen, the keys and clicks that choose an element
// and a colour, the two resets, and what accepting and cancelling leave in
// the scheme.
#include <string>
#include <vector>

#include "config/colors.h"
#include "support/golden.h"
#include "support/viewer_machine.h"
#include "viewer/color_dialog.h"

namespace mirvo::config::test {
namespace {

using ::mirvo::test::matchesGolden;
using viewer::test::MachineOptions;
using viewer::test::mouseOptions;
using viewer::test::savedMessages;
using viewer::test::ViewerMachine;

const std::string kManual =
    "@title Colour Manual\n@page Home\n@as home\nSome {text -> Home} to colour.\n";

// A database with its own colours, whose entries 6 to 8 and 21 differ from
// the built-in ones.
const std::string kColoured =
    "@title Coloured\n@set Colors = 2e,2f,4f,2d,2c,20,5e,50,5f,2e,2e,2e,2e,60,61,62,60,61,62,"
    "68,f,4\n@page Home\n@as home\n{A link -> Home} on a green page.\n";
const ui::ColorScheme kColouredScheme = {0x2E, 0x2F, 0x4F, 0x2D, 0x2C, 0x20, 0x5E, 0x50, 0x5F,
                                         0x2E, 0x2E, 0x2E, 0x2E, 0x60, 0x61, 0x62, 0x60, 0x61,
                                         0x62, 0x68, 0x0F, 0x04, 0x00, 0x00, 0x00};

// The box on a 80 by 25 screen: (12, 1) to (67, 23).
constexpr int kBoxLeft = 12;
constexpr int kBoxTop = 1;

struct DialogRun {
  int result = -1;
  ui::ColorScheme scheme{};
};

// Opens the dialog, plays the keys (a name, or "=text" typed) and answers
// the dialog's result and the scheme afterwards.
DialogRun runDialog(ViewerMachine& m, const std::vector<std::string>& keys) {
  static int result = -1;
  result = -1;
  m.pc().start([] { result = viewer::colorDialog(); });
  for (const std::string& key : keys) {
    if (key[0] == '=') {
      m.pc().type(key.substr(1));
    } else {
      m.pc().key(key);
    }
  }
  m.pc().run();
  EXPECT_TRUE(m.pc().finished());
  return DialogRun{result, context::session().settings.colors};
}

ViewerMachine started(const std::string& source, bool mouse = false) {
  MachineOptions o = mouseOptions();
  o.mouse = mouse;
  return ViewerMachine(source, o);
}

TEST(ColorDialogTest, TheDialogShowsPaletteSampleAndItems) {
  MachineOptions o = mouseOptions();
  o.mouse = false;
  ViewerMachine m(kManual, o);
  ASSERT_EQ(m.startShowing(), 0);
  m.pc().start([] { (void)viewer::colorDialog(); });
  EXPECT_TRUE(matchesGolden("setup-color-dialog", m.screen()));
  // The arrow items cover the placeholders of the help line.
  EXPECT_EQ(viewer::test::rowText(kBoxTop + 19, kBoxLeft + 2, 50),
            "[\x1B][\x1A]=select color. [\x18][\x19]=select screen element.");
  m.pc().key("esc");
  m.pc().run();
}

TEST(ColorDialogTest, KeysChooseTheElementAndTheColourWithWrapAround) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
    int entry;  // the entry that shows the change
    std::uint8_t value;
  } cases[] = {
      // Background starts at 1 (1Fh): two steps left wrap to 15.
      {"left wraps from 0 to 15", {"left", "left", "enter"}, 0, 0xFF},
      {"right", {"right", "enter"}, 0, 0x2F},
      {"up from Background is Highlight Color #3", {"up", "right", "enter"}, 5, 0x11},
      {"end is Highlight Color #3", {"end", "right", "enter"}, 5, 0x11},
      {"down wraps from 10 to 0", {"end", "down", "right", "enter"}, 0, 0x2F},
      {"home after down", {"down", "down", "home", "right", "enter"}, 0, 0x2F},
      {"a capital letter selects", {"=H", "right", "enter"}, 1, 0x1F},
      {"a lower-case letter does not", {"=h", "right", "enter"}, 0, 0x2F},
      {"a digit selects", {"=2", "right", "enter"}, 4, 0x1D},
      {"the cursor background", {"=U", "left", "enter"}, 2, 0x6F},
      {"the menu bar background to 8", {"=M", "right", "enter"}, 19, 0x87},
  };
  for (const auto& c : cases) {
    ViewerMachine m = started(kManual);
    ASSERT_EQ(m.startShowing(), 0) << c.name;
    const DialogRun run = runDialog(m, c.keys);
    EXPECT_EQ(run.result, 1) << c.name;
    EXPECT_EQ(run.scheme[static_cast<std::size_t>(c.entry)], c.value) << c.name;
  }
}

TEST(ColorDialogTest, CancellingLeavesTheSchemeExactlyAsItWas) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
  } cases[] = {
      {"after F9", {"f9", "esc"}},
      {"after F10", {"f10", "esc"}},
      {"after changes", {"right", "=T", "left", "=3", "right", "esc"}},
  };
  for (const auto& c : cases) {
    ViewerMachine m = started(kColoured);
    ASSERT_EQ(m.startShowing(), 0) << c.name;
    ASSERT_EQ(context::session().settings.colors, kColouredScheme) << c.name;
    const std::string screen = m.screen();
    const DialogRun run = runDialog(m, c.keys);
    EXPECT_EQ(run.result, 0) << c.name;
    EXPECT_EQ(run.scheme, kColouredScheme) << c.name;
    EXPECT_EQ(m.screen(), screen) << c.name;
  }
}

TEST(ColorDialogTest, ResetsTakeTheDatabaseColoursOrTheBuiltInOnes) {
  const struct {
    const char* name;
    const std::string& source;
    std::vector<std::string> keys;
    const ui::ColorScheme* expected;  // null: the black-and-white roles over the built-in scheme
  } cases[] = {
      // The database's colours replace the whole scheme, entries 6 to 8 and
      // 21 included.
      {"F10 with database colours",
       kColoured,
       {"right", "=K", "left", "f10", "enter"},
       &kColouredScheme},
      {"F10 without", kManual, {"right", "=K", "left", "f10", "enter"}, &defaultColors},
      // F9 takes only the roles of black and white.
      {"F9", kManual, {"f9", "enter"}, nullptr},
  };
  for (const auto& c : cases) {
    ViewerMachine m = started(c.source);
    ASSERT_EQ(m.startShowing(), 0) << c.name;
    if (&c.source == &kColoured) {
      // Something else in use when the dialog opens.
      viewer::setColours(defaultColors, true);
    }
    ui::ColorScheme expected = defaultColors;
    if (c.expected != nullptr) {
      expected = *c.expected;
    } else {
      schemeToRoles(monoColors);
      rolesToScheme(expected);
    }
    const DialogRun run = runDialog(m, c.keys);
    EXPECT_EQ(run.result, 1) << c.name;
    EXPECT_EQ(run.scheme, expected) << c.name;
  }
}

TEST(ColorDialogTest, MarksAndSampleFollowTheSelection) {
  ViewerMachine m = started(kManual);
  ASSERT_EQ(m.startShowing(), 0);
  m.pc().start([] { (void)viewer::colorDialog(); });
  m.pc().key("down");  // Text & Frame, colour 15
  m.pc().key("left");  // 14
  m.pc().run();
  const auto mark = [](int colour) {
    return viewer::test::rowText(kBoxTop + 2, kBoxLeft + 4 + 3 * colour + 1, 1);
  };
  EXPECT_EQ(mark(14), "\xFE");
  EXPECT_EQ(mark(15), " ");
  EXPECT_EQ(mark(1), " ");
  EXPECT_EQ(viewer::test::attributeAt(kBoxTop + 5, kBoxLeft + 2), 0x70) << "Text & Frame";
  EXPECT_EQ(viewer::test::attributeAt(kBoxTop + 4, kBoxLeft + 2), 0x0F) << "Background";
  // The sample's text rows take the new text colour at once.
  EXPECT_EQ(viewer::test::attributeAt(kBoxTop + 4 + 4, kBoxLeft + 24 + 4), 0x1E);
  m.pc().key("esc");
  m.pc().run();
  ASSERT_TRUE(m.pc().finished());
}

TEST(ColorDialogTest, ClicksOnTheItemsWorkAsTheirKeys) {
  ViewerMachine m = started(kManual, true);
  ASSERT_EQ(m.startShowing(), 0);
  static int result = -1;
  m.pc().start([] { result = viewer::colorDialog(); });
  // The mouse is read by its state: a moment between two clicks, as a hand
  // needs, keeps a release from being lost under the next press.
  const auto click = [&m](int column, int row) {
    m.pc().click(static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row));
    m.pc().wait(10);
  };
  click(kBoxLeft + 3, kBoxTop + 7);               // "    Hyperlinks      "
  click(kBoxLeft + 4 + 3 * 12 + 1, kBoxTop + 2);  // colour 12
  click(kBoxLeft + 3, kBoxTop + 21);              // [Enter=OK]
  m.pc().run();
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(result, 1);
  EXPECT_EQ(context::session().settings.colors[ui::kColorLink], 0x1C);
}

TEST(ColorDialogTest, TheRightButtonCancels) {
  ViewerMachine m = started(kManual, true);
  ASSERT_EQ(m.startShowing(), 0);
  static int result = -1;
  m.pc().start([] { result = viewer::colorDialog(); });
  m.pc().key("right");
  m.pc().click(70, 3, 2);
  m.pc().run();
  ASSERT_TRUE(m.pc().finished());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(context::session().settings.colors, defaultColors);
}

TEST(ColorDialogTest, TheCommandSavesTheDatabaseSectionOnlyWhenAccepted) {
  for (const char* key : {"esc", "enter"}) {
    ViewerMachine m = started(kManual);
    ASSERT_EQ(m.startShowing(), 0);
    static std::int16_t next = 0;
    m.pc().start([] { next = viewer::customColorsCommand(); });
    m.pc().key("right");
    m.pc().key(key);
    m.pc().run();
    ASSERT_TRUE(m.pc().finished()) << key;
    EXPECT_EQ(next, cmdBacktrack) << key;
    const bool accepted = std::string(key) == "enter";
    EXPECT_EQ(m.configExists(), accepted) << key;
    if (!accepted) continue;
    const std::string text = m.configText();
    EXPECT_NE(text.find("[Colour Manual]\r\ncolors=2f,"), std::string::npos) << text;
    ASSERT_EQ(savedMessages().size(), 1u);
  }
}

}  // namespace
}  // namespace mirvo::config::test
