// The paste file: copying a block of whole lines of the current page to
// the end of the paste file (the setting manPasteFile, "PASTE.TXT" by
// default), and opening that file in the text file viewer.
//
// While the user marks the block the page's links and highlights look like
// plain text; the lines from the first to the cursor line are shown in the
// selection colour between ► and ◄. Marking is done with Up, Down,
// Ctrl+Home, Ctrl+End (or 8, 2, 7, 1), Enter to take a line and Esc,
// Backspace or Ctrl+2 to cancel, or by dragging with the mouse.
//
// The file takes each line's decoded text followed by CR LF, with the DOS
// end-of-file mark 1Ah written as ">". Blocks are only ever appended: an
// existing paste file is opened and written at its end, and created only
// when there is none, so a failure never loses what the file held. The same
// lines also go to the host's clipboard (the terminal's, through OSC 52),
// unless the configuration says otherwise.
#pragma once

#include <cstdint>

namespace mirvo::output {

// cmdCopyText: marks and copies a block; always cmdBacktrack. A database
// that forbids copying gets one beep and nothing else.
std::int16_t copyText();

// cmdViewPasteFile: makes the paste file the current entry of the file
// list. pgNotFound when it does not exist or is not a text file,
// cmdTextFile when it is now the current entry (the command loop then
// shows it), cmdBacktrack when switching to it failed.
std::int16_t viewPasteFile();

// Appends the current page's lines `first` to `last` (either order) to
// the paste file. 1 when every line was written, 0 otherwise (the lines
// written before the failure stay in the file).
int writePasteFile(int first, int last);

// Puts the current page's lines `first` to `last` (either order) on the
// host's clipboard as UTF-8, each line ended by LF. False when the
// configuration turned it off (clpOsc52Disable), the host has no clipboard
// or a line cannot be had; nothing is sent then.
bool copyToClipboard(int first, int last);

// The paste file's name as the settings give it.
const char* pasteFileName();
// True when the paste file exists and the text viewer takes it (a text file
// of 1 to 40000 bytes); `memory`, when given, receives the memory it needs.
bool pasteFileViewable(std::uint16_t* memory = nullptr);

}  // namespace mirvo::output
