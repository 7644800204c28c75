// The configuration keys, the database's own settings, the order in which a
// database's settings apply, the save command and where the file lives.
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "config/colors.h"
#include "config/config_fixture.h"
#include "platform/emudos/emudos_kernel.h"
#include "support/golden.h"
#include "ui/menus.h"
#include "ui/strings.h"
#include "ui/ui_settings.h"

namespace mirvo::config::test {
namespace {

// Gives the tests a known starting point: a full 25 by 80 window, the default colours and the
// printer PRN. The remaining fields keep what ViewerSettings initialises them to, so a test that
// depends on one of them sets it itself.
ViewerSettings startSettings() {
  ViewerSettings settings;
  settings.colors = defaultColors;
  settings.windowRows = 25;
  settings.windowColumns = 80;
  ui::strCopy(settings.prnName, "PRN");
  return settings;
}

// Replaces the whole configuration file with a "[Viewer Global]" section holding the given lines
// and reads it. The settings come in by value, so the caller's copy stays as it was; whatever is
// passed in is what a key left out of the lines may keep. With empty lines the file and its header
// still exist, which is a different case from having no file.
ViewerSettings readGlobal(ConfigMachine& machine, const std::string& lines,
                          ViewerSettings settings = startSettings()) {
  machine.writeConfig("[Viewer Global]\r\n" + lines);
  readGlobalConfig(settings);
  return settings;
}

TEST(GlobalKeys, SwitchesTakeTheLowestBitAndDefaultsApplyWhenAbsent) {
  struct Case {
    const char* lines;
    std::uint16_t flagsBefore;
    std::uint16_t flagsAfter;
  };
  // For the vid, snd and prn switches only bit 0 of the number counts: 2 is off, and 0x11 is 17,
  // which is odd and so on. The two keys that default to 1 work the other way round, a zero
  // setting the "No" bit. For mouAutoTrackLinks a 2 still counts as on, so that key is tested for
  // being non-zero and not for its lowest bit.
  const Case cases[] = {
      {"vidCtlCgaSnow=3\r\n", 0, kOptCgaSnow},
      {"vidCtlCgaSnow=2\r\n", 0, 0},
      {"vidCtlCgaSnow=0x11\r\n", 0, kOptCgaSnow},
      {"", kOptCgaSnow | kOptNoZoom | kOptNoBeep, 0},  // absent: the default 0
      {"vidCtlCgaSnow=\r\n", kOptCgaSnow, 0},          // empty counts as absent
      {"", kOptBlackAndWhite, kOptBlackAndWhite},      // absent: stays as it is
      {"vidBlackAndWhite=0\r\n", kOptBlackAndWhite, 0},
      {"vidBlackAndWhite=1\r\n", 0, kOptBlackAndWhite},
      {"vidNoBlinkClrs=1\r\nsndBeepDisable=1\r\nprnFilterBoxChars=1\r\nmouIgnore=1\r\n", 0,
       kOptNoBlink | kOptNoBeep | kOptFilterBoxChars | kOptMouseIgnore},
      {"mouAutoTrackLinks=5\r\n", kOptNoLinkTracking, 0},
      {"mouAutoTrackLinks=0\r\n", 0, kOptNoLinkTracking},
      {"mouAutoTrackLinks=off\r\n", 0, kOptNoLinkTracking},  // not a digit: 0
      {"mouUsePtrChrs=0\r\nmouAutoTrackLinks=2\r\n", 0, kOptNoPointerChars},
      {"", kOptNoLinkTracking | kOptNoPointerChars, 0},  // default 1
      // Bits the global section never touches stay.
      {"", kOptNoShadow | kOptThinCursor | kOptHideMenuBar,
       kOptNoShadow | kOptThinCursor | kOptHideMenuBar},
  };
  // Each row gets its own machine, whose constructor resets the configuration state and makes a
  // fresh directory, so no row sees the file or the state of the one before.
  for (const Case& c : cases) {
    ConfigMachine machine;
    ViewerSettings settings = startSettings();
    settings.optionFlags = c.flagsBefore;
    EXPECT_EQ(readGlobal(machine, c.lines, settings).optionFlags, c.flagsAfter) << c.lines;
  }
}

TEST(GlobalKeys, NumbersAndStringsKeepTheirLimits) {
  ConfigMachine machine;
  // The long values show where each string is cut. The printer name is 11 + 300 = 311 characters,
  // of which 255 stay, so 244 of the p's are left. The extension list loses 9 of its 40
  // characters.
  ViewerSettings settings = readGlobal(machine,
                                       "prnLines=300\r\n"
                                       "prnName=/var/spool/" +
                                           std::string(300, 'p') +
                                           "\r\n"
                                           "prnCommand=lpr -P office\r\n"
                                           "manKeepCp437=1\r\n"
                                           "clpOsc52Disable=1\r\n"
                                           "prnSetup=\r\n"
                                           "manPasteFile=/tmp/paste here.txt\r\n"
                                           "manStartupFile=/data/help.qdb\r\n"
                                           "manExtensions=" +
                                           std::string(40, 'e') + "\r\n");
  // The count is kept in one byte: 300 is 256 + 44, so 44 remains.
  EXPECT_EQ(settings.prnLines, 300 % 256);
  // The printer is a host path: up to 255 characters.
  EXPECT_EQ(std::string(settings.prnName), "/var/spool/" + std::string(255 - 11, 'p'));
  // Some keys land in the shared configState() and not in the ViewerSettings passed in, so a test
  // of the global section has to look in both places.
  EXPECT_STREQ(configState().printCommand, "lpr -P office");
  EXPECT_TRUE(configState().keepCp437);
  EXPECT_TRUE(configState().clipboardOff);
  EXPECT_STREQ(settings.prnSetup, "");
  EXPECT_STREQ(configState().pasteFile, "/tmp/paste here.txt");
  EXPECT_STREQ(settings.databaseName, "/data/help.qdb");
  EXPECT_EQ(std::string(configState().extensionList), std::string(31, 'e'));

  // Absent strings keep what they had; an absent prnLines is 59.
  ConfigMachine other;
  // Constructing the second machine has already reset configState(), so the checks below see the
  // built-in values and not those read above.
  ViewerSettings kept = startSettings();
  // Differs from 59 on purpose: the check shows that an absent prnLines overwrites the old number,
  // while an absent prnName leaves the old name alone.
  kept.prnLines = 20;
  kept = readGlobal(other, "", kept);
  EXPECT_EQ(kept.prnLines, 59);
  EXPECT_STREQ(kept.prnName, "PRN");
  EXPECT_STREQ(configState().pasteFile, "PASTE.TXT");
  EXPECT_STREQ(configState().extensionList, "Qdb H! Hlp TXT");
  EXPECT_STREQ(configState().printCommand, "");
  EXPECT_FALSE(configState().keepCp437);
  EXPECT_FALSE(configState().clipboardOff);
}

TEST(GlobalKeys, ColourListsAndWindowsAsStored) {
  // Zeros in the fields after the second: a list that stops early clears the remaining colours and
  // does not leave them at their defaults.
  ui::ColorScheme onlyTwo{};
  onlyTwo[0] = 0x1F;
  onlyTwo[1] = 0x1E;
  // The expected result of the list with stray blanks. Blanks around a field are ignored, 0x123
  // keeps its low byte 0x23, and the field left empty becomes 0, while the other values equal the
  // defaults.
  ui::ColorScheme spaced = defaultColors;
  spaced[2] = 0x23;  // "123" truncated to a byte
  spaced[3] = 0;     // an empty field
  struct Case {
    const char* lines;
    std::uint16_t rows;  // of the screen
    ui::ColorScheme colors;
    std::uint8_t window[4];
  };
  // Rows and columns are checked separately, and a pair that does not fit falls back to the full
  // extent of the screen. In "0,11,10,70" the columns end at 11 + 70 = 81, so they become 0 and 80
  // while the 10 rows stay; in "20,0,10,90" both pairs fail. A 265 cut to a byte would be 9 and
  // would fit, so the range has to be checked before the value is narrowed. Numbers may be written
  // in hex.
  const Case cases[] = {
      {"colors=1f,1e\r\n", 25, onlyTwo, {0, 0, 25, 80}},
      {"colors=1f, 1e ,123,,1c,10,3e,30,3f,1f,1f,1f,1f,70,71,71,70,71,71,78,0f,08\r\n",
       25,
       spaced,
       {0, 0, 25, 80}},
      {"colors=\r\n", 25, defaultColors, {0, 0, 25, 80}},  // empty: unchanged
      {"window=0,0,200,80\r\n", 25, defaultColors, {0, 0, 25, 80}},
      {"window=2,5,10,60\r\n", 25, defaultColors, {2, 5, 10, 60}},
      {"window=20,0,10,90\r\n", 25, defaultColors, {0, 0, 25, 80}},
      {"window=0,0,265,80\r\n", 25, defaultColors, {0, 0, 25, 80}},  // not cut to 9 first
      {"window=0x2, 3 ,0x10,40\r\n", 25, defaultColors, {2, 3, 16, 40}},
      {"window=0,0,40,80\r\n", 50, defaultColors, {0, 0, 40, 80}},
      // Ending exactly on the last row or column is inside the screen.
      {"window=5,0,20,80\r\n", 25, defaultColors, {5, 0, 20, 80}},
      {"window=5,0,21,80\r\n", 25, defaultColors, {0, 0, 25, 80}},
      {"window=0,10,10,70\r\n", 25, defaultColors, {0, 10, 10, 70}},
      {"window=0,11,10,70\r\n", 25, defaultColors, {0, 0, 10, 80}},
      {"window=\r\n", 25, defaultColors, {1, 2, 3, 4}},  // empty: unchanged
  };
  for (const Case& c : cases) {
    // The screen height decides what fits: 40 rows are accepted on the 50-row screen but would not
    // be on one of 25.
    ConfigMachine machine({}, c.rows);
    ViewerSettings settings = startSettings();
    // Four different values that match no other expected window, so an unchanged window can be
    // told from one that was read or reset.
    settings.windowTop = 1;
    settings.windowLeft = 2;
    settings.windowRows = 3;
    settings.windowColumns = 4;
    settings = readGlobal(machine, c.lines, settings);
    EXPECT_EQ(settings.colors, c.colors) << c.lines;
    // The window is compared just for the rows that set it; for the colour rows the table's window
    // values are not looked at.
    if (std::string(c.lines).starts_with("window")) {
      const std::uint8_t window[4] = {settings.windowTop, settings.windowLeft, settings.windowRows,
                                      settings.windowColumns};
      // Vectors compare by content and print their elements on failure, where plain arrays would
      // compare as addresses.
      EXPECT_EQ(std::vector<std::uint8_t>(window, window + 4),
                std::vector<std::uint8_t>(c.window, c.window + 4))
          << c.lines;
    }
  }
}

// Black and white wins over a colour list in the same section, so the whole mono table is expected
// and nothing of "1f,1e".
TEST(GlobalKeys, BlackAndWhiteTakesTheMonoTableAndSkipsColours) {
  ConfigMachine machine;
  const ViewerSettings settings = readGlobal(machine, "vidBlackAndWhite=1\r\ncolors=1f,1e\r\n");
  EXPECT_EQ(settings.colors, monoColors);
}

// Without a file not even the defaults for absent keys are applied. An empty section would have
// cleared the snow bit and set prnLines to 59; here both stay.
TEST(GlobalKeys, NothingIsReadWithoutAFile) {
  ConfigMachine machine;
  ViewerSettings settings = startSettings();
  settings.optionFlags = kOptCgaSnow;
  settings.prnLines = 20;
  readGlobalConfig(settings);
  EXPECT_EQ(settings.optionFlags, kOptCgaSnow);
  EXPECT_EQ(settings.prnLines, 20);
}

// A zero colour is written as an empty field, which explains the three commas at the end: 22
// values and 3 empty fields. Reading the text back turns those into zeros again, so the round trip
// loses nothing.
TEST(ColourList, WrittenFormIsTwentyFiveFields) {
  // Room for the longest list: 25 fields of two digits and 24 commas make 74 characters, and the
  // terminator makes 75.
  char text[80];
  formatColorList(defaultColors, text);
  EXPECT_STREQ(text, "1f,1e,7f,1d,1c,10,3e,30,3f,1f,1f,1f,1f,70,71,71,70,71,71,78,0f,08,,,");
  ui::ColorScheme back{};
  parseColorList(text, back);
  EXPECT_EQ(back, defaultColors);
  // No field is zero here, so none is left empty and the text reaches its full length.
  ui::ColorScheme full;
  full.fill(0xFF);
  formatColorList(full, text);
  EXPECT_EQ(std::string(text).size(), 25u * 2 + 24);
}

// The open database's own settings, as the kernel would answer them.
std::map<std::string, std::string>& databaseSettings() {
  // Static, because the lookup below is installed as a plain function pointer and has no other way
  // to reach a test's settings.
  static std::map<std::string, std::string> settings;
  return settings;
}

// Stands in for the kernel's lookup. It returns 0 on success, 7 for a name that is not set and 8
// when the value with its terminator does not fit: a size of 5 takes at most 4 characters. On 7
// and 8 the caller's buffer is left untouched. Names must match exactly, including case.
int lookupSetting(char* value, const char* name, std::uint16_t size) {
  const auto found = databaseSettings().find(name);
  if (found == databaseSettings().end()) return 7;
  if (found->second.size() >= size) return 8;
  ui::strCopy(value, found->second.c_str());
  return 0;
}

// The machine binds the toolkit afresh, so the lookup goes in after it.
struct DatabaseMachine : ConfigMachine {
  explicit DatabaseMachine(std::uint16_t rows = 25) : ConfigMachine({}, rows) {
    // Clears what an earlier machine's test put in, so a test must fill databaseSettings() after
    // it has constructed its machine.
    databaseSettings().clear();
    ui::uiSetSettingLookup(lookupSetting);
  }
};

class DatabaseSettings : public ::testing::Test {
 protected:
  // The lookup outlives the machine, which is a local of the test body, so it is taken out here
  // before another suite runs.
  void TearDown() override { ui::uiSetSettingLookup(nullptr); }
};

TEST_F(DatabaseSettings, ApplyInOrderWithTheFileSectionLast) {
  DatabaseMachine machine;
  // "Colors" holds the single field 2f, so the other colours are expected to be zero.
  ui::ColorScheme databaseScheme{};
  databaseScheme[0] = 0x2F;
  // Switch values are read as leading digits: "1yes" counts as 1 and sets the no-copy bit, while
  // "yes" has no digit, counts as 0 and leaves the menu bar showing.
  databaseSettings() = {{"Colors", "2f"},        {"Window", "2,4,16,60"}, {"DisableBeep", "1"},
                        {"DisableCopy", "1yes"}, {"DisablePrint", "0"},   {"HideMnuBar", "yes"},
                        {"ThinScrollbar", "1"}};
  machine.writeConfig(
      "[Viewer Global]\r\nvidZoomDisable=1\r\n"
      "[Tour]\r\nwindow=0,0,25,80\r\nvidZoomDisable=1\r\n");
  ViewerSettings settings = startSettings();
  // A mix of bits with different fates. Snow, mouse and blink are outside a database's reach and
  // must survive. No-print is cleared by DisablePrint=0, and the hidden button bar goes because
  // the database does not ask for it.
  settings.optionFlags =
      kOptCgaSnow | kOptNoShadow | kOptNoPrint | kOptHideButtonBar | kOptMouseIgnore | kOptNoBlink;
  // "TOUR" finds the section "[Tour]": section names are matched without regard to case.
  applyDatabaseSettings(settings, "TOUR");
  EXPECT_EQ(settings.colors, databaseScheme);
  // The database's window left room for a shadow (the no-shadow bit went),
  // then the file's section put the full screen back.
  EXPECT_EQ(settings.windowTop, 0);
  EXPECT_EQ(settings.windowRows, 25);
  EXPECT_EQ(settings.windowColumns, 80);
  // The no-shadow bit stays clear although the final window fills the screen, since the file's
  // window does not bring it back. The no-zoom bit comes from the "[Tour]" section, which is
  // applied after the database's own settings.
  EXPECT_EQ(settings.optionFlags, kOptCgaSnow | kOptMouseIgnore | kOptNoBlink | kOptNoBeep |
                                      kOptNoCopy | kOptThinScrollBar | kOptNoZoom);
}

// The window gets a shadow when two columns are free on its right and one
// row below it.
TEST_F(DatabaseSettings, AShadowNeedsTwoColumnsAndOneRowOfRoom) {
  struct Case {
    const char* window;
    bool shadow;
  };
  // On this 25 by 80 screen the windows with a shadow have top plus rows at 23 and left plus
  // columns at 77. One more in either direction loses it: 4 + 74 = 78 columns, or 2 + 22 = 24
  // rows.
  const Case cases[] = {
      {"0,0,23,77", true}, {"0,0,23,78", false}, {"0,0,24,77", false},
      {"1,3,22,74", true}, {"1,4,22,74", false}, {"2,3,22,74", false},
  };
  for (const Case& c : cases) {
    DatabaseMachine machine;
    databaseSettings() = {{"Window", c.window}};
    ViewerSettings settings = startSettings();
    // The bit is set beforehand, so finding it clear shows that applying the settings removed it.
    settings.optionFlags = kOptNoShadow;
    applyDatabaseSettings(settings, "Shadows");
    EXPECT_EQ((settings.optionFlags & kOptNoShadow) == 0, c.shadow) << c.window;
  }
}

TEST_F(DatabaseSettings, WithoutSettingsTheBuiltInsApply) {
  DatabaseMachine machine(50);
  ViewerSettings settings = startSettings();
  // The colours, window and bits set here are all unlike the built-ins, so the checks fail if
  // applying the settings skips a field and leaves the previous database's value in it.
  settings.colors.fill(0x11);
  settings.windowTop = 3;
  settings.windowRows = 9;
  settings.optionFlags = kOptNoShadow | kOptThinCursor | kOptNoZoom;
  applyDatabaseSettings(settings, "No Section");
  EXPECT_EQ(settings.colors, defaultColors);
  EXPECT_EQ(settings.windowTop, 0);
  EXPECT_EQ(settings.windowLeft, 0);
  EXPECT_EQ(settings.windowRows, 50);
  EXPECT_EQ(settings.windowColumns, 80);
  // A full-screen window leaves no room for a shadow: that bit stays.
  EXPECT_EQ(settings.optionFlags, kOptNoShadow);
}

TEST_F(DatabaseSettings, TheFileSectionOverridesAndBlackAndWhiteWins) {
  DatabaseMachine machine;
  // Three outcomes for a database's setting: the colours give way to the mono table, the thin
  // scroll bar is switched off by the file's 0, and the hidden button bar stays because the file
  // does not mention it.
  databaseSettings() = {{"Colors", "2f,2e"}, {"ThinScrollbar", "1"}, {"HideBtnBar", "1"}};
  machine.writeConfig(
      "[tour]\r\nvidThinScrollbar=0\r\nvidNoWinShadow=1\r\nvidBlackAndWhite=1\r\n"
      "colors=1f\r\nwindow=1,1,10,40\r\n");
  ViewerSettings settings = startSettings();
  applyDatabaseSettings(settings, "Tour");
  EXPECT_EQ(settings.colors, monoColors);
  // The no-shadow bit comes from vidNoWinShadow=1. The window of 10 rows and 40 columns would have
  // left room for a shadow.
  EXPECT_EQ(settings.optionFlags, kOptNoShadow | kOptBlackAndWhite | kOptHideButtonBar);
  EXPECT_EQ(settings.windowTop, 1);
  EXPECT_EQ(settings.windowRows, 10);
  EXPECT_EQ(settings.windowColumns, 40);
}

// The beep, zoom and printer-filter switches of "Viewer Global" are the
// user's: every database that becomes current keeps them, one that sets
// them itself sets them only while it is current, and a save writes the
// user's choice back, not the database's.
TEST_F(DatabaseSettings, TheUsersGlobalSwitchesSurviveEveryDatabase) {
  struct Case {
    const char* key;
    const char* databaseSetting;
    std::uint16_t bit;
  };
  const Case cases[] = {
      {"sndBeepDisable", "DisableBeep", kOptNoBeep},
      {"vidZoomDisable", "DisableZoom", kOptNoZoom},
      {"prnFilterBoxChars", "FilterBoxChars", kOptFilterBoxChars},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    DatabaseMachine machine;
    ViewerSettings settings = readGlobal(machine, std::string(c.key) + "=1\r\n");
    // An assertion that ends the test, since the later checks mean nothing if the global key did
    // not set the bit in the first place.
    ASSERT_NE(settings.optionFlags & c.bit, 0);
    databaseSettings() = {};
    applyDatabaseSettings(settings, "Plain");
    EXPECT_NE(settings.optionFlags & c.bit, 0) << "a database without settings";
    ASSERT_EQ(saveConfiguration(0, 1, settings, "Plain", nullptr), SaveResult::saved);
    EXPECT_NE(machine.readFile(machine.configFile()).find(std::string(c.key) + "=1\r\n"),
              std::string::npos);

    // The user turns it off; a database switches it on for itself only.
    settings = readGlobal(machine, std::string(c.key) + "=0\r\n", settings);
    databaseSettings() = {{c.databaseSetting, "1"}};
    applyDatabaseSettings(settings, "Own");
    EXPECT_NE(settings.optionFlags & c.bit, 0) << "the database's own setting";
    // The bit is set in the settings handed to the save, yet 0 is expected in the file: the save
    // has to remember the user's choice apart from the bits now in force.
    ASSERT_EQ(saveConfiguration(0, 1, settings, "Own", nullptr), SaveResult::saved);
    EXPECT_NE(machine.readFile(machine.configFile()).find(std::string(c.key) + "=0\r\n"),
              std::string::npos);
    databaseSettings() = {};
    applyDatabaseSettings(settings, "Plain");
    EXPECT_EQ(settings.optionFlags & c.bit, 0) << "the next database";
  }
}

TEST(ConfigPath, FollowsTheEnvironment) {
  struct Case {
    std::vector<std::string> environment;
    std::string path;
    bool created;
  };
  // 251 characters, which "/MIRVO.INI" brings to 261. The expected path is then empty and not a
  // shortened one, which would name some other file.
  const std::string longDirectory = "/" + std::string(250, 'd');
  // MIRVOINIT wins over the others and names the directory itself, with no "mirvo" below it. Next
  // comes XDG_CONFIG_HOME, which is passed over when it is relative, and then ".config" under
  // HOME. A slash at the end is not doubled. Just the last two kinds of path are marked as
  // directories the program may create.
  const Case cases[] = {
      {{"MIRVOINIT=/etc/mirvo"}, "/etc/mirvo/MIRVO.INI", false},
      {{"MIRVOINIT=/etc/mirvo/", "HOME=/home/u"}, "/etc/mirvo/MIRVO.INI", false},
      {{"XDG_CONFIG_HOME=/cfg", "HOME=/home/u"}, "/cfg/mirvo/MIRVO.INI", true},
      {{"XDG_CONFIG_HOME=relative", "HOME=/home/u"}, "/home/u/.config/mirvo/MIRVO.INI", true},
      {{"HOME=/home/u/"}, "/home/u/.config/mirvo/MIRVO.INI", true},
      {{"MIRVOINIT=" + longDirectory}, "", false},  // too long: no file at all
  };
  for (const Case& c : cases) {
    // Each row names at least one of the three variables, so the fixture adds no MIRVOINIT of its
    // own. The path is built in the machine's constructor.
    ConfigMachine machine(c.environment);
    EXPECT_EQ(configState().path, c.path) << c.environment[0];
    EXPECT_EQ(configState().createDirectory, c.created) << c.environment[0];
  }
}

class Saving : public ::testing::Test {
 protected:
  // Tests of this suite tick these two menu items, and the save reads them, so they are unticked
  // again before the next test.
  void TearDown() override {
    ui::menuSetChecked(kItemStartupFile, 0);
    ui::menuSetChecked(kItemBlackAndWhite, 0);
  }
};

TEST_F(Saving, ANewFileStartsWithTheGlobalSectionInItsOwnDirectory) {
  const std::string home = mirvo::test::makeTempDirectory("mirvo-config");
  // HOME is also the machine's own directory, so its destructor removes everything the save
  // creates below it. Neither ".config" nor "mirvo" exists yet.
  ConfigMachine machine({"HOME=" + home}, 25, home);
  ViewerSettings settings = startSettings();
  // No database has been applied, so these bits are taken as the user's own and appear as 1 in the
  // file.
  settings.optionFlags = kOptNoZoom | kOptNoBeep;
  settings.windowTop = 2;
  settings.windowRows = 20;
  EXPECT_EQ(saveConfiguration(0, 1, settings, "Tour", "/data/tour.qdb"), SaveResult::saved);
  const std::string path = home + "/.config/mirvo/MIRVO.INI";
  EXPECT_EQ(machine.readFile(path),
            "\r\n[Viewer Global]\r\n"
            "window=2,0,20,80\r\n"
            "vidBlackAndWhite=0\r\n"
            "manExtensions=Qdb H! Hlp TXT\r\n"
            "prnFilterBoxChars=0\r\n"
            "prnSetup=\r\n"
            "prnLines=59\r\n"
            "prnName=PRN\r\n"
            "sndBeepDisable=1\r\n"
            "vidNoBlinkClrs=0\r\n"
            "vidZoomDisable=1\r\n"
            "vidCtlCgaSnow=0\r\n");
  ASSERT_EQ(recordedMessages().size(), 1u);
  // 35 columns, or wide enough for the path with the frame and a blank each side.
  EXPECT_EQ(recordedMessages()[0].width, std::max<int>(35, static_cast<int>(path.size()) + 4));
  EXPECT_EQ(recordedMessages()[0].height, 5);
  EXPECT_EQ(recordedMessages()[0].row1, "Configuration saved in:");
  EXPECT_EQ(recordedMessages()[0].row2, path);
}

TEST_F(Saving, TwiceGivesTheSameFileAndKeepsWhatItDoesNotWrite) {
  ConfigMachine machine;
  // The old text ends in a Ctrl-Z with no line end before it. The save drops that byte and the
  // window lines of both sections, because a full-screen window is not written. Comments, the
  // other section and keys it does not write, such as mouIgnore and bkmk1, are kept.
  machine.writeConfig(
      "; my settings\r\n[Viewer Global]\r\n;keep\r\nmouIgnore=1\r\nwindow=1,1,10,10\r\n"
      "[Other]\r\nx=1\r\n[tour]\r\nbkmk1=3,0,Intro\r\nwindow=1,1,10,10\x1a");
  ui::menuSetChecked(kItemStartupFile, 1);
  // The settings have no black-and-white bit, so the vidBlackAndWhite=1 expected below comes from
  // this menu item.
  ui::menuSetChecked(kItemBlackAndWhite, 1);
  ViewerSettings settings = startSettings();  // full screen
  ASSERT_EQ(saveConfiguration(1, 1, settings, "Tour", "/data/tour.qdb"), SaveResult::saved);
  const std::string once = machine.readConfig();
  EXPECT_EQ(once,
            "; my settings\r\n[Viewer Global]\r\n;keep\r\n"
            "vidBlackAndWhite=1\r\n"
            "colors=1f,1e,7f,1d,1c,10,3e,30,3f,1f,1f,1f,1f,70,71,71,70,71,71,78,0f,08,,,\r\n"
            "manStartupFile=/data/tour.qdb\r\n"
            "manExtensions=Qdb H! Hlp TXT\r\n"
            "prnFilterBoxChars=0\r\n"
            "prnSetup=\r\n"
            "prnLines=59\r\n"
            "prnName=PRN\r\n"
            "sndBeepDisable=0\r\n"
            "vidNoBlinkClrs=0\r\n"
            "vidZoomDisable=0\r\n"
            "vidCtlCgaSnow=0\r\n"
            "mouIgnore=1\r\n"
            "[Other]\r\nx=1\r\n[tour]\r\n"
            "colors=1f,1e,7f,1d,1c,10,3e,30,3f,1f,1f,1f,1f,70,71,71,70,71,71,78,0f,08,,,\r\n"
            "vidZoomDisable=0\r\n"
            "bkmk1=3,0,Intro\r\n");
  // The first save put its keys ahead of the kept ones, and the second must find and replace them
  // where they stand. Otherwise entries would double or change places with every save.
  ASSERT_EQ(saveConfiguration(1, 1, settings, "Tour", "/data/tour.qdb"), SaveResult::saved);
  EXPECT_EQ(machine.readConfig(), once);
}

TEST_F(Saving, FailuresSayWhatHappenedAndKeepTheOldFile) {
  const std::string before = "[Viewer Global]\r\nprnLines=40\r\n";
  struct Case {
    std::uint8_t function;
    SaveResult result;
    int width;
    int height;
    const char* row1;
    bool hasRow2;
  };
  // A failed open gives a box of one line. The failed saves give one with a second row that is
  // present but empty, hence the height of 5 and hasRow2 true while the text is "".
  const Case cases[] = {
      {0x3D, SaveResult::openFailed, 40, 4, "Unable to open configuration file.", false},
      {0x5A, SaveResult::saveFailed, 35, 5, "Unable to save configuration.", true},
      {0x40, SaveResult::saveFailed, 35, 5, "Unable to save configuration.", true},
      {0x56, SaveResult::saveFailed, 35, 5, "Unable to save configuration.", true},
  };
  for (const Case& c : cases) {
    ConfigMachine machine;
    machine.writeConfig(before);
    // The first open is the lock file's.
    const int after = c.function == 0x3D ? 1 : 0;
    platform::emudosAddFault(machine.pc(), {.function = c.function, .after = after});
    EXPECT_EQ(saveConfiguration(1, 1, startSettings(), "Tour", "/t.qdb"), c.result);
    EXPECT_EQ(machine.readConfig(), before);
    // A temporary file left behind would appear in this list; the lock file is filtered out by
    // names().
    EXPECT_EQ(machine.names(), std::vector<std::string>{"MIRVO.INI"});
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].width, c.width);
    EXPECT_EQ(recordedMessages()[0].height, c.height);
    EXPECT_EQ(recordedMessages()[0].row1, c.row1);
    EXPECT_EQ(recordedMessages()[0].hasRow2, c.hasRow2);
    EXPECT_EQ(recordedMessages()[0].row2, "");
  }
}

