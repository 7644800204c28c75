// The plain text file viewer: the text file that is the current entry (a
// pseudo-database of kind "TX", see navigation/file_list.h) is loaded into a
// page built in the kernel's memory, page cmdTextFile (-24), and shown by
// the ordinary page display, so scrolling, printing, copying and the text
// search work on it as on any page.
//
// The page: a panel naming the file with a "<< Go Back >>" link, the file's
// lines, and a closing box that reads "End of File", or "(partial file)"
// when the file did not fit (at most three quarters of the page buffer, or
// until the kernel's memory ran out). A file that is valid UTF-8 shows its
// characters in their code page 437 forms; any other file is code page 437
// as it stands. Bytes that are codes of the stored page text become blanks;
// a tab moves to the next multiple of eight columns; lines end at CR LF or
// LF; a line longer than the 132 characters a page line holds is cut at the
// text area's width.
//
// Reads the file through DOS with a work buffer from the near heap, builds
// with the list-page builder and kdbAppendLines; the file is outside input
// and any bytes load. The built page stays in the kernel's memory until
// another page is loaded or built.
#pragma once

#include <cstdint>

namespace mirvo::output {

// cmdTextFile: builds and shows the page; the page display's result, or
// cmdBacktrack (after a beep) when the page could not be built or the file
// could not be read.
std::int16_t showTextFile();
// cmdTextFileAgain: shows the page already built, unchanged (the text
// search uses it after a find inside it).
std::int16_t showTextFileAgain();

// One chunk of the file, converted into NUL-terminated stored lines. The
// buffer holds kTextChunkLead bytes of room, then the chunk's `length`
// bytes, and one byte more; the lines are written from its start, so a
// line may grow (a tab becomes up to eight blanks) without overtaking what
// is still to be read.
inline constexpr std::uint16_t kTextChunkLead = 133;  // a whole stored line
struct TextChunk {
  std::uint16_t lines = 0;     // lines ready to append
  std::uint16_t consumed = 0;  // bytes of the input used up; the rest is read again
  std::uint16_t bytes = 0;     // bytes to append, NULs included
};
// `last`: this chunk ends the part of the file that is loaded (a chunk
// whose lines would outgrow the room is still cut short at a line end:
// then less than `length` is consumed). `width`: the column a long line is
// cut at. `skipping` carries, from one chunk to the next, the rest of a
// line too long for the work buffer, which is dropped. `utf8`: the file is
// UTF-8 text, and each character takes its code page 437 form (or the
// nearest one, or a stand-in); otherwise its bytes are code page 437. A tab
// moves to the next multiple of eight columns.
TextChunk convertTextChunk(char* buffer, std::uint16_t length, bool last, int width, bool* skipping,
                           bool utf8 = false);

// Whether the `length` bytes are UTF-8 text as far as they go (a character
// cut at the end counts as whole when `cut` says the text was cut there).
bool textIsUtf8(const char* data, std::uint16_t length, bool cut);

}  // namespace mirvo::output
