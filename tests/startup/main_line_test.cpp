// The main line: option handling, the start database, the page buffer, the
// first page, the screen and every start-up message and exit code. The
// viewer's session is the stand-in of tests/navigation, which opens the
// start database as the viewer does and runs the test's script.
#include "startup/main_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "config/colors.h"
#include "mirvo_version.h"
#include "navigation/backtrack.h"
#include "navigation/navigation_fixture.h"
#include "resident/install.h"
#include "resident/resident_kernel.h"
#include "resident/startup_code.h"
#include "vocabulary/commands.h"

namespace mirvo::test {
namespace {

struct Outcome {
  int code = -1;
  std::string error;             // what went to standard error
  std::string databaseName;      // what the viewer was started on
  std::uint16_t bufferSize = 0;  // its page buffer
  std::vector<std::int16_t> firstPages;
  std::string keyword;
  std::string screenInitial, screenBefore, screenAfter;
};

class MainLineTest : public ::testing::Test {
 protected:
  MainLineTest() : directory(temporaryDirectory()) {}
  ~MainLineTest() override { std::filesystem::remove_all(directory); }

  std::string put(const std::string& name, const std::string& bytes) {
    writeFile(directory + name, bytes);
    return directory + name;
  }

  // Runs the program with `arguments` in a new PC whose current directory
  // is work/, with MIRVOPATH at lib/ and the data directory at data/ (both
  // under the test's directory) unless `environment` says otherwise.
  Outcome run(std::vector<std::string> arguments, std::vector<std::string> environment = {},
              const std::function<int(std::int16_t)>& session = nullptr,
              platform::HeadlessOptions options = {}) {
    std::filesystem::create_directories(directory + "work");
    std::vector<std::string> variables = {"MIRVOPATH={dir}lib", "MIRVO_DATA_DIR={dir}data/",
                                          "MIRVOINIT={dir}config/"};
    for (const std::string& v : environment) {
      const std::string name = v.substr(0, v.find('='));
      std::erase_if(variables, [&](const std::string& old) { return old.starts_with(name + "="); });
      if (v.find('=') != std::string::npos && v.back() != '=') variables.push_back(v);
    }
    platform::HeadlessOptions base = withDirectory(directory, variables);
    options.dosConfig.environment = base.dosConfig.environment;
    options.dosConfig.currentDirectory = directory + "work";
    options.dosConfig.programPath = directory + "bin/mirvo";
    std::FILE* errors = std::tmpfile();
    options.dosConfig.stderrFd = fileno(errors);

    Outcome outcome;
    {
      platform::HeadlessPc machine(options);
      forgetModules();
      startup::viewerEntry() = fakeViewerEntry();
      resident::residentReset();
      if (residentHost) {
        machine.pc().attach(resident::kResidentHostDevice, std::make_unique<platform::PcDevice>());
      }
      if (residentElsewhere) {
        // As the host links a copy started in a resident copy's shell: the
        // installation check on int 2Fh is answered by that copy.
        platform::Pc& pc = machine.pc();
        const platform::RealAddress previous = pc.vector(0x2F);
        pc.setVector(0x2F,
                     pc.addEntry("resident elsewhere", [&pc, previous](platform::Registers& r) {
                       if (r.ax == 0xEE00) {
                         r.ax = 0x00FF;
                         return;
                       }
                       pc.callFar(previous, r);
                     }));
      }
      fakeViewer().onRunSession = [&](std::int16_t first) {
        outcome.screenBefore = machine.screen();
        return session ? session(first) : 0;
      };
      // The user's screen: a line of text and the cursor below it.
      const char* user = "$ mirvo";
      for (int i = 0; user[i] != '\0'; ++i) {
        machine.memory().write8(platform::RealAddress{0xB800, static_cast<std::uint16_t>(2 * i)},
                                static_cast<std::uint8_t>(user[i]));
      }
      outcome.screenInitial = machine.screen();
      arguments.insert(arguments.begin(), "mirvo");
      std::vector<const char*> argv;
      for (const std::string& a : arguments) argv.push_back(a.c_str());
      const int argc = static_cast<int>(argv.size());
      const char* const* args = argv.data();
      outcome.code = machine.pc().runProgram([&] {
        resident::startupEntry(startup::startupMain, argc, args);
        return 0;
      });
      outcome.databaseName = context::session().settings.databaseName;
      outcome.bufferSize = context::session().settings.bufferSize;
      outcome.firstPages = fakeViewer().sessionFirstPages;
      outcome.keyword = context::session().keyword;
      outcome.screenAfter = machine.screen();
      forgetModules();
      startup::viewerEntry() = startup::realViewerEntry();
      kernel::nearHeap() = kernel::NearHeap{};
    }
    std::rewind(errors);
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, errors)) > 0)
      outcome.error.append(buffer, got);
    std::fclose(errors);
    return outcome;
  }

  std::string directory;
  bool residentHost = false;       // the PC outlives the program under a shell
  bool residentElsewhere = false;  // a resident copy answers through int 2Fh
};

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A database whose home page is "<title> home", with a colour title page
// when asked.
std::string database(const std::string& title, bool titlePage = false) {
  std::string source = "@title " + title + "\n@page " + title + " home\n@as home\nHome.\n";
  if (titlePage) source += "@page " + title + " title\n@titlepage\n@as title-color\nTitle.\n";
  return compileSource(source);
}

