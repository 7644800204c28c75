/*
 * Runs the mirvoc command line inside the test process and checks the exit code, the messages and
 * the files it leaves. Most tests write small sources into a temporary directory, pass an argument
 * list to mirvocMain with string streams in place of standard output and error, then search the
 * captured text or compare files byte for byte. The captured text belongs to the latest run, so
 * its checks have to come before the next run. The last test works without the fixture, on a FIFO,
 * a device and a directory given where a file is expected.
 */
#include "authoring/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "authoring/source_parser.h"
#include "support/temp_dir.h"

namespace mirvo::authoring {
namespace {

namespace fs = std::filesystem;

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = mirvo::test::makeTempDirectory("mirvoc-test");
    // A fatal failure in SetUp keeps the test body from running. With an empty dir_, path("a.mvs")
    // would be a relative name and the sources would land in the working directory.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& text) const {
    // Binary mode writes the bytes as given, which the column and byte comparisons rely on. The
    // temporary stream closes at the end of the statement, so the file is complete before the next
    // run reads it. The directory part of a name must already exist.
    std::ofstream(path(name), std::ios::binary) << text;
  }
  // The arguments start at the first real one, with no program name before it. Fresh streams
  // replace out_ and err_ on each call, so an empty out_ means this run printed nothing.
  int run(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = mirvocMain(args, out, err);
    out_ = out.str();
    err_ = err.str();
    return code;
  }

  fs::path dir_;
  std::string out_, err_;
};

TEST_F(CommandLine, CompilesDumpsAndDecompiles) {
  put("a.mvs", "@title CLI\n@page Home\n@as home\nHello {*world*}.\n");
  put("b.mvs", "@page Second\nMore {Home}.\n");
  ASSERT_EQ(run({path("a.mvs"), path("b.mvs"), "-o", path("x.qdb")}), kExitSuccess) << err_;
  // One page from each source: the files are joined into one database, which is also what lets
  // {Home} in b.mvs reach page 0 from a.mvs.
  EXPECT_NE(out_.find("2 pages"), std::string::npos);
  ASSERT_EQ(run({"--dump", path("x.qdb")}), kExitSuccess) << err_;
  EXPECT_NE(out_.find("    1 |Hello world.\n"), std::string::npos) << out_;
  EXPECT_NE(out_.find("link 0 -> 0 \"Home\""), std::string::npos) << out_;
  ASSERT_EQ(run({"--decompile", path("x.qdb"), "-o", path("y.mvs")}), kExitSuccess) << err_;
  ASSERT_EQ(run({"-q", path("y.mvs"), "-o", path("y.qdb")}), kExitSuccess) << err_;
  EXPECT_TRUE(out_.empty());
  EXPECT_EQ(*readHostFile(path("x.qdb")), *readHostFile(path("y.qdb")));
  ASSERT_EQ(run({"--no-compress", path("y.mvs"), "-o", path("z.qdb")}), kExitSuccess) << err_;
  // The same source must give other bytes here, or --no-compress would have had no effect.
  EXPECT_NE(*readHostFile(path("x.qdb")), *readHostFile(path("z.qdb")));
}

