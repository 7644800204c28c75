// What mirvoc writes, loaded through the viewer's own database kernel (on the
// headless PC's DOS) in a block of exactly the size the file asks for: every page loads, and the
// kernel sees the lines, links, settings, pictures and redirects the source
// describes.
#include <gtest/gtest.h>

#include "authoring/database_reader.h"
#include "authoring/picture.h"
#include "authoring/source_fixture.h"
#include "kernel/kernel_fixture.h"

namespace mirvo::authoring {
namespace {

using kernel::KdbResult;

// The parameter is the writer's compress option, so each test below runs once on a plain file and
// once on a compressed one and expects the same from both.
class KernelLoad : public kernel::KernelTest, public ::testing::WithParamInterface<bool> {};

// The compiled bytes are read twice: by readDatabase, whose result gives the expected values, and
// by the kernel, whose answers are compared with it page by page.
TEST_P(KernelLoad, EveryPageLoadsInTheMemoryTheFileAsksFor) {
  testing::MemoryFiles files;
  Picture p;
  std::string png, problem;
  p.width = 16;
  p.height = 2;
  p.planes = 1;
  p.bytesPerRow = 2;
  // In these run-length rows C1 is a run of one, which FF needs in front of it, while 00 stands
  // for itself: C1 FF 00 is the first row of two bytes, 00 C1 FF the second.
  p.rows = {0xC1, 0xFF, 0x00, 0x00, 0xC1, 0xFF};  // FF 00, then 00 FF
  ASSERT_TRUE(pictureToPng(p, png, problem));
  files.files["p.png"] = png;
  // The order of the pages matters: Home becomes page 0, Second page 1 and Picture page 2, and the
  // checks at the end load them by these numbers.
  std::string source =
      "@title Kernel check\n@set ShortName = KC\n@button \"&Go\" key F2 -> @home\n"
      "@page Home\n@as home index\n@fill ░\n"
      "The {viewer -> Second ^3} reads {*this*} page.\n";
  // The number makes each line different, so a line fetched from the wrong place cannot pass for
  // the right one.
  for (int i = 0; i < 400; ++i)
    source += "Line " + std::to_string(i) + " with words the viewer knows, ---------- runs\n";
  // The five glyphs are bytes 01 to 05 in code page 437, and C2 A0 is the no-break space in UTF-8.
  // The line comparison below shows that they come back as text.
  source +=
      "@page Second\n@note\nA note with the glyphs of the code bytes: ☺☻♥♦♣ and a "
      "no-break\xC2\xA0space (0xFF).\n"
      "@page Picture\n@picture p.png at CC\nCaption\n";
  WriterOptions options;
  options.compress = GetParam();
  Diagnostics d;
  std::string bytes = testing::compileText(source, d, options, files);
  ASSERT_FALSE(bytes.empty()) << d.format();
  Database db;
  DatabaseLayout layout;
  ASSERT_TRUE(readDatabase(bytes, db, layout, problem)) << problem;

  writeFile("probe.qdb", bytes);
  std::uint16_t size = 0;
  char title[41];
  // The probe has to come before open, since it supplies the size of the block.
  ASSERT_EQ(kernel::kdbProbe("probe.qdb", &size, title), KdbResult::ok);
  EXPECT_STREQ(title, "Kernel check");
  EXPECT_EQ(size, layout.memoryNeeded);
  ASSERT_EQ(open(bytes, size), KdbResult::ok);

  // Starts at -1 so that a redirect which stored nothing would not look like page 0.
  std::int16_t home = -1;
  ASSERT_EQ(kernel::kdbRedirect(-8, &home), KdbResult::ok);
  EXPECT_EQ(home, 0);
  char value[256];
  // The source writes ShortName; the lookup finds it in lower case too.
  ASSERT_EQ(kernel::kdbGetDatabaseSetting(value, "shortname", sizeof value), KdbResult::ok);
  EXPECT_STREQ(value, "KC");
  ASSERT_EQ(kernel::kdbGetDatabaseSetting(value, "_bA", sizeof value), KdbResult::ok);
  // FFF8 is -8 in 16 bits, the same home key as in the redirect above; the label has lost its &.
  EXPECT_STREQ(value, "FFF8 FFC4 47 00 Go");
  for (std::uint16_t n = 0; n < db.pages.size(); ++n) {
    ASSERT_EQ(kernel::kdbLoadPage(n), KdbResult::ok) << "page " << n;
    kernel::PageInfo info;
    ASSERT_EQ(kernel::kdbGetPageInfo(&info), KdbResult::ok);
    const Page& page = db.pages[n];
    EXPECT_EQ(info.lineCount, page.lines.size());
    EXPECT_EQ(info.pageFlags, page.flags);
    EXPECT_EQ(std::string(info.name), page.name);
    EXPECT_EQ(info.pictureCount, page.pictures.size());
    for (std::uint16_t l = 0; l < page.lines.size(); ++l) EXPECT_EQ(line(l), page.lines[l]);
    // Stops here on a different count, so that the loop asks only for links both sides have.
    ASSERT_EQ(info.linkCount, page.links.size());
    for (std::int16_t k = 0; k < static_cast<std::int16_t>(page.links.size()); ++k) {
      kernel::LinkInfo link;
      ASSERT_EQ(kernel::kdbGetLink(k, &link), KdbResult::ok);
      EXPECT_EQ(link.line, page.links[k].line);
      EXPECT_EQ(link.column, page.links[k].column);
      EXPECT_EQ(link.length, page.links[k].length);
      // The kernel's attribute is one above the kind: kind 0 arrives as 1.
      EXPECT_EQ(link.attribute, page.links[k].kind + 1);
      EXPECT_EQ(link.target, page.links[k].target);
    }
  }
  // The loop left the last page loaded, and page settings and link texts are those of the loaded
  // page.
  ASSERT_EQ(kernel::kdbLoadPage(0), KdbResult::ok);
  ASSERT_EQ(kernel::kdbGetPageSetting(value, "Fill", sizeof value), KdbResult::ok);
  // The fill ░ is byte B0 in code page 437.
  EXPECT_STREQ(value, "\xB0");
  char text[64];
  ASSERT_EQ(kernel::kdbGetLinkText(0, text), KdbResult::ok);
  EXPECT_STREQ(text, "viewer");
  ASSERT_EQ(kernel::kdbLoadPage(2), KdbResult::ok);
  kernel::PictureInfo picture;
  ASSERT_EQ(kernel::kdbGetPicture(0, &picture), KdbResult::ok);
  // One character of CC in each byte: 'C' is 43 hex, so the value is 4343 hex.
  EXPECT_EQ(picture.placement, 'C' | ('C' << 8));
  EXPECT_EQ(picture.width, 16);
  EXPECT_EQ(picture.planes, 1);
}

// The smallest database: no title, no settings, no words, one line.
TEST_P(KernelLoad, TheSmallestDatabaseOpens) {
  WriterOptions options;
  options.compress = GetParam();
  Diagnostics d;
  std::string bytes = testing::compileText("@page Only\n@as home\nx\n", d, options);
  ASSERT_FALSE(bytes.empty()) << d.format();
  writeFile("probe.qdb", bytes);
  std::uint16_t size = 0;
  // A caller that does not want the title may pass null.
  ASSERT_EQ(kernel::kdbProbe("probe.qdb", &size, nullptr), KdbResult::ok);
  ASSERT_EQ(open(bytes, size), KdbResult::ok);
  ASSERT_EQ(kernel::kdbLoadPage(0), KdbResult::ok);
  EXPECT_EQ(line(0), "x");
  char value[16];
  // A setting the source never made is reported as notFound, not as an empty value.
  EXPECT_EQ(kernel::kdbGetDatabaseSetting(value, "ShortName", sizeof value), KdbResult::notFound);
}

// The bundled manuals, with their long pages and pictures, the same way.
TEST_P(KernelLoad, TheManualsLoadPageByPage) {
  for (const char* name : {"help.mvs", "tour.mvs"}) {
    Diagnostics d;
    // Here the expected side is the parsed source itself, not a database read back from the bytes.
    Database db = parseSources({std::string(MIRVO_SOURCE_DIR) + "/manuals/" + name}, d);
    ASSERT_FALSE(d.hasErrors()) << d.format();
    WriterOptions options;
    options.compress = GetParam();
    std::string bytes;
    ASSERT_TRUE(writeDatabase(db, options, bytes, d)) << d.format();
    writeFile("probe.qdb", bytes);
    std::uint16_t size = 0;
    ASSERT_EQ(kernel::kdbProbe("probe.qdb", &size, nullptr), KdbResult::ok) << name;
    ASSERT_EQ(open(bytes, size), KdbResult::ok) << name;
    for (std::uint16_t n = 0; n < db.pages.size(); ++n) {
      ASSERT_EQ(kernel::kdbLoadPage(n), KdbResult::ok) << name << " page " << n;
      // ASSERT ends the test at the first wrong line, which keeps one fault in a long manual from
      // filling the log.
      for (std::uint16_t l = 0; l < db.pages[n].lines.size(); ++l)
        ASSERT_EQ(line(l), db.pages[n].lines[l]) << name << " page " << n;
      kernel::PageInfo info;
      ASSERT_EQ(kernel::kdbGetPageInfo(&info), KdbResult::ok);
      for (std::uint16_t p = 0; p < info.pictureCount; ++p) {
        kernel::PictureInfo picture;
        ASSERT_EQ(kernel::kdbGetPicture(p, &picture), KdbResult::ok);
        EXPECT_EQ(picture.width, db.pages[n].pictures[p].width);
      }
    }
    (void)kernel::kdbClose();
  }
}

// Bool() yields false and true, which the lambda turns into the test name endings Plain and
// Compressed.
INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, KernelLoad, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Compressed" : "Plain"; });

}  // namespace
}  // namespace mirvo::authoring