TEST_F(MainLineTest, TheStartDatabaseIsTheNamedFileOrAFileListEntry) {
  const std::string first = put("lib/first.qdb", database("First"));
  const std::string manual = put("lib/manual.hlp", database("Manual"));
  const std::string elsewhere = put("elsewhere/guide.qdb", database("Guide"));
  const std::string odd = put("elsewhere/odd.dat", database("Odd"));
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{}, first},  // the first database the search finds
      // A host path keeps its case: upper case is only for comparing names.
      {{"/M=" + elsewhere}, elsewhere},
      {{"/M=" + directory + "elsewhere/guide"}, directory + "elsewhere/guide.Qdb"},
      {{"/M=" + odd}, odd},  // any file that is a database
      {{"/M=" + manual}, manual},
      {{"/M=" + upper(manual)}, upper(manual)},  // found without regard to case
      // A path given as it stands: an existing file, or one with a "/"
      // that ends in a database extension.
      {{elsewhere}, elsewhere},
      {{"../elsewhere/guide.qdb"}, "../elsewhere/guide.qdb"},
      {{"../elsewhere/odd.dat"}, "../elsewhere/odd.dat"},
      {{"topic", elsewhere}, elsewhere},
      {{"/m=manual.hlp"}, manual},  // an entry's file name
      {{"/M=MANUAL"}, manual},      // an entry's file name without its extension
      {{"/M= first"}, first},       // blanks after the "=" are skipped
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.code, 0) << c.arguments.size() << " " << outcome.error;
    EXPECT_EQ(outcome.databaseName, c.expected);
    EXPECT_EQ(outcome.error, "");
  }
}

TEST_F(MainLineTest, TheConfiguredStartFileIsUsedWhileItExists) {
  put("lib/first.qdb", database("First"));
  const std::string guide = put("elsewhere/guide.qdb", database("Guide"));
  put("config/MIRVO.INI", "[Viewer Global]\nmanStartupFile=" + guide + "\n");
  EXPECT_EQ(run({}).databaseName, guide);
  std::filesystem::remove(guide);
  EXPECT_EQ(run({}).databaseName, directory + "lib/first.qdb");
}