TEST_F(CommandLine, ExitCodesAndMessages) {
  put("bad.mvs", "@page Home\n@as home\n{Nowhere}\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;  // in standard error, or standard output for 0
  };
  // bad.mvs has a broken link, '{' in column 1 and the name from column 2, hence 3:2. It also
  // stands in the rows with a wrong option value: kExitUsage there shows that the usage mistake is
  // reported rather than the source's own error, which would give kExitFailure.
  const Case cases[] = {
      {{"--help"}, kExitSuccess, "Usage: mirvoc"},
      {{"--version"}, kExitSuccess, "mirvoc "},
      {{}, kExitUsage, "mirvoc: no source given"},
      {{"--frobnicate"}, kExitUsage, "unknown option '--frobnicate'"},
      {{path("bad.mvs")}, kExitUsage, "say where to write the database with '-o DATABASE'"},
      {{path("bad.mvs"), "-o", path("bad.qdb")}, kExitFailure, "bad.mvs:3:2: error: no page"},
      {{path("none.mvs"), "-o", path("n.qdb")}, kExitFailure, "cannot read"},
      {{"--dump", path("bad.mvs")}, kExitFailure, "it does not start with the magic"},
      {{"--max-words", "300", path("bad.mvs")}, kExitUsage, "from 0 to 255"},
      {{"--dump", "x", "--decompile", "y"}, kExitUsage, "one at a time"},
      {{"--check", path("bad.mvs")}, kExitFailure, "1 error, no database written"},
      {{"--from", "html", path("bad.mvs")}, kExitUsage, "'--from' takes markdown or mvs"},
      {{"--width", "10", path("bad.mvs")}, kExitUsage, "from 20 to 132"},
  };
  for (const Case& c : cases) {
    int code = run(c.args);
    EXPECT_EQ(code, c.code) << c.message;
    const std::string& text = c.code == kExitSuccess ? out_ : err_;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.message << "\ngot: " << text;
  }
  EXPECT_FALSE(fs::exists(path("bad.qdb")));
  put("good.mvs", "@title Good\n@page Home\n@as home\ntext\n");
  EXPECT_EQ(run({"-n", path("good.mvs")}), kExitSuccess) << err_;
  EXPECT_NE(out_.find("no errors"), std::string::npos) << out_;
  // The two entries are bad.mvs and good.mvs, so neither the check with -n nor a failed row above
  // left a file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(CommandLine, TransliterateAndMarkdown) {
  put("dash.mvs", "@title Dash\n@page Home\n@as home\nTea \xE2\x80\x94 hot\n");
  EXPECT_EQ(run({path("dash.mvs"), "-o", path("d.qdb")}), kExitFailure);
  // "Tea " fills columns 1 to 4 of the fourth line, so the dash stands at 4:5.
  EXPECT_NE(err_.find("dash.mvs:4:5: error: the character U+2014"), std::string::npos) << err_;
  EXPECT_NE(err_.find("compile with --transliterate, which writes '-' for it"), std::string::npos);
  ASSERT_EQ(run({"--transliterate", path("dash.mvs"), "-o", path("d.qdb")}), kExitSuccess) << err_;
  ASSERT_EQ(run({"--dump", path("d.qdb")}), kExitSuccess);
  EXPECT_NE(out_.find("    1 |Tea - hot\n"), std::string::npos) << out_;
  // Markdown by its name, or by --from whatever the name.
  put("notes.md", "# Notes\n\nSome *tea*.\n");
  put("notes.txt", "# Notes\n\nSome *tea*.\n");
  // Both rounds write n.qdb and must pass the same checks; the second needs --from because its
  // name ends in .txt.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{path("notes.md"), "-o", path("n.qdb")},
        std::vector<std::string>{"--from", "markdown", "--width", "30", path("notes.txt"), "-o",
                                 path("n.qdb")}}) {
    ASSERT_EQ(run(args), kExitSuccess) << err_;
    EXPECT_TRUE(err_.empty()) << err_;
    ASSERT_EQ(run({"--dump", path("n.qdb")}), kExitSuccess);
    EXPECT_NE(out_.find("page 0 \"Notes\""), std::string::npos) << out_;
    EXPECT_NE(out_.find("    1 |Some tea.\n"), std::string::npos) << out_;
    // -8 is pgHome: the Markdown source names no home page, yet the database redirects home to
    // page 0.
    EXPECT_NE(out_.find("-8 @home -> 0"), std::string::npos) << out_;
  }
  // Its messages name the Markdown file, line and column, whatever its name.
  put("broken.txt", "# Notes\n\nSee [x](#nowhere) \xE2\x80\x94 and \xE2\x98\x83.\n");
  EXPECT_EQ(run({"--from", "markdown", path("broken.txt"), "-o", path("b.qdb")}), kExitFailure);
  // Columns count characters, not bytes: the dash at 19 takes three bytes, yet the snowman six
  // characters later is at 25, not 27. All three errors come from one run, so the first does not
  // stop the compiler.
  for (const char* message :
       {"broken.txt:3:5: error: no heading of", "broken.txt:3:19: error: the character U+2014",
        "broken.txt:3:25: error: the character U+2603", "3 errors, no database written"})
    EXPECT_NE(err_.find(message), std::string::npos) << message << "\ngot: " << err_;
  EXPECT_FALSE(fs::exists(path("b.qdb")));
}

