// Generated list pages: lists the user picks from (the file list, the
// history list, the about page) are built as ordinary hypertext pages in
// memory, inside a decorative panel, and handed to the kernel's page
// builder; the normal page display then shows them. A chosen line is a link
// whose target is the caller's value.
//
// A list is built in one go: listBegin, any listLine / listChoice /
// listHighlightLine, then listEnd. Lines are written in the stored page-text
// coding (runs as 01h n b; bytes 01h..05h and FFh escaped as FFh b). Results
// are 0, or 4 when the toolkit heap has no room.
#pragma once

#include <cstdint>

#include "kernel/kdb.h"

namespace mirvo::ui {

// The viewer window's column count and the page text area's height.
void listSetLayout(int windowColumns, int textHeight);

int listBegin(int maxLinks, int maxHighlights, int textSize);
int listLine(const char* text, int alignment);
int listChoice(const char* text, int alignment, int value);
int listHighlightLine(const char* text, int alignment, int kind);
// Hands the page to the kernel's page builder (its result: 0 or 4).
int listEnd(int pageNumber, const char* title, int fill);

// The panel's content width W.
int listWidth();

}  // namespace mirvo::ui