// manRememberPlace=1: a bare start opens the last database at the last
// page (pushed with its scroll position, then cmdBacktrack shows it); a
// place that no longer fits, a named database, a keyword or the option off
// start as ever.
TEST_F(MainLineTest, ABareStartGoesBackToTheLastPlace) {
  const std::string first = put("lib/first.qdb", database("First"));
  const std::string guide =
      put("elsewhere/guide.qdb",
          compileSource("@title Guide\n@page Guide home\n@as home\nHome.\n@page Guide second\n"
                        "Second.\n"));
  const struct {
    const char* what;
    const char* remember;
    std::string lastFile;
    const char* lastPage;
    std::vector<std::string> arguments;
    std::string database;
    std::int16_t firstPage;  // cmdBacktrack: the place was pushed
  } cases[] = {
      {"the place", "1", guide, "1,4,Guide second", {}, guide, cmdBacktrack},
      {"blanks as a bookmark has them",
       "1",
       guide,
       "1 , 4 , Guide second",
       {},
       guide,
       cmdBacktrack},
      {"the page has another name", "1", guide, "1,4,Old second", {}, guide, pgHome},
      {"the page is gone", "1", guide, "7,0,Guide second", {}, guide, pgHome},
      {"no page", "1", guide, "", {}, guide, pgHome},
      {"the file is gone",
       "1",
       directory + "elsewhere/gone.qdb",
       "1,4,Guide second",
       {},
       first,
       pgHome},
      {"the file is no database",
       "1",
       directory + "config/MIRVO.INI",
       "1,4,Guide second",
       {},
       first,
       pgHome},
      {"a database named", "1", guide, "1,4,Guide second", {"/M=" + first}, first, pgHome},
      {"a keyword", "1", guide, "1,4,Guide second", {"second"}, first, cmdTopicSearch},
      {"the option off", "0", guide, "1,4,Guide second", {}, first, pgHome},
  };
  for (const auto& c : cases) {
    put("config/MIRVO.INI", std::string("[Viewer Global]\nmanRememberPlace=") + c.remember +
                                "\nmanLastFile=" + c.lastFile + "\nmanLastPage=" + c.lastPage +
                                "\n");
    navigation::BacktrackEntry pushed;
    const Outcome outcome = run(c.arguments, {}, [&](std::int16_t) {
      pushed = navigation::backtrackCurrent();
      return 0;
    });
    EXPECT_EQ(outcome.code, 0) << c.what << " " << outcome.error;
    EXPECT_EQ(outcome.databaseName, c.database) << c.what;
    EXPECT_EQ(outcome.firstPages, std::vector<std::int16_t>{c.firstPage}) << c.what;
    if (c.firstPage == cmdBacktrack) {
      EXPECT_EQ(pushed.pageNumber, 1) << c.what;
      EXPECT_EQ(pushed.scrollTop, 4) << c.what;
    }
  }
}

// At the end of a session the place is written into "Viewer Global" (the
// full path, the page, its scroll position and its name); a text file or a
// generated list is no place, and with the option off nothing is written.
TEST_F(MainLineTest, TheSessionsEndIsKeptAsTheLastPlace) {
  const std::string guide =
      put("lib/guide.qdb",
          compileSource("@title Guide\n@page Guide home\n@as home\nHome.\n@page Guide second\n"
                        "Second.\n"));
  const auto endAt = [](std::int16_t page, std::int16_t scrollTop) {
    return [page, scrollTop](std::int16_t) {
      if (page >= 0) {
        EXPECT_EQ(kernel::kdbLoadPage(static_cast<std::uint16_t>(page)), kernel::KdbResult::ok);
        context::copyCurrentPage();
      } else {
        context::session().currentPage.pageNumber = page;
      }
      context::pageWindow().scrollTop = scrollTop;
      return 0;
    };
  };
  put("config/MIRVO.INI", "[Viewer Global]\nmanRememberPlace=1\n");
  run({"/M=" + guide}, {}, endAt(1, 3));
  std::string kept = readFile(directory + "config/MIRVO.INI");
  EXPECT_NE(kept.find("manLastFile=" + std::filesystem::canonical(guide).string() + "\r\n"),
            std::string::npos)
      << kept;
  EXPECT_NE(kept.find("manLastPage=1,3,Guide second\r\n"), std::string::npos) << kept;
  // A generated list (a negative page) leaves the place as it was.
  run({}, {}, endAt(cmdHistoryList, 0));
  EXPECT_EQ(readFile(directory + "config/MIRVO.INI"), kept);
  put("config/MIRVO.INI", "[Viewer Global]\nmanRememberPlace=0\n");
  run({"/M=" + guide}, {}, endAt(1, 3));
  EXPECT_EQ(readFile(directory + "config/MIRVO.INI"), "[Viewer Global]\nmanRememberPlace=0\n");
}

TEST_F(MainLineTest, ThePageBufferHoldsTheLargestFileFound) {
  put("lib/first.qdb", database("First"));
  put("data/large.txt", "x\r\n" + std::string(29999, 'x'));
  put("data/help.qdb", database("Help"));
  const Outcome outcome = run({});
  EXPECT_EQ(outcome.bufferSize, 30002 + 30002 / 16);
  // A start database off the searched extensions is still given room.
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "Line " + std::to_string(i * 7919) + " of the big page.\n";
  const std::string big =
      put("elsewhere/big.dat", compileSource("@title Big\n@page Home\n@as home\n" + lines));
  std::filesystem::remove(directory + "data/large.txt");
  std::uint16_t bigSize = 0;
  {
    platform::HeadlessPc machine(withDirectory(directory));
    ASSERT_EQ(kernel::kdbProbe(big.c_str(), &bigSize, nullptr), kernel::KdbResult::ok);
  }
  ASSERT_GT(bigSize, run({}).bufferSize);
  EXPECT_EQ(run({"/M=" + big}).bufferSize, bigSize);
}

