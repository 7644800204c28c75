// Printing the current page: the filter, the heading, the body with its
// page breaks and the footer, in the order a printer receives them.
#include "output/printing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "config/config_file.h"
#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "output/command_consent.h"
#include "ui/button_bar.h"
#include "ui/dialogs.h"
#include "ui/host_text.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "vocabulary/commands.h"

namespace mirvo::output {

namespace {

constexpr char kDefaultPrinter[] = "PRN";
constexpr int kFieldSize = 256;      // a line laid out in textWidth (at most 255) characters
constexpr int kLineSize = 132;       // a page line: at most 131 characters
constexpr int kFooterSize = 91;      // the "(c)" setting: at most 90 characters
constexpr int kStatusSize = 133;     // the status: at most 132 characters
constexpr char kLineEnd[] = "\r\n";  // written unfiltered
constexpr char kPageBreak[] = "\r\n\f";
constexpr char kBlank[] = " ";

struct Translation {
  std::uint8_t from;
  std::uint8_t to;
};

// Searched in this order; arrows, bullets and box corners to their nearest
// ASCII look.
constexpr std::array<Translation, 26> kTranslations = {{
    {0x07, 'o'}, {0x10, '>'},  {0x11, '<'},  {0x18, '^'},  {0x19, 'v'},  {0x1A, '>'}, {0x1B, '<'},
    {0x1E, '^'}, {0x1F, 'v'},  {0xB3, '|'},  {0xBA, '|'},  {0xC9, '/'},  {0xBC, '/'}, {0xDA, '/'},
    {0xD9, '/'}, {0xBB, '\\'}, {0xC8, '\\'}, {0xBF, '\\'}, {0xC0, '\\'}, {0xAE, '<'}, {0xAF, '>'},
    {0xC4, '-'}, {0xCD, '='},  {0xFE, 'o'},  {0xF9, '.'},  {0xFA, '.'},
}};

// The bytes a printer would act on rather than print.
constexpr std::array<std::uint8_t, 11> kControlBytes = {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                                                        0x0D, 0x0E, 0x0F, 0x1A, 0x1B};

std::uint8_t filterByte(std::uint8_t b, bool boxFilter) {
  if (!boxFilter) {
    for (std::uint8_t control : kControlBytes) {
      if (b == control) return ' ';
    }
    return b;
  }
  for (const Translation& t : kTranslations) {
    if (b == t.from) return t.to;
  }
  return b < 0x20 || b >= 0x80 ? '*' : b;
}

// The output of one print, remembering whether any write failed.
struct Printer {
  int handle = -1;
  bool failed = false;