TEST_F(Saving, WithoutADatabaseOnlyTheGlobalSectionIsWritten) {
  ConfigMachine machine;
  machine.writeConfig("[Viewer Global]\r\n");
  ui::menuSetChecked(kItemStartupFile, 1);
  ViewerSettings settings = startSettings();
  // A null name means that no database is open, so the save has no section of its own to write
  // besides the global one.
  applyDatabaseSettings(settings, nullptr);
  EXPECT_EQ(saveConfiguration(1, 1, settings, nullptr, nullptr), SaveResult::saved);
  const std::string text = machine.readConfig();
  // The startup item is ticked but there is no database path, so the key is written with an empty
  // value.
  EXPECT_NE(text.find("manStartupFile=\r\n"), std::string::npos);
  // The search starts at 2 to pass over a line end and header at the very start, as a newly made
  // file has; a match further on would be a second section.
  EXPECT_EQ(text.find("\r\n[", 2), std::string::npos) << text;  // no second section
}

TEST_F(Saving, AFileThatCannotBeMadeIsReported) {
  const std::string home = mirvo::test::makeTempDirectory("mirvo-config");
  ConfigMachine machine({"HOME=" + home}, 25, home);
  // A plain file where the directory should be.
  machine.writeFile(home + "/.config", "not a directory");
  EXPECT_EQ(saveConfiguration(1, 1, startSettings(), "Tour", "/t.qdb"), SaveResult::saveFailed);
  ASSERT_EQ(recordedMessages().size(), 1u);
  EXPECT_EQ(recordedMessages()[0].row1, "Unable to save configuration.");
}