TEST_F(MainLineTest, TheFirstPage) {
  put("lib/first.qdb", database("First"));
  put("lib/titled.qdb", database("Titled", true));
  struct Case {
    std::vector<std::string> arguments;
    platform::AdapterClass adapter;
    std::int16_t first;
    const char* keyword;
  };
  const Case cases[] = {
      // No title page at all: the home page.
      {{"/M=FIRST"}, platform::AdapterClass::vga, pgHome, ""},
      // The colour title page is page 1 of Titled.
      {{"/M=TITLED"}, platform::AdapterClass::vga, 1, ""},
      // Monochrome and CGA take the monochrome one, which Titled lacks.
      {{"/M=TITLED"}, platform::AdapterClass::mda, pgHome, ""},
      {{"/M=TITLED"}, platform::AdapterClass::cga, pgHome, ""},
      {{"/M=TITLED", "/Q"}, platform::AdapterClass::vga, pgHome, ""},
      {{"/M=TITLED", "two words", "/q"}, platform::AdapterClass::vga, cmdTopicSearch, "TWO WORDS"},
      {{"one", "two"}, platform::AdapterClass::vga, cmdTopicSearch, "TWO"},
  };
  for (const Case& c : cases) {
    platform::HeadlessOptions options;
    options.adapter = c.adapter;
    std::vector<navigation::BacktrackEntry> stack;
    const Outcome outcome = run(
        c.arguments, {},
        [&](std::int16_t) {
          // The two permanent entries, leaving (bottom) and home.
          for (int i = 0; i < 3; ++i) {
            navigation::backtrackPop();
            stack.push_back(navigation::backtrackCurrent());
          }
          return 0;
        },
        options);
    ASSERT_EQ(outcome.code, 0) << outcome.error;
    EXPECT_EQ(outcome.firstPages, std::vector<std::int16_t>{c.first}) << c.arguments.front();
    EXPECT_EQ(outcome.keyword, c.keyword);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[0].pageNumber, pgHome);
    EXPECT_EQ(stack[1].pageNumber, cmdExit);
    EXPECT_EQ(stack[2].pageNumber, cmdExit);
    EXPECT_EQ(stack[0].linkIndex, -1);
  }
}