  bool raw(const char* text) {
    char copy[kFieldSize];
    ui::strCopyMax(copy, text, kFieldSize - 1);
    if (printWrite(handle, copy, 0) != 0) failed = true;
    return !failed;
  }
  bool filtered(char* text) {
    if (printWrite(handle, text, 1) != 0) failed = true;
    return !failed;
  }
};

// Opens the printer device or file for appending. -1 when neither opening
// nor creating works, or when a critical error (a device not ready) came up
// while opening.
int openPrinter(const char* name) {
  int handle = dos::dosOpen(name, dos::kOpenWrite);
  if (handle < 0) {
    // Creating truncates: only a file that is not there yet is created, so
    // one that exists but would not open keeps what it holds.
    if (dos::critErrorCode() != 0 || dos::dosFileExists(name)) return -1;
    return dos::dosCreate(name);
  }
  if (!dos::dosIsDevice(handle) && dos::dosSeekEnd(handle, 0) != 0) {
    dos::dosClose(handle);
    return -1;
  }
  return handle;
}

// The printer device feeds the host's print command; a command named in the
// configuration replaces the one found on the PATH.
void choosePrintCommand(int handle) {
  const char* command = config::configState().printCommand;
  if (command[0] == '\0' || !dos::dosIsDevice(handle)) return;
  (void)dos::dosDeviceControl(handle, command, static_cast<std::uint16_t>(ui::strLength(command)));
}

// The printer devices (PRN, LPT1-LPT3) feed a host command; files and the
// other devices do not.
bool feedsCommand(const char* name) {
  char device[8];
  ui::strCopyMax(device, name, sizeof device - 1);
  const std::size_t length = std::strlen(device);
  if (length > 0 && device[length - 1] == ':') device[length - 1] = '\0';
  for (const char* printer : {"PRN", "LPT1", "LPT2", "LPT3"}) {
    if (ui::strCompareNoCase(device, printer) == 0) return true;
  }
  return false;
}

// A printer device with nothing behind it: how to give it something.
void explainNoPrinter() {
  ui::beep();
  ui::msgOpen("Print Topic", 54, 8, ui::kMsgOk);
  ui::msgLine("No printer: there is no lpr or lp command here.", 2, 1);
  ui::msgLine("Install one, or set prnCommand=COMMAND (or", 3, 1);
  ui::msgLine("prnName=FILE) in [Viewer Global] of MIRVO.INI.", 4, 1);
  (void)ui::dlgWaitEvent();
  ui::msgClose();
}

void centred(char* out, const char* text, int width) {
  ui::strCopyMax(out, text, kFieldSize - 1);
  ui::strCenter(out, static_cast<std::uint16_t>(width));
  out[kFieldSize - 1] = '\0';
}

void showStatus(const char* name, std::uint8_t lines) {
  char note[32];
  if (lines == 0) {
    ui::strCopy(note, "(no page breaks)");
  } else {
    char number[6];
    ui::numToDec(number, lines);
    ui::strFormat(note, "(%1 lines per page)", number, nullptr, nullptr, sizeof note);
  }
  char status[kStatusSize];
  ui::strFormat(status, "Printing to '%1' %2", name, note, nullptr, sizeof status);
  ui::buttonStatus(status, 1);
}

// "NAME (continued...)" in at most width - 1 characters: a long name gives
// way (ending in "...") so that the heading is never dropped.
void continuation(char* out, const char* pageName, int width) {
  constexpr char kFormat[] = "%1 (continued...)";
  constexpr int kAdded = static_cast<int>(sizeof kFormat) - 3;
  char name[kFieldSize];
  ui::strCopyMax(name, pageName, kFieldSize - 1);
  const int room = width - 1 - kAdded;
  if (room < 3) {
    ui::strCopyMax(out, name, std::max(width - 1, 0));
    return;
  }
  ui::strEllipsis(name, static_cast<std::uint16_t>(room));
  ui::strFormat(out, kFormat, name, nullptr, nullptr, static_cast<std::uint16_t>(width));
}

// The heading of a sheet: a centred line, CR LF, blank, CR LF.
void writeHeading(Printer& p, char* heading) {
  if (p.filtered(heading)) {
    (void)(p.raw(kLineEnd) && p.raw(kBlank) && p.raw(kLineEnd));
  }
}

void printBody(Printer& p, int width, const char* pageName, int perSheet) {
  char heading[kFieldSize];
  centred(heading, pageName, width);
  writeHeading(p, heading);
  int k = 4;
  char footer[kFooterSize] = {};
  bool hasFooter = false;
  char footerLine[kFieldSize];
  if (kernel::kdbGetDatabaseSetting(footer, "(c)", sizeof footer) == kernel::KdbResult::ok) {
    hasFooter = true;
    if (perSheet != 0) perSheet -= 2;
  }
  const auto writeFooter = [&] {
    centred(footerLine, footer, width);
    if (p.raw(kLineEnd)) (void)p.filtered(footerLine);
  };
  const std::uint16_t lineCount = context::session().currentPage.lineCount;
  char text[kLineSize];
  for (std::uint16_t i = 0; i < lineCount && !p.failed; ++i) {
    if (perSheet > 0 && k >= perSheet) {
      if (hasFooter) writeFooter();
      (void)p.raw(kPageBreak);
      continuation(heading, pageName, width);
      writeHeading(p, heading);
      k = 4;
      if (p.failed) break;
    }
    if (kernel::kdbGetLine(i, sizeof text, text) != kernel::KdbResult::ok) break;
    if (!p.filtered(text) || !p.raw(kLineEnd)) break;
    ++k;
  }
  // The closing lines are attempted even after a failure in the body.
  const bool bodyFailed = p.failed;
  p.failed = false;
  while (perSheet > 0 && k < perSheet && !p.failed) {
    (void)p.raw(kLineEnd);
    ++k;
  }
  if (hasFooter) writeFooter();
  if (perSheet > 0) (void)p.raw(kPageBreak);
  p.failed = p.failed || bodyFailed;
}

}  // namespace

void printFilter(char* text, bool boxFilter) {
  for (char* c = text; *c != '\0'; ++c) {
    *c = static_cast<char>(filterByte(static_cast<std::uint8_t>(*c), boxFilter));
  }
}

int printWrite(int handle, char* text, int filtered) {
  // Page text goes out as the host's text (UTF-8) unless the user keeps
  // code page 437; the set-up string and the line ends are bytes for the
  // printer and stay as they are.
  const bool unicode = filtered == 1 && !config::configState().keepCp437;
  if (filtered == 1) {
    printFilter(text, (context::session().settings.optionFlags & config::kOptFilterBoxChars) != 0);
  }
  for (const char* c = text; *c != '\0'; ++c) {
    char character[ui::kUtf8Longest];
    int length = 1;
    character[0] = *c;
    if (unicode) length = ui::hostUtf8FromCp437(static_cast<std::uint8_t>(*c), character);
    if (dos::dosWrite(handle, character, static_cast<std::uint16_t>(length)) != 0) return -1;
  }
  return 0;
}

std::int16_t printTopic() {
  config::ViewerSettings& settings = context::session().settings;
  if ((settings.optionFlags & config::kOptNoPrint) != 0) return cmdBacktrack;
  if (settings.prnName[0] == '\0') ui::strCopy(settings.prnName, kDefaultPrinter);
  if (feedsCommand(settings.prnName) && commandsRestricted()) {
    showRestricted("Printing to a command");
    return cmdBacktrack;
  }
  const int handle = openPrinter(settings.prnName);
  bool givenUp = handle < 0;
  bool explained = false;
  if (!givenUp) choosePrintCommand(handle);
  if (!givenUp && dos::dosIsDevice(handle) && !dos::dosOutputReady(handle)) {
    givenUp = true;
    // The not-ready printer of this platform is one with no command behind it.
    explainNoPrinter();
    explained = true;
  }
  Printer p{handle};
  if (!givenUp) {
    showStatus(settings.prnName, settings.prnLines);
    givenUp = !(p.raw(settings.prnSetup) && p.raw(kBlank));
  }
  if (!givenUp) {
    context::computeLayout();
    const int width = context::pageWindow().textWidth;
    const char* name =
        context::session().currentPage.name != nullptr ? context::session().currentPage.name : "";
    printBody(p, width > 0 ? width : 1, name, settings.prnLines);
  }
  // A sheet that did not come out whole is as much a failure as one that
  // never started: the user hears it either way.
  // Closing ends the print job; a print command that failed fails it.
  if (handle >= 0 && dos::dosClose(handle) != 0) p.failed = true;
  if ((givenUp && !explained) || p.failed) ui::beep();
  context::drawFrame();
  return cmdBacktrack;
}

}  // namespace mirvo::output
