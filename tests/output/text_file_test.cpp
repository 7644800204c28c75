// The text file viewer: turning the file's bytes into page lines chunk by
// chunk, and the page it builds and shows.
#include "output/text_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/output_fixture.h"
#include "support/golden.h"

namespace mirvo::output::test {
namespace {

// Feeds `file` through the conversion `chunk` bytes at a time as the loader
// does (an unconsumed tail is read again), returning the lines.
std::vector<std::string> convert(const std::string& file, std::size_t chunk, int width = 76,
                                 bool utf8 = false) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  bool skipping = false;
  while (p < file.size()) {
    const bool last = file.size() - p <= chunk;
    const std::string input = file.substr(p, last ? file.size() - p : chunk);
    const auto length = static_cast<std::uint16_t>(input.size());
    std::string buffer = std::string(kTextChunkLead, '\x7E') + input + '\0';
    const TextChunk c = convertTextChunk(buffer.data(), length, last, width, &skipping, utf8);
    std::size_t at = 0;
    for (int i = 0; i < c.lines; ++i) {
      const std::size_t end = buffer.find('\0', at);
      EXPECT_LE(end, c.bytes);
      lines.push_back(buffer.substr(at, end - at));
      at = end + 1;
    }
    EXPECT_EQ(at, c.bytes) << "bytes to append end with the last line";
    EXPECT_GT(c.consumed, 0) << "loading must advance";
    if (c.consumed == 0) break;
    p += c.consumed;
  }
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextFileTest, BytesBecomeLines) {
  const std::string long132(132, 'x');
  const std::string long133 = std::string(76, 'y') + std::string(57, 'z');
  const struct {
    const char* what;
    std::string file;
    Lines lines;
  } cases[] = {
      {"CR LF at the end adds no line", "one\r\ntwo\r\n", {"one", "two"}},
      {"no line end at the end keeps the last line", "one\r\ntwo", {"one", "two"}},
      {"LF alone ends lines too", "one\ntwo\n", {"one", "two"}},
      {"an end-of-file mark is dropped", "one\r\n\x1A", {"one"}},
      {"an end-of-file mark inside stays",
       "a\x1A"
       "b\r\n",
       {"a\x1A"
        "b"}},
      {"codes of the stored text are blanks",
       std::string("a\0b\x01\x05\xFF"
                   "c\n",
                   8),
       {"a b   c"}},
      {"a lone CR is a character", "a\rb\n", {"a\rb"}},
      {"empty lines stay", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"132 characters stay whole", long132 + "\r\nnext\r\n", {long132, "next"}},
      {"133 characters are cut at the window",
       long133 + "\r\nnext\r\n",
       {std::string(76, 'y'), "next"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert(c.file, 4096), c.lines) << c.what;
  }
}

// A tab moves to the next multiple of eight columns, in lines of any
// length and chunks of any size, without overtaking the input it reads.
TEST(TextFileTest, TabsMoveToTheNextMultipleOfEight) {
  const struct {
    const char* what;
    std::string file;
    Lines lines;
  } cases[] = {
      {"at the start", "\tx\n", {"        x"}},
      {"after some text", "ab\tc\td\n", {"ab      c       d"}},
      {"on a tab stop", "12345678\tx\n", {"12345678        x"}},
      {"many short lines grow past their input",
       std::string(40, '\t') + "\n\t\n\t\n\t\n",
       {std::string(76, ' '), std::string(8, ' '), std::string(8, ' '), std::string(8, ' ')}},
  };
  for (const auto& c : cases) {
    // Chunks hold at least a whole line (a longer one is cut, see below).
    for (const std::size_t chunk : {std::size_t{4096}, std::size_t{48}}) {
      EXPECT_EQ(convert(c.file, chunk), c.lines) << c.what << ", chunks of " << chunk;
    }
  }
  // Lines of tabs only: every line comes out, however small the chunks.
  std::string file;
  Lines expected;
  for (int i = 0; i < 200; ++i) {
    file += "\t\n";
    expected.emplace_back(8, ' ');
  }
  EXPECT_EQ(convert(file, 5), expected);
  EXPECT_EQ(convert(file, 4096), expected);
}

// A UTF-8 file shows each character in its code page 437 form, else its
// nearest one, else the stand-in; a code page 437 file keeps its bytes.
TEST(TextFileTest, Utf8TextTakesTheCodePagesForms) {
  const struct {
    const char* what;
    std::string file;
    bool utf8;
    Lines lines;
  } cases[] = {
      {"letters and boxes of the code page",
       "caf\u00E9 \u2554\u2550\u2557 \u00BD\n",
       true,
       {"caf\x82 \xC9\xCD\xBB \xAB"}},
      {"the nearest form",
       "\u0141\u00F3d\u017A \u201Cquoted\u201D \u2013 ok\n",
       true,
       {"L\xA2"
        "dz \"quoted\" - ok"}},
      {"a stand-in", "\u4E2D\u6587 \U0001F600\n", true, {"?? ?"}},
      {"glyphs that are codes of the stored text are blanks", "\u263A\u00A0x\n", true, {"  x"}},
      {"code page 437 stays as it is", "caf\x82 \xC9\xCD\xBB\n", false, {"caf\x82 \xC9\xCD\xBB"}},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : {std::size_t{4096}, std::size_t{32}}) {
      EXPECT_EQ(convert(c.file, chunk, 76, c.utf8), c.lines) << c.what << ", chunks of " << chunk;
    }
  }
  // Characters that chunks cut are read again whole with their line.
  std::string file;
  Lines expected;
  for (int i = 0; i < 30; ++i) {
    file += "\u00E9\u2014x\n";
    expected.emplace_back("\x82-x");
  }
  for (const std::size_t chunk : {std::size_t{7}, std::size_t{9}, std::size_t{13}}) {
    EXPECT_EQ(convert(file, chunk, 76, true), expected) << "chunks of " << chunk;
  }
  EXPECT_TRUE(textIsUtf8("caf\xC3\xA9", 5, false));
  EXPECT_FALSE(textIsUtf8("caf\x82", 4, false));
  EXPECT_FALSE(textIsUtf8("caf\xC3", 4, false));
  EXPECT_TRUE(textIsUtf8("caf\xC3", 4, true));     // cut where the loaded part ends
  EXPECT_FALSE(textIsUtf8("\xC0\xAF", 2, false));  // an overlong form
}

TEST(TextFileTest, LinesAcrossChunks) {
  std::string file;
  Lines expected;
  for (int i = 0; i < 60; ++i) {
    const std::string line =
        "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 17), '.');
    file += line + "\r\n";
    expected.push_back(line);
  }
  // Every chunk size splits some line, and some CR LF pair, in two; the
  // smallest holds just the longest line with its line end.
  for (std::size_t chunk : {26u, 31u, 64u, 255u}) {
    EXPECT_EQ(convert(file, chunk), expected) << "chunks of " << chunk;
  }
  // A remainder of exactly one chunk is the last chunk: its line is kept.
  EXPECT_EQ(convert("abc\r\ndef", 3 + 2 + 3), (Lines{"abc", "def"}));
  EXPECT_EQ(convert("abc\r\ndefgh", 5), (Lines{"abc", "defgh"}));
}

TEST(TextFileTest, LineLongerThanTheBufferAdvances) {
  const std::string file = std::string(300, 'q') + "\r\nafter\r\n";
  EXPECT_EQ(convert(file, 100, 40), (Lines{std::string(40, 'q'), "after"}));
  EXPECT_EQ(convert(std::string(250, 'r'), 100, 40), (Lines{std::string(40, 'r')}));
}

struct Shown {
  std::int16_t result = 0;
  std::string screen;
  Lines lines;
};

// Opens `bytes` as the text entry "notes.txt" and shows it; Esc leaves.
Shown showFile(const std::string& bytes, std::uint16_t bufferSize = 65500) {
  ViewerMachine m("@title Tea\n@page Home\n@as home\nThe home page.\n");
  m.settings.bufferSize = bufferSize;
  m.write("notes.txt", bytes);
  EXPECT_EQ(m.startLoaded(), 0);
  const int entry =
      navigation::addFileEntry("notes.txt (text)", "notes.txt",
                               static_cast<std::uint16_t>(bytes.size()), navigation::kKindText);
  EXPECT_EQ(navigation::switchToFileEntry(entry), 0);
  Shown shown;
  m.pc().start([&shown] { shown.result = showTextFile(); });
  shown.screen = m.screen();
  shown.lines = pageLines();
  m.keys({"esc"});
  EXPECT_TRUE(m.pc().finished());
  return shown;
}

TEST(TextFileTest, ShowsTheFileInItsPage) {
  const Shown shown = showFile("First line of the notes.\r\n\tTabbed \x01 line.\r\nLast line\r\n");
  EXPECT_EQ(shown.result, cmdBacktrack);
  EXPECT_TRUE(::mirvo::test::matchesGolden("output-text-file", shown.screen));
  ASSERT_GE(shown.lines.size(), 6u);
  EXPECT_NE(shown.lines[2].find("Text File: notes.txt"), std::string::npos);
  EXPECT_NE(shown.lines[4].find("<< Go Back >>"), std::string::npos);
  EXPECT_NE(shown.lines[shown.lines.size() - 4].find("End of File"), std::string::npos);
}

TEST(TextFileTest, TooLongForTheBufferIsPartial) {
  std::string file;
  for (int i = 0; i < 800; ++i)
    file += "A line of the long file, number " + std::to_string(i) + "\r\n";
  // Three quarters of a 16000-byte buffer hold less than the 28000 bytes.
  const Shown shown = showFile(file, 16000);
  ASSERT_GE(shown.lines.size(), 6u);
  EXPECT_NE(shown.lines[shown.lines.size() - 4].find("(partial file)"), std::string::npos);
  EXPECT_LT(shown.lines.size(), 800u);
}

TEST(TextFileTest, AFileThatIsGoneOrNoRegularFileIsSaidAndGoesBack) {
  for (const char* name : {"gone.txt", "folder.txt", "pipe.txt"}) {
    ViewerMachine m("@page Home\n@as home\nThe home page.\n");
    ASSERT_EQ(m.startLoaded(), 0);
    std::filesystem::create_directory(m.directory() + "/folder.txt");
    ASSERT_EQ(::mkfifo((m.directory() + "/pipe.txt").c_str(), 0600), 0);
    const int entry = navigation::addFileEntry(name, name, 10, navigation::kKindText);
    ASSERT_EQ(navigation::switchToFileEntry(entry), 0);
    const int before = m.bells();
    std::int16_t result = 0;
    m.pc().start([&result] { result = showTextFile(); });
    EXPECT_NE(m.screen().find("File '" + std::string(name) + "' not found or not a text file."),
              std::string::npos)
        << name << "\n"
        << m.screen();
    m.keys({"enter"});
    ASSERT_TRUE(m.pc().finished()) << name;
    EXPECT_EQ(result, cmdBacktrack) << name;
    EXPECT_EQ(m.bells() - before, 1) << name;
  }
}

}  // namespace
}  // namespace mirvo::output::test