TEST_F(MainLineTest, MessagesAndExitCodes) {
  const std::string usage =
      "\r\nHypertext Viewer Version " + std::string(kVersion) +
      "\r\nCopyright (c) 2026 the MIRVO developers; MIT License.\r\n\r\n"
      "mirvo [lookup] [/M=file[.qdb]] [/B] [/H] [/I[swap]] [/K=key1[,key2]] [/U] [/Q]\r\n";
  const std::string invalid = "Unknown or invalid command option.\r\n" + usage;
  const std::string noFiles =
      "No hypertext files found.\r\nUse export MIRVOPATH=/path/to/databases to ensure files are "
      "found.\r\n";
  struct Case {
    std::vector<std::string> arguments;
    bool databases;
    int code;
    std::string errorStart;
  };
  const Case cases[] = {
      {{"/x"}, true, 1, invalid},
      {{"/"}, true, 1, invalid},
      {{"/M=NOSUCH"}, true, 1, "File 'NOSUCH' not found or not a hypertext file.\r\n"},
      {{"/M=NOSUCH", "/Q"}, true, 1, ""},
      {{}, false, 1, noFiles},
      {{"/QUIET"}, false, 1, ""},
      {{"/?"}, true, 1, usage},
      {{"/U"}, true, 1, "Can't uninstall: Currently not resident in memory.\r\n"},
      {{"/I"},
       true,
       1,
       "Resident mode is not yet available here: there is no shell for it to pop up over.\r\n"},
      {{"/ID"},
       true,
       1,
       "Resident mode is not yet available here: there is no shell for it to pop up over.\r\n"},
      {{"/IE"}, true, 1, "Unable to go RAM-resident using requested option.\r\n" + usage},
      {{"/I=X"}, true, 1, "Unable to go RAM-resident using requested option.\r\n" + usage},
      {{"/IZ"}, true, 1, invalid},
      {{"/K=H"}, true, 1, invalid},
      {{"/K=CF10,NONE"}, true, 0, ""},
      {{"/L=\"ab\",\"cd\""}, true, 0, ""},
      {{"/L=ab"}, true, 1, invalid},
      {{"/L=\"ab\"x\"cd\""}, true, 1, invalid},
      {{"/b/h"}, true, 0, ""},
      // The host's option forms are options, never topics.
      {{"--bogus"}, true, 1, invalid},
      {{"-x"}, true, 1, invalid},
      // A path that names no file is reported as given, in its case.
      {{"/no/Such/Guide.qdb"},
       true,
       1,
       "File '/no/Such/Guide.qdb' not found or not a hypertext file.\r\n"},
      {{"./Missing.Hlp"}, true, 1, "File './Missing.Hlp' not found or not a hypertext file.\r\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(directory + "lib");
    if (c.databases) put("lib/first.qdb", database("First"));
    const Outcome outcome = run(c.arguments);
    const std::string what = c.arguments.empty() ? "(none)" : c.arguments.front();
    EXPECT_EQ(outcome.code, c.code) << what;
    EXPECT_EQ(outcome.error.substr(0, c.errorStart.size()), c.errorStart) << what;
    if (c.errorStart.empty()) EXPECT_EQ(outcome.error, "") << what;
  }
}

// /U in the shell a resident copy runs cannot remove that copy, but it is
// an uninstall attempt by a resident copy all the same: it ends with 0.
TEST_F(MainLineTest, UninstallFromTheResidentShellEndsWithZero) {
  put("lib/first.qdb", database("First"));
  residentElsewhere = true;
  const Outcome outcome = run({"/U"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.error,
            "Can't uninstall from the shell the resident viewer runs: leave the shell (exit) to "
            "remove it.\r\n");
}

// A variable left over in an unrelated shell is no resident copy.
TEST_F(MainLineTest, AnInheritedVariableIsNoResidentCopy) {
  put("lib/first.qdb", database("First"));
  const Outcome outcome = run({"/U"}, {"MIRVO_RESIDENT=1", "MIRVO_SOCKET=/nowhere/resident.sock"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.error, "Can't uninstall: Currently not resident in memory.\r\n");
}

TEST_F(MainLineTest, OptionsReachTheSettingsTheViewerStartsWith) {
  put("lib/first.qdb", database("First"));
  ASSERT_EQ(run({"/b/h", "/K=CF10,NONE", "/L=\".,\",\";:"}).code, 0);
  const startup::StartupState& state = startup::startupState();
  EXPECT_NE(state.settings.optionFlags & config::kOptBlackAndWhite, 0);
  EXPECT_EQ(state.settings.colors, config::monoColors);
  EXPECT_TRUE(state.maximumLines);
  EXPECT_EQ(state.hotKeys.popUp, 0x0444);
  EXPECT_EQ(state.hotKeys.lookup, 0);
  EXPECT_STREQ(state.leftDelimiters, ".,");
  EXPECT_STREQ(state.rightDelimiters, ";:");  // the closing quote may be missing
  // Without /B a colour screen takes the colour scheme.
  ASSERT_EQ(run({}).code, 0);
  EXPECT_EQ(startup::startupState().settings.colors, config::defaultColors);
}

TEST_F(MainLineTest, ThePageBufferAndTheStartFileCanFail) {
  put("lib/first.qdb", database("First"));
  // The search's transfer area is the first DOS block the program takes,
  // the page buffer the second.
  platform::HeadlessOptions options;
  options.dosConfig.faults.push_back({.function = 0x48,
                                      .after = 1,
                                      .persistent = true,
                                      .error = platform::DosError::insufficientMemory});
  Outcome outcome = run({}, {}, nullptr, options);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.error, "Not enough memory.\r\n\r\n");
  EXPECT_TRUE(outcome.firstPages.empty());

  // A configured start file that is there but is no database.
  const std::string spoilt = put("elsewhere/spoilt.qdb", "not a database");
  put("config/MIRVO.INI", "[Viewer Global]\nmanStartupFile=" + spoilt + "\n");
  outcome = run({});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.error, "File error in '" + spoilt + "'.\r\n");
  outcome = run({"/q"});
  EXPECT_EQ(outcome.code, 5);
  EXPECT_EQ(outcome.error, "");

  // A database without a home page: what is wrong with the file, and in
  // quiet mode the kernel's own code.
  const std::string homeless = put(
      "elsewhere/homeless.qdb", compileSource("@title Homeless\n@page Topics\n@as index\nText.\n"));
  put("config/MIRVO.INI", "[Viewer Global]\nmanStartupFile=" + homeless + "\n");
  outcome = run({});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.error, "File '" + homeless + "' has no home page.\r\n");
  outcome = run({"/q"});
  EXPECT_EQ(outcome.code, 7);
  EXPECT_EQ(outcome.error, "");
}

