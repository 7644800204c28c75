// Printing a page: the filter, the sheet layout with headings, page breaks
// and footer, where the output goes, and what happens when it cannot.
#include "output/printing.h"

#include <string>

#include "output/output_fixture.h"
#include "ui/strings.h"

namespace mirvo::output::test {
namespace {

TEST(PrintingTest, FilterTranslatesOrBlanks) {
  const struct {
    const char* in;
    bool box;
    const char* out;
  } cases[] = {
      {"\xDA\xC4\xBF", true, "/-\\"},  // a frame top
      {"\xB3 x \xBA", true, "| x |"},  // the sides
      {"\xC0\xCD\xD9", true, "\\=/"},  // a frame bottom
      {"\x10\x11\x18\x19\x1A\x1B", true, "><^v><"},
      {"\xDC \x01 \x9B", true, "* * *"},  // no plain form: a star
      {"a\tb", true, "a*b"},
      {"\xFE\xF9\xFA\xAE\xAF\x07", true, "o..<>o"},
      {"a\tb\x0C"
       "c",
       false, "a b c"},                                         // head movements become blanks
      {"\xDA\xC4\xBF\xDC\x01", false, "\xDA\xC4\xBF\xDC\x01"},  // everything else passes
      {"\x07\x08\x0A\x0B\x0D\x0E\x0F\x1A\x1B", false, "         "},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    printFilter(text.data(), c.box);
    EXPECT_EQ(text, c.out) << "input " << ::testing::PrintToString(std::string(c.in)) << " filter "
                           << c.box;
  }
}

std::string pageOf(int lines, const std::string& extra = "") {
  std::string s = extra + "@page Home page\n@as home\n";
  for (int i = 1; i <= lines; ++i) s += "Line " + std::to_string(i) + "\n";
  return s;
}

std::string centred(const std::string& text, int width) {
  const int left = (width - static_cast<int>(text.size())) / 2;
  const int right = width - static_cast<int>(text.size()) - left;
  return std::string(static_cast<std::size_t>(left), ' ') + text +
         std::string(static_cast<std::size_t>(right), ' ');
}

struct Printed {
  std::string output;
  int bells = 0;
  std::int16_t result = 0;
};

Printed printTo(const std::string& source, std::uint8_t perSheet, const std::string& existing = "",
                int* width = nullptr) {
  ViewerMachine m(source);
  std::strcpy(m.settings.prnName, "out.prn");
  m.settings.prnLines = perSheet;
  std::strcpy(m.settings.prnSetup,
              "\x1B"
              "E");
  if (!existing.empty()) m.write("out.prn", existing);
  EXPECT_EQ(m.startLoaded(), 0);
  const int handles = platform::emudosOpenHandles(platform::pc());
  if (width != nullptr) *width = viewer::layout().textWidth;
  Printed p;
  p.result = printTopic();
  p.output = m.read("out.prn");
  p.bells = m.bells();
  EXPECT_EQ(platform::emudosOpenHandles(platform::pc()), handles);
  return p;
}

TEST(PrintingTest, OneSheetWithoutBreaks) {
  int w = 0;
  const Printed p = printTo(pageOf(2), 0, "", &w);
  const std::string expected =
      "\x1B"
      "E " +
      centred("Home page", w) + "\r\n \r\nLine 1\r\nLine 2\r\n";
  EXPECT_EQ(p.output, expected);
  EXPECT_EQ(p.result, cmdBacktrack);
  EXPECT_EQ(p.bells, 0);
}

TEST(PrintingTest, ExistingFileIsAppendedTo) {
  const Printed p = printTo(pageOf(1), 0, "earlier\r\n");
  EXPECT_EQ(p.output.rfind("earlier\r\n\x1B"
                           "E ",
                           0),
            0u)
      << p.output;
  EXPECT_NE(p.output.find("Line 1\r\n"), std::string::npos);
}

TEST(PrintingTest, SheetsBreakWithContinuationHeadings) {
  int w = 0;
  // 55 lines fill one sheet of 59 exactly: no continuation, one form feed.
  Printed p = printTo(pageOf(55), 59, "", &w);
  EXPECT_EQ(p.output.find("(continued...)"), std::string::npos);
  EXPECT_EQ(p.output.substr(p.output.size() - 3), "\r\n\f");
  EXPECT_EQ(p.output.find('\f'), p.output.size() - 1);
  EXPECT_NE(p.output.find("Line 55\r\n\r\n\f"), std::string::npos) << "no padding expected";

  // One line more starts a second sheet, which is padded to its end.
  p = printTo(pageOf(56), 59, "", &w);
  const std::size_t brk = p.output.find("Line 55\r\n\r\n\f");
  ASSERT_NE(brk, std::string::npos);
  const std::string rest = p.output.substr(brk + std::string("Line 55\r\n\r\n\f").size());
  EXPECT_EQ(
      rest, "Home page (continued...)\r\n \r\nLine 56\r\n" + [] {
        std::string pad;
        for (int k = 5; k < 59; ++k) pad += "\r\n";
        return pad;
      }() + "\r\n\f");
}

TEST(PrintingTest, LongPageNameKeepsItsContinuation) {
  const std::string name(62, 'N');
  std::string source = "@page " + name + "\n@as home\n";
  for (int i = 1; i <= 60; ++i) source += "Line " + std::to_string(i) + "\n";
  int w = 0;
  const Printed p = printTo(source, 59, "", &w);
  const std::size_t brk = p.output.find('\f');
  ASSERT_NE(brk, std::string::npos);
  const std::string heading = p.output.substr(brk + 1, p.output.find('\r', brk) - brk - 1);
  EXPECT_EQ(heading,
            std::string(static_cast<std::size_t>(w - 1 - 15 - 3), 'N') + "... (continued...)");
}

TEST(PrintingTest, FooterOnEverySheet) {
  int w = 0;
  const std::string copyright = "@copyright (c) The tea club\n";
  // With a footer a sheet holds 53 page lines, then the footer's two lines.
  Printed p = printTo(pageOf(54, copyright), 59, "", &w);
  const std::string footer = "\r\n" + centred("(c) The tea club", w);
  EXPECT_NE(p.output.find("Line 53\r\n" + footer + "\r\n\f"), std::string::npos) << p.output;
  EXPECT_EQ(p.output.substr(p.output.size() - footer.size() - 3), footer + "\r\n\f");
  // Without page breaks the footer comes once, after the last line.
  p = printTo(pageOf(3, copyright), 0, "", &w);
  const std::string wider = "\r\n" + centred("(c) The tea club", w);
  EXPECT_EQ(p.output.substr(p.output.size() - 8 - wider.size()), "Line 3\r\n" + wider);
  EXPECT_EQ(p.output.find('\f'), std::string::npos);
}

TEST(PrintingTest, EmptyNameMeansThePrinter) {
  ViewerMachine m(pageOf(1), {.shape = [](platform::HeadlessOptions& h) {
                    h.dosConfig.printerPath = (std::filesystem::temp_directory_path() /
                                               ("mirvo-printer-" + std::to_string(::getpid())))
                                                  .string();
                  }});
  const std::string printer =
      (std::filesystem::temp_directory_path() / ("mirvo-printer-" + std::to_string(::getpid())))
          .string();
  std::filesystem::remove(printer);
  m.settings.prnName[0] = '\0';
  m.settings.prnLines = 0;
  ASSERT_EQ(m.startLoaded(), 0);
  EXPECT_EQ(printTopic(), cmdBacktrack);
  EXPECT_STREQ(context::session().settings.prnName, "PRN");
  std::ifstream in(printer, std::ios::binary);
  const std::string printed{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(printed.find("Line 1\r\n"), std::string::npos);
  EXPECT_EQ(m.bells(), 0);
  std::filesystem::remove(printer);
}

TEST(PrintingTest, FailuresBeepAndLoseNothing) {
  const struct {
    const char* what;
    const char* name;
    const char* settings;
    std::vector<platform::DosFault> faults;
    int bells;
  } cases[] = {
      {"printing disabled", "out.prn", "@set DisablePrint = 1\n", {}, 0},
      {"a write failing in the body", "out.prn", "", {{0x40, 40, true}}, 1},
  };
  for (const auto& c : cases) {
    ViewerMachine m(pageOf(20, c.settings));
    std::strcpy(m.settings.prnName, c.name);
    m.settings.prnLines = 0;
    m.write("out.prn", "kept\r\n");
    ASSERT_EQ(m.startLoaded(), 0) << c.what;
    const int handles = platform::emudosOpenHandles(platform::pc());
    for (const auto& f : c.faults) platform::emudosAddFault(platform::pc(), f);
    const int before = m.bells();
    EXPECT_EQ(printTopic(), cmdBacktrack) << c.what;
    EXPECT_EQ(m.bells() - before, c.bells) << c.what;
    EXPECT_EQ(m.read("out.prn").rfind("kept\r\n", 0), 0u) << c.what;
    if (c.bells == 0) EXPECT_EQ(m.read("out.prn"), "kept\r\n") << c.what;
    EXPECT_EQ(platform::emudosOpenHandles(platform::pc()), handles) << c.what;
  }
}

// Page text reaches the host as UTF-8: box characters and the PC's glyphs as
// their Unicode forms; the filter still makes them ASCII; manKeepCp437
// keeps the code page's bytes. The set-up string and line ends are bytes.
TEST(PrintingTest, PageTextIsTheHostsText) {
  const struct {
    bool filter;
    bool keepCp437;
    const char* line;
  } cases[] = {
      {false, false, "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xE2\x96\xBA caf\xC3\xA9\r\n"},
      {true, false, "/-\\ > caf*\r\n"},
      {false, true, "\xDA\xC4\xBF \x10 caf\x82\r\n"},
  };
  for (const auto& c : cases) {
    ViewerMachine m("@page Home\n@as home\n\u250C\u2500\u2510 \u25BA caf\u00E9\n");
    std::strcpy(m.settings.prnName, "out.prn");
    std::strcpy(m.settings.prnSetup, "\x1B\x82");
    m.settings.prnLines = 0;
    ASSERT_EQ(m.startLoaded(), 0);
    config::configState().keepCp437 = c.keepCp437;
    if (c.filter) context::session().settings.optionFlags |= config::kOptFilterBoxChars;
    EXPECT_EQ(printTopic(), cmdBacktrack);
    const std::string out = m.read("out.prn");
    EXPECT_EQ(out.substr(0, 3), "\x1B\x82 ") << "the set-up string is bytes";
    EXPECT_NE(out.find("\r\n \r\n" + std::string(c.line)), std::string::npos)
        << ::testing::PrintToString(out);
  }
}

// The printer device feeds a host command: the one found on the PATH (the
// PC's printerCommand), or the one prnCommand names. Each print is one job,
// ended when the handle closes; a command that fails is heard.
TEST(PrintingTest, ThePrinterFeedsAHostCommand) {
  const std::string jobDirectory = directoryFor("printer-job");
  const std::string job = jobDirectory + "/job";
  const struct {
    const char* what;
    std::string found;  // the command found on the PATH
    std::string named;  // prnCommand
    bool printed;
    int bells;
  } cases[] = {
      {"the command on the PATH", "cat > '" + job + "'", "", true, 0},
      {"prnCommand wins", "exit 0", "cat > '" + job + "'", true, 0},
      {"a command that fails", "cat > '" + job + "'; exit 3", "", true, 1},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(job);
    ViewerMachine m(pageOf(2), {.shape = [&](platform::HeadlessOptions& h) {
                      h.dosConfig.printerCommand = c.found;
                    }});
    m.settings.prnName[0] = '\0';
    m.settings.prnLines = 0;
    ASSERT_EQ(m.startLoaded(), 0);
    ui::strCopy(config::configState().printCommand, c.named.c_str());
    const int handles = platform::emudosOpenHandles(platform::pc());
    EXPECT_EQ(printTopic(), cmdBacktrack) << c.what;
    // The job has ended by the time the command returns.
    std::ifstream in(job, std::ios::binary);
    const std::string printed{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(printed.find("Line 2\r\n") != std::string::npos, c.printed) << c.what;
    EXPECT_EQ(m.bells(), c.bells) << c.what;
    EXPECT_EQ(platform::emudosOpenHandles(platform::pc()), handles) << c.what;
  }
  std::filesystem::remove_all(jobDirectory);
}

// With no command and no file behind the printer, a message says how to
// set one, and nothing else happens.
TEST(PrintingTest, NoPrinterSaysHowToSetOne) {
  ViewerMachine m(pageOf(2));
  m.settings.prnName[0] = '\0';
  ASSERT_EQ(m.startLoaded(), 0);
  std::int16_t result = 0;
  m.pc().start([&] { result = printTopic(); });
  EXPECT_NE(m.screen().find("No printer: there is no lpr or lp command here."), std::string::npos)
      << m.screen();
  EXPECT_NE(m.screen().find("prnCommand=COMMAND"), std::string::npos);
  EXPECT_EQ(m.bells(), 1);
  m.keys({"enter"});
  EXPECT_TRUE(m.pc().finished());
  EXPECT_EQ(result, cmdBacktrack);
  EXPECT_EQ(m.screen().find("No printer"), std::string::npos);
}

// Restricted mode refuses to print to the printer, which feeds a host
// command, and says so; a file is still printed to.
TEST(PrintingTest, RestrictedModeRefusesThePrinterButNotAFile) {
  const std::string job = directoryFor("restricted-job") + "/job";
  std::filesystem::remove(job);
  ViewerMachine m(pageOf(2), {.shape = [&](platform::HeadlessOptions& h) {
                    h.dosConfig.printerCommand = "cat > '" + job + "'";
                    h.dosConfig.environment = {"MIRVOSECURE=1"};
                  }});
  m.settings.prnName[0] = '\0';
  ASSERT_EQ(m.startLoaded(), 0);
  std::int16_t result = 0;
  m.pc().start([&] { result = printTopic(); });
  EXPECT_NE(m.screen().find("Printing to a command is turned off (restricted mode)."),
            std::string::npos)
      << m.screen();
  m.keys({"enter"});
  EXPECT_TRUE(m.pc().finished());
  EXPECT_EQ(result, cmdBacktrack);
  EXPECT_FALSE(std::filesystem::exists(job));
  ui::strCopy(context::session().settings.prnName, "out.txt");
  context::session().settings.prnLines = 0;
  EXPECT_EQ(printTopic(), cmdBacktrack);
  EXPECT_NE(m.read("out.txt").find("Line 2\r\n"), std::string::npos);
  std::filesystem::remove_all(directoryFor("restricted-job"));
}

}  // namespace
}  // namespace mirvo::output::test
