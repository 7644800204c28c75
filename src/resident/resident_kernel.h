// The resident kernel once installed: the interrupt handlers that watch for
// the hot keys (int 09h) and for requests from other programs (int 2Fh,
// AH = EEh), and the timer (int 08h) and DOS idle (int 28h) handlers that
// pop the viewer up when entering DOS and the BIOS is safe. A video (10h)
// or disk (13h) BIOS call in progress, the DOS critical-error flag, InDOS
// (except in the idle handler) or a pop-up already running make the system
// busy; a request lapses after 18 busy ticks.
//
// Programming interface (int 2Fh, AH = EEh, function in AL): 00h answers
// 00FFh; 01h look up the topic at DS:DX; 02h show page DX; 03h open the
// database of the record at DS:DX (path, topic or null, page) and show the
// topic or the page; 04h look up the word at the cursor; 05h pop up; 06h
// gives DOS idle time twice and returns the result of the last pop-up (F1h
// while a request waits); other functions answer 00F0h.
#pragma once

#include <cstdint>

namespace mirvo::resident {

inline constexpr std::uint8_t kMultiplexId = 0xEE;

// The viewer's pop-up entry, which every pop-up calls; its result is the
// result of the last pop-up.
void setPopUpEntry(int (*entry)());

// True when any busy condition holds; `countInDos` false ignores InDOS.
bool residentBusy(bool countInDos);

// Whether the resident kernel's handlers are in place.
bool residentInstalled();

// Forgets the kernel's state (a new PC in tests).
void residentReset();

}  // namespace mirvo::resident