// Past the 50 messages shown, the errors are chosen before the warnings, so
// that what stops the compiler is never hidden; the shown keep their order.
TEST_F(CommandLine, WarningsNeverHideTheErrors) {
  std::string source = "@title Many\n@page Home\n@as home\n";
  for (int i = 0; i < 60; ++i) source += "stray}\n";
  source += "{Nowhere}\n";
  put("many.mvs", source);
  EXPECT_EQ(run({path("many.mvs"), "-o", path("m.qdb")}), kExitFailure);
  const std::size_t error = err_.find("many.mvs:64:2: error: no page is named 'Nowhere'");
  EXPECT_NE(error, std::string::npos) << err_;
  // A missing warning fails here too, since rfind then gives npos, the largest value.
  EXPECT_LT(err_.rfind("many.mvs:52:6: warning: this '}' closes no span"), error) << err_;
  EXPECT_EQ(err_.find("many.mvs:53:6: warning"), std::string::npos) << err_;
  EXPECT_NE(err_.find("mirvoc: 11 more messages not shown (0 errors, 11 warnings)\n"
                      "mirvoc: 1 error, no database written\n"),
            std::string::npos)
      << err_;
}

TEST_F(CommandLine, AFailedCompileLeavesTheOldDatabase) {
  put("good.mvs", "@page Home\n@as home\ntext\n");
  ASSERT_EQ(run({path("good.mvs"), "-o", path("db.qdb")}), kExitSuccess) << err_;
  std::string before = *readHostFile(path("db.qdb"));
  put("good.mvs", "@page Home\n@as home\n{broken\n");
  EXPECT_EQ(run({path("good.mvs"), "-o", path("db.qdb")}), kExitFailure);
  // The failed compile had the same output name, so equal bytes mean the earlier database was not
  // touched.
  EXPECT_EQ(*readHostFile(path("db.qdb")), before);
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".db.qdb."), std::string::npos)
        << "a temporary file was left: " << entry.path();
}

TEST_F(CommandLine, ExportsADatabaseAsWebPages) {
  put("m.mvs", "@title Web\n@page Home\n@as home\nSee {more}.\n@page More\nThe end.\n");
  ASSERT_EQ(run({path("m.mvs"), "-o", path("m.qdb")}), kExitSuccess) << err_;
  ASSERT_EQ(run({"--export", "html", path("m.qdb"), "-o", path("site")}), kExitSuccess) << err_;
  // The directory is printed as it was given.
  EXPECT_EQ(out_, path("site") + ": 2 pages, 4 files\n");
  EXPECT_TRUE(err_.empty()) << err_;
  EXPECT_NE(readHostFile(path("site/index.html"))->find("<a href=\"page-00001.html\">"),
            std::string::npos);
  EXPECT_NE(readHostFile(path("site/page-00001.html"))->find("The end."), std::string::npos);
  // Again, quietly, over the earlier export.
  ASSERT_EQ(run({"-q", "--export=html", path("m.qdb"), "-o", path("site")}), kExitSuccess);
  // Exporting over mirvoc's own earlier files is allowed, unlike the directory with a foreign file
  // below.
  EXPECT_TRUE(out_.empty());

  // No @as home here: that is only a warning, and the export still succeeds.
  put("nohome.mvs", "@page Alone\nText.\n");
  ASSERT_EQ(run({path("nohome.mvs"), "-o", path("nohome.qdb")}), kExitSuccess) << err_;
  ASSERT_EQ(run({"--export", "html", path("nohome.qdb"), "-o", path("other")}), kExitSuccess);
  EXPECT_NE(err_.find("nohome.qdb: warning: the database has no home page"), std::string::npos)
      << err_;

  fs::create_directory(path("taken"));
  put("taken/notes.txt", "mine");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {{"--export", "pdf", path("m.qdb"), "-o", path("x")},
       kExitUsage,
       "'--export' takes html, not 'pdf'"},
      {{"--export", "html", path("m.qdb")}, kExitUsage, "'--export' needs '-o DIRECTORY'"},
      {{"--export", "html", path("m.qdb"), path("m.qdb"), "-o", path("x")},
       kExitUsage,
       "'--export html' takes one database"},
      {{"--export", "html", path("m.mvs"), "-o", path("x")},
       kExitFailure,
       "it does not start with the magic"},
      {{"--export", "html", path("m.qdb"), "-o", path("taken")},
       kExitFailure,
       "holds files that mirvoc did not write"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), c.code) << c.message;
    EXPECT_NE(err_.find(c.message), std::string::npos) << c.message << "\ngot: " << err_;
  }
  // The first four rows fail before creating their output directory.
  EXPECT_FALSE(fs::exists(path("x")));
  EXPECT_EQ(*readHostFile(path("taken/notes.txt")), "mine");
}

}  // namespace
}  // namespace mirvo::authoring