TEST_F(MainLineTest, ASessionErrorEndsWithItsMessageOrQuietlyWithItsCode) {
  put("lib/first.qdb", database("First"));
  const auto fails = [](std::int16_t) { return 7; };
  Outcome outcome = run({}, {}, fails);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.error, "Viewer internal error #7\r\n");
  outcome = run({"/Q"}, {}, fails);
  EXPECT_EQ(outcome.code, 7);
  EXPECT_EQ(outcome.error, "");
}

TEST_F(MainLineTest, TheUsersScreenComesBackUnlessTheLastPageIsKept) {
  put("lib/first.qdb", database("First"));
  const auto draws = [](std::int16_t) {
    ui::vidClearScreen(0x1F);
    ui::vidPutString("page", 5, 5, 0x1F);
    return 0;
  };
  const Outcome restored = run({}, {}, draws);
  ASSERT_EQ(restored.code, 0);
  EXPECT_EQ(restored.screenAfter.find("page"), std::string::npos);
  EXPECT_EQ(restored.screenAfter, restored.screenInitial);
  EXPECT_NE(restored.screenInitial.find("$ mirvo"), std::string::npos);

  const Outcome kept = run({}, {}, [&](std::int16_t first) {
    draws(first);
    context::session().runFlags |= config::kRunKeepScreen;
    return 0;
  });
  ASSERT_EQ(kept.code, 0);
  EXPECT_NE(kept.screenAfter.find("page"), std::string::npos);
}

}  // namespace
}  // namespace mirvo::test

namespace mirvo::test {
namespace {

TEST_F(MainLineTest, InstallGoesResidentOverAHostAndReports) {
  put("lib/first.qdb", database("First"));
  residentHost = true;
  const struct {
    std::vector<std::string> arguments;
    std::size_t sessions;
    std::vector<std::string> reported;
    std::vector<std::string> absent;
  } cases[] = {
      {{"/I"},
       1,
       {"RAM-resident hypertext viewer is now active.", "K other swapping storage.\r\n",
        "Initial hypertext manual: ", "Use <Alt>+<H> or <Alt>+<L> to pop up.\r\n",
        "Use mirvo /U to remove from memory.\r\n"},
       {}},
      {{"/IC", "/K=CF1,NONE"}, 1, {"Use <Ctrl>+<F1> to pop up.\r\n"}, {" or "}},
      {{"/I", "/Q"}, 0, {}, {"RAM-resident"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.code, 0) << outcome.error;
    EXPECT_EQ(outcome.firstPages.size(), c.sessions);
    for (const std::string& text : c.reported) {
      EXPECT_NE(outcome.error.find(text), std::string::npos) << text << " in " << outcome.error;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(outcome.error.find(text), std::string::npos) << text;
    }
    EXPECT_TRUE(resident::residentInstalled());
    resident::residentReset();
  }
}

// Each swapping install through the main line: the page buffer goes
// behind the viewer's image and the report names the medium.
TEST_F(MainLineTest, SwappingInstallsReportTheirMedium) {
  put("lib/first.qdb", database("First"));
  residentHost = true;
  std::filesystem::create_directories(directory + "private");
  const struct {
    const char* option;
    const char* medium;
  } cases[] = {{"/IE", "EMS"}, {"/IX", "XMS"}, {"/ID", "disk"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    platform::HeadlessOptions options;
    options.emsPages = 64;
    options.xmsKilobytes = 1024;
    options.privateDirectory = directory + "private";
    const Outcome outcome = run({c.option, "/Q"}, {}, nullptr, options);
    EXPECT_EQ(outcome.code, 0) << outcome.error;
    EXPECT_TRUE(resident::residentInstalled());
    resident::residentReset();
    const Outcome reported = run({c.option}, {}, nullptr, options);
    EXPECT_NE(reported.error.find(std::string("K ") + c.medium + " swapping storage.\r\n"),
              std::string::npos)
        << reported.error;
    resident::residentReset();
  }
}

}  // namespace
}  // namespace mirvo::test