TEST_F(Saving, TheBoxShowsTheWholePathAndWaitsForTheUser) {
  // A relative MIRVOINIT keeps the path the same from run to run.
  const std::string relative = "settings-of-the-hypertext-viewer/for-this-user";
  ConfigMachine machine({"MIRVOINIT=" + relative});
  // DOS works in the machine's directory, so the relative path starts there. It has to be made by
  // hand, as a directory named by MIRVOINIT is not created by the program.
  std::filesystem::create_directories(machine.directory() + "/" + relative);
  // Puts the real message box in place of the recorder that the fixture installed, since this test
  // looks at the screen.
  setConfigMessageHook(showConfigMessage);
  machine.ui().drawPage();
  // Starts with a value other than the expected one, so the last check fails if the save never ran
  // to its end.
  SaveResult result = SaveResult::openFailed;
  machine.ui().machine.start(
      [&] { result = saveConfiguration(0, 1, startSettings(), "Tour", "/t.qdb"); });
  // The save is still waiting inside the box here, with its call unfinished. The screen has to be
  // compared before Enter is sent, because the key lets the call return.
  EXPECT_TRUE(mirvo::test::matchesGolden("config-saved", machine.ui().screen()));
  machine.ui().machine.key("enter");
  machine.ui().machine.run();
  EXPECT_TRUE(machine.ui().machine.finished());
  EXPECT_EQ(result, SaveResult::saved);
  setConfigMessageHook(recordMessage);
}

}  // namespace
}  // namespace mirvo::config::test