namespace mirvo::authoring {
namespace {

// Files that are no database are refused at once, before they are read on:
// a FIFO (which would wait for a writer), a device that never ends, a
// directory named like a database, and a file without the magic.
TEST(CommandLineOutsideFiles, WhatIsNoRegularDatabaseIsRefusedAtOnce) {
  // The process id keeps test runs at the same time apart; what an earlier process with the same
  // id left is removed first.
  const fs::path dir = fs::temp_directory_path() / ("mirvoc-outside-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // Makes the test's directory and, inside it, the directory that poses as a database.
  fs::create_directories(dir / "x.qdb");
  // Nothing opens the other end, so an ordinary blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "pipe.qdb").c_str(), 0600), 0);
  std::ofstream(dir / "text.qdb") << "just text\n";
  // The order matters: the loop over sources below takes the first three entries and leaves out
  // text.qdb, which is a regular file.
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {(dir / "pipe.qdb").string(), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {(dir / "x.qdb").string(), "is a directory, not a file"},
      {(dir / "text.qdb").string(), "not a hypertext database"},
  };
  for (const auto& c : cases) {
    for (const char* mode : {"--dump", "--decompile"}) {
      std::ostringstream out, err;
      std::vector<std::string> args = {mode, c.path};
      if (std::string(mode) == "--decompile") {
        args.push_back("-o");
        args.push_back((dir / "out.mvs").string());
      }
      EXPECT_EQ(mirvocMain(args, out, err), kExitFailure) << c.path;
      EXPECT_NE(err.str().find(c.says), std::string::npos) << c.path << ": " << err.str();
    }
  }
  // As a source, as an included source and as a picture, too: each said
  // at once, and nothing written.
  const std::string o = (dir / "o.qdb").string();
  for (int c = 0; c < 3; ++c) {
    const std::string& path = cases[c].path;
    const std::string named = "(" + std::string(cases[c].says) + ")";
    // Both sources are written anew for each path, so the three rounds make nine compiles: the
    // path itself, an @include of it and a @picture of it.
    std::ofstream(dir / "includes.mvs") << "@include " << path << "\n";
    std::ofstream(dir / "shows.mvs") << "@page Home\n@as home\n@picture " << path << "\n";
    for (const std::string& source :
         {path, (dir / "includes.mvs").string(), (dir / "shows.mvs").string()}) {
      std::ostringstream out, err;
      EXPECT_EQ(mirvocMain({source, "-o", o}, out, err), kExitFailure) << source << " " << path;
      EXPECT_NE(err.str().find(named), std::string::npos) << source << ": " << err.str();
      EXPECT_FALSE(fs::exists(o)) << source << " " << path;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace mirvo::authoring
