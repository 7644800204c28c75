// The main line: the start-up sequence, in its order.
#include "startup/main_line.h"

#include <cstring>

#include "config/colors.h"
#include "config/config_file.h"
#include "context/session_context.h"
#include "dos/dos.h"
#include "kernel/kdb.h"
#include "kernel/near_heap.h"
#include "navigation/backtrack.h"
#include "navigation/file_list.h"
#include "resident/install.h"
#include "resident/resident_kernel.h"
#include "resident/startup_code.h"
#include "startup/command_line.h"
#include "startup/last_place.h"
#include "startup/messages.h"
#include "startup/word_capture.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"
#include "viewer/session.h"
#include "vocabulary/commands.h"

#ifndef MIRVO_INSTALLED_DATA_DIR
#define MIRVO_INSTALLED_DATA_DIR "/usr/local/share/mirvo/"
#endif

namespace mirvo::startup {

namespace {

StartupState state;

constexpr const char* kInvalidOption = "Unknown or invalid command option.\r\n";
constexpr const char* kCannotGoResident = "Unable to go RAM-resident using requested option.\r\n";
constexpr const char* kNotResident = "Can't uninstall: Currently not resident in memory.";
constexpr const char* kUninstallFailed = "Can't uninstall: Memory allocation has changed.";
constexpr const char* kResidentLater =
    "Resident mode is not yet available here: there is no shell for it to pop up over.";
constexpr const char* kUninstallOwnShell =
    "Can't uninstall from the shell the resident viewer runs: leave the shell (exit) to "
    "remove it.";
constexpr const char* kInstallFailed = "Unable to install.  Hypertext viewer not active.";
constexpr int kKeywordLength = context::kKeywordSize - 1;
constexpr int kEnvironmentSize = 1024;
constexpr int kExtensionItemSize = 5;  // an extension item: at most 4 characters

bool quiet() {
  return (context::session().viewerFlags & config::kViewerQuiet) != 0;
}

void upperAscii(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}

// /L="left","right": the word-capture delimiter sets.
bool parseDelimiters(const char* text) {
  if (*text != '"') return false;
  const char* end = std::strchr(text + 1, '"');
  if (end == nullptr) return false;
  const auto leftLength = static_cast<int>(end - text - 1);
  if (end[1] != ',' || end[2] != '"') return false;
  const char* right = end + 3;
  const char* rightEnd = std::strchr(right, '"');
  const int rightLength =
      rightEnd != nullptr ? static_cast<int>(rightEnd - right) : ui::strLength(right);
  if (leftLength >= kDelimiterSize || rightLength >= kDelimiterSize) return false;
  std::memcpy(state.leftDelimiters, text + 1, static_cast<std::size_t>(leftLength));
  state.leftDelimiters[leftLength] = '\0';
  std::memcpy(state.rightDelimiters, right, static_cast<std::size_t>(rightLength));
  state.rightDelimiters[rightLength] = '\0';
  return true;
}

// /I[=][C|D[d]|E|X]: checks that the medium can be had.
void parseInstall(const char* text, int residentFlag) {
  describeHotKey(state.hotKeys.popUp, state.hotKeys.popUpText);
  describeHotKey(state.hotKeys.lookup, state.hotKeys.lookupText);
  if (residentFlag != 0) {
    char line[160];
    char first[48];
    ui::strFormat(first, "%1 already installed.  ", programName(), nullptr, nullptr, sizeof first);
    const bool lookup = state.hotKeys.lookup != 0;
    ui::strFormat(line, "Use %1%2%3 to pop up.\r\n", state.hotKeys.popUpText, lookup ? " or " : "",
                  lookup ? state.hotKeys.lookupText : "", sizeof line);
    dos::dosWriteStdErr(first);
    messageExit(line, 0);
  }
  context::session().runFlags |= config::kRunInstall;
  if (*text == '=') ++text;
  switch (*text) {
    case '\0':
    case 'C':
      state.swapKind = 0;
      break;
    case 'D': {
      state.swapKind = 'D';
      const char drive = text[1] >= 'A' && text[1] <= 'Z' ? text[1] : dos::dosCurrentDrive();
      state.swapDrive = drive;
      if (dos::dosDiskFreeKb(drive) < 0) usageExit(kCannotGoResident);
      break;
    }
    case 'E':
      state.swapKind = 'E';
      if (resident::kernelLink().emsPresent == 0) usageExit(kCannotGoResident);
      break;
    case 'X':
      state.swapKind = 'X';
      if (resident::kernelLink().xmsPresent == 0) usageExit(kCannotGoResident);
      break;
    default:
      usageExit(kInvalidOption);
  }
}

const char* extensionList() {
  const char* configured = config::configState().extensionList;
  return configured[0] != '\0' ? configured : config::kDefaultExtensions;
}

// Whether the file name ends in "." and one of the searched extensions.
bool hasDatabaseExtension(const char* argument) {
  char name[kStartNameSize];
  dos::pathFileName(argument, name, sizeof name);
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr || dot == name) return false;
  const char* item = extensionList();
  char extension[kExtensionItemSize];
  while (*item != '\0') {
    int length = 0;
    while (*item == ' ' || *item == ',') ++item;
    while (item[length] != '\0' && item[length] != ' ' && item[length] != ',') ++length;
    if (length > 0 && length < kExtensionItemSize) {
      std::memcpy(extension, item, static_cast<std::size_t>(length));
      extension[length] = '\0';
      if (ui::strCompareNoCase(dot + 1, extension) == 0) return true;
    }
    item += length;
  }
  return false;
}

// A host path given as it stands ("./guide.qdb", "/usr/share/doc/x/manual.qdb"):
// a file that exists, or a name with a "/" beyond a leading option letter
// that ends in a database extension. Wildcards never name a file here.
bool isDatabaseArgument(const char* argument) {
  if (argument[0] == '\0' || argument[0] == '-') return false;
  if (argument[0] == '/' && argument[1] != '\0' && argument[2] == '=') return false;
  if (std::strpbrk(argument, "*?") != nullptr) return false;
  if (dos::dosFileExists(argument)) return true;
  const std::size_t from = argument[0] == '/' ? 2 : 1;
  if (std::strlen(argument) <= from || std::strchr(argument + from, '/') == nullptr) return false;
  return hasDatabaseExtension(argument);
}

void nameStartDatabase(const char* name) {
  ui::strCopyMax(state.startName, name, kStartNameSize - 1);
  state.databaseNamed = true;
}

void parseArguments(int argc, const char* const* argv, int residentFlag) {
  CommandLine line;
  splitHostArguments(argc, argv, line, isDatabaseArgument);
  for (int i = 1; i < line.count; ++i) {
    char* argument = line.argument[i];
    if (line.fileName[i]) {
      nameStartDatabase(argument);
      continue;
    }
    // The host's own option form ("-x", "--xyz") is never a topic; -h and
    // --help were answered before the PC started.
    if (argument[0] == '-' && argument[1] != '\0') usageExit(kInvalidOption);
    // A path keeps its case: upper case is only for comparing names.
    if ((argument[0] == '/') && (argument[1] == 'M' || argument[1] == 'm')) {
      const char* value = argument + 2;
      if (*value == '=') ++value;
      while (*value == ' ') ++value;
      nameStartDatabase(value);
      continue;
    }
    upperAscii(argument);
    if (argument[0] != '/') {
      ui::strCopyMax(context::session().keyword, argument, kKeywordLength);
      state.keywordGiven = true;
      continue;
    }
    const char* value = argument + 2;
    switch (argument[1]) {
      case '?':
        usageExit(nullptr);
      case 'B':
        state.settings.optionFlags |= config::kOptBlackAndWhite;
        break;
      case 'H':
        context::session().runFlags |= config::kRunMaximumLines;
        break;
      case 'I':
        parseInstall(value, residentFlag);
        break;
      case 'K':
        if (*value == '=') ++value;
        if (parseHotKeys(value, state.hotKeys) != 0) usageExit(kInvalidOption);
        break;
      case 'L':
        context::session().runFlags |= config::kRunDelimiters;
        if (*value == '=') ++value;
        if (!parseDelimiters(value)) usageExit(kInvalidOption);
        break;
      case 'Q':
        context::session().viewerFlags |= config::kViewerQuiet;
        break;
      case 'U':
        state.uninstall = true;
        break;
      default:
        usageExit(kInvalidOption);
    }
  }
}

void restoreUserScreen() {
  ui::mouHide();
  if (state.maximumLines) ui::vidSetLines(state.savedRows);
  ui::winRestoreScreen(1);
}

[[noreturn]] void failAfterScreen(int code, const char* name,
                                  ErrorSource source = ErrorSource::anywhere) {
  restoreUserScreen();
  fatalStartupError(code, name, quiet(), source);
}

void buildSearchPath() {
  char path[navigation::kSearchPathMaximum + 1] = {};
  char value[kEnvironmentSize];
  if (dos::dosGetEnv(kPathVariable, value, sizeof value) == 1 && value[0] != '\0') {
    ui::strCopyMax(path, value, navigation::kSearchPathMaximum - 1);
    std::strcat(path, ";");
  }
  char directory[kStartNameSize];
  dos::pathDirectory(state.startName, directory, sizeof directory);
  dos::pathAddDirectory(path, sizeof path, directory);
  dos::pathAddDirectory(path, sizeof path, "");
  dataDirectory(directory, sizeof directory);
  dos::pathAddDirectory(path, sizeof path, directory);
  navigation::setSearchPath(path);
}

// The entry's full path, its file name, or its file name without extension.
bool entryMatches(int index, const char* name) {
  const char* path = navigation::fileEntryPath(index);
  if (navigation::fileEntryKind(index) != navigation::kKindDatabase || path == nullptr)
    return false;
  char part[kStartNameSize];
  if (ui::strCompareNoCase(path, name) == 0) return true;
  dos::pathFileName(path, part, sizeof part);
  if (ui::strCompareNoCase(part, name) == 0) return true;
  dos::pathBaseName(path, part, sizeof part);
  return ui::strCompareNoCase(part, name) == 0;
}

// Chooses the start database into the settings' name; returns its size as
// probed (0 when not probed).
std::uint16_t resolveStartDatabase() {
  char* chosen = state.settings.databaseName;
  std::uint16_t size = 0;
  if (!state.databaseNamed) {
    if (chosen[0] != '\0') {
      (void)kernel::kdbProbe(chosen, &size, nullptr);
      return size;
    }
    for (int i = 0; i < navigation::fileEntryCount(); ++i) {
      if (navigation::fileEntryKind(i) == navigation::kKindDatabase) {
        ui::strCopyMax(chosen, navigation::fileEntryPath(i), config::kPathFieldSize - 1);
        return navigation::fileEntryMemory(i);
      }
    }
    return 0;
  }
  char tried[kStartNameSize + 4];
  ui::strCopy(tried, state.startName);
  if (kernel::kdbProbe(tried, &size, nullptr) != kernel::KdbResult::ok) {
    std::strcat(tried, ".Qdb");
    if (kernel::kdbProbe(tried, &size, nullptr) != kernel::KdbResult::ok) tried[0] = '\0';
  }
  if (tried[0] != '\0') {
    ui::strCopyMax(chosen, tried, config::kPathFieldSize - 1);
    return size;
  }
  for (int i = 0; i < navigation::fileEntryCount(); ++i) {
    if (entryMatches(i, state.startName)) {
      ui::strCopyMax(chosen, navigation::fileEntryPath(i), config::kPathFieldSize - 1);
      return navigation::fileEntryMemory(i);
    }
  }
  failAfterScreen(1, state.startName);
}

std::int16_t chooseTitlePage() {
  std::int16_t title = pgTitleColor;
  const std::uint16_t adapter = ui::vidAdapter();
  if (kernel::kdbRedirect(pgTitleColor, &title) != kernel::KdbResult::ok ||
      adapter == ui::kAdapterMono || adapter == ui::kAdapterCga) {
    if (kernel::kdbRedirect(pgTitleMono, &title) != kernel::KdbResult::ok) {
      // Nothing makes a title page compulsory: without one, start at home.
      title = pgHome;
    }
  }
  return title;
}

}  // namespace

StartupState& startupState() {
  return state;
}

namespace {
KeepScreenHook keepScreenHook = nullptr;
}  // namespace

void setKeepScreenHook(KeepScreenHook hook) {
  keepScreenHook = hook;
}

ViewerEntry realViewerEntry() {
  return ViewerEntry{viewer::startViewer, viewer::stopViewer,       viewer::runSession,
                     viewer::popUpEntry,  viewer::setPopUpSettings, viewer::setWordCapture};
}

ViewerEntry& viewerEntry() {
  static ViewerEntry entry = realViewerEntry();
  return entry;
}

void dataDirectory(char* out, std::uint16_t size) {
  char value[kStartNameSize];
  if (dos::dosGetEnv(kDataDirVariable, value, sizeof value) == 1 && value[0] != '\0') {
    ui::strCopyMax(out, value, size - 1);
    return;
  }
  char program[kStartNameSize];
  char directory[kStartNameSize];
  if (dos::dosProgramPath(program, sizeof program)) {
    dos::pathDirectory(program, directory, sizeof directory);
    const std::size_t length = std::strlen(directory);
    constexpr const char* kBin = "/bin/";
    if (length >= 5 && std::strcmp(directory + length - 5, kBin) == 0 &&
        length + 8 < sizeof directory) {
      std::strcpy(directory + length - 4, "share/mirvo/");
      ui::strCopyMax(out, directory, size - 1);
      return;
    }
  }
  ui::strCopyMax(out, MIRVO_INSTALLED_DATA_DIR, size - 1);
}

// Install (/I): one session on the title page unless quiet, the
// user's screen back, the page buffer handed to the resident kernel, and
// the viewer resident. Returns only through the exit of a failed install.
[[noreturn]] void install(std::int16_t title) {
  config::ViewerSettings& settings = state.settings;
  if (!quiet()) {
    ui::mouReset();
    ui::mouShow();
    const viewer::ViewerResult shown = viewerEntry().runSession(title);
    if (shown != viewer::ViewerResult::ok)
      failAfterScreen(viewer::resultCode(shown), settings.databaseName);
  }
  ui::mouHide();
  ui::mouReset();
  ui::winRestoreScreen(1);
  navigation::backtrackPushPermanent();
  // A swapping copy keeps its page buffer in the swap area, behind its image.
  (void)dos::dosFree(settings.pageBuffer);
  settings.pageBuffer = platform::RealAddress{};
  if (state.swapKind == 0) {
    settings.pageBuffer = dos::dosAllocate(std::uint32_t{settings.bufferSize} + dos::kBlockOffset);
  }
  (void)viewerEntry().stopViewer();
  if (state.swapKind == 0 && settings.pageBuffer.segment == 0) messageExit(kInstallFailed, 1);
  resident::KernelLink& link = resident::kernelLink();
  link.pageBufferSegment = settings.pageBuffer.segment;
  link.pageBufferParagraphs = static_cast<std::uint16_t>((settings.bufferSize + 15u) / 16);
  link.swapKind = state.swapKind;
  link.swapDrive = static_cast<std::uint8_t>(state.swapDrive);
  link.hotKeyPopUp = state.hotKeys.popUp;
  link.hotKeyLookup = state.hotKeys.lookup;
  resident::setPopUpEntry(viewerEntry().popUpEntry);
  viewerEntry().setWordCapture(captureWordAtCursor);
  resident::InstallReport report;
  report.databaseName = settings.databaseName;
  report.popUpText = state.hotKeys.popUpText;
  report.lookupText = state.hotKeys.lookupText;
  report.programName = programName();
  report.quiet = quiet();
  (void)resident::goResident(report);
  messageExit(kInstallFailed, 1);
}

namespace {

// A fresh start-up state whose window is the whole screen (at most 255 rows
// and columns), and the program's name for the messages.
void beginStartup(int argc, const char* const* argv) {
  state = StartupState{};
  if (argc > 0 && argv[0] != nullptr) setProgramNameFromPath(argv[0]);
  config::ViewerSettings& settings = state.settings;
  settings.windowRows = static_cast<std::uint8_t>(ui::vidRows() > 255 ? 255 : ui::vidRows());
  settings.windowColumns =
      static_cast<std::uint8_t>(ui::vidColumns() > 255 ? 255 : ui::vidColumns());
}

// The configuration file's global section and its extension list; its
// start file is the start name unless the file is gone.
void readConfiguration() {
  config::ViewerSettings& settings = state.settings;
  config::buildConfigPath();
  config::readGlobalConfig(settings);
  navigation::setExtensionList(config::configState().extensionList[0] != '\0'
                                   ? config::configState().extensionList
                                   : config::kDefaultExtensions);
  if (settings.databaseName[0] != '\0' && !dos::dosFileExists(settings.databaseName)) {
    settings.databaseName[0] = '\0';
  }
  ui::strCopyMax(state.startName, settings.databaseName, kStartNameSize - 1);
}

// /U: removes the resident copy and ends the process with its message.
[[noreturn]] void uninstall(int residentFlag) {
  if (residentFlag == 0) messageExit(kNotResident, 1);
  const resident::UninstallResult removed = resident::uninstallResident();
  // An uninstall attempt by a resident copy ends with 0, whatever came of it.
  if (removed == resident::UninstallResult::fromOwnShell) messageExit(kUninstallOwnShell, 0);
  if (removed != resident::UninstallResult::removed) messageExit(kUninstallFailed, 0);
  if (quiet()) resident::exitProcess(0);
  char line[64];
  ui::strFormat(line, "%1 removed from memory.", programName(), nullptr, nullptr, sizeof line);
  messageExit(line, 0);
}

bool installing() {
  return (context::session().runFlags & config::kRunInstall) != 0;
}

// The mouse, the colours the adapter can show, the user's screen saved (a
// failure ends the process), the most lines the adapter has when /H asked,
// bright backgrounds and no text cursor.
void prepareScreen() {
  config::ViewerSettings& settings = state.settings;
  if (ui::mouInit() == 0) settings.optionFlags |= config::kOptMouseIgnore;
  ui::vidDetect();
  if (ui::vidAdapter() == ui::kAdapterMono ||
      (settings.optionFlags & config::kOptBlackAndWhite) != 0) {
    settings.optionFlags |= config::kOptBlackAndWhite;
    settings.colors = config::monoColors;
  } else {
    settings.colors = config::defaultColors;
  }
  if ((settings.optionFlags & config::kOptNoBlink) != 0) config::noBlinkConvert(settings.colors);
  ui::mouHide();
  if (ui::winSaveScreen() != 0) fatalStartupError(4, settings.databaseName, quiet());
  if ((context::session().runFlags & config::kRunMaximumLines) != 0) {
    state.savedRows = ui::vidRows();
    state.maximumLines = true;
    ui::vidMaxLines();
    settings.windowRows = static_cast<std::uint8_t>(ui::vidRows() > 255 ? 255 : ui::vidRows());
  }
  ui::vidSetBlink(1);
  ui::vidHideCursor();
}

// The search path and the file list, from which the start database is
// chosen; then the page buffer, sized for the largest file found and the
// start database (which need not lie on the search path).
void allocatePageBuffer() {
  config::ViewerSettings& settings = state.settings;
  buildSearchPath();
  navigation::buildFileList(false);
  const std::uint16_t startSize = resolveStartDatabase();
  std::uint32_t size = navigation::largestNeed();
  navigation::clearFileList();
  if (startSize > size) size = startSize;
  if (size > kLargestPageBuffer) size = kLargestPageBuffer;
  if (size > 0) {
    settings.pageBuffer = dos::dosAllocate(size + dos::kBlockOffset);
    if (settings.pageBuffer.segment == 0) failAfterScreen(4, settings.databaseName);
    settings.bufferSize = static_cast<std::uint16_t>(size);
  }
}

// The viewer over the start database; every later pop-up starts it with
// the same settings.
void startTheViewer() {
  config::ViewerSettings& settings = state.settings;
  viewerEntry().setPopUpSettings(&settings);
  const viewer::ViewerResult started = viewerEntry().startViewer(settings);
  if (started != viewer::ViewerResult::ok) {
    failAfterScreen(viewer::resultCode(started), settings.databaseName, ErrorSource::opening);
  }
}

// One session from the title page, the keyword's lookup, or (quiet) the
// home page.
viewer::ViewerResult runTheSession(std::int16_t title) {
  ui::mouReset();
  ui::mouShow();
  config::reportUnreadConfig();
  std::int16_t first = title;
  if (state.keywordGiven) {
    first = cmdTopicSearch;
  } else if (quiet()) {
    first = pgHome;
  }
  return viewerEntry().runSession(first);
}

// The screen after the session: kept with its last page (exit keeping the
// screen), or the user's again.
void leaveTheScreen() {
  ui::mouHide();
  ui::mouReset();
  if ((context::session().runFlags & config::kRunKeepScreen) != 0) {
    ui::winClearStatusRows();
    if (keepScreenHook != nullptr) keepScreenHook();
  } else {
    if (state.maximumLines) ui::vidSetLines(state.savedRows);
    ui::winRestoreScreen(1);
  }
}

}  // namespace

int startupMain(int argc, const char* const* argv, int residentFlag) {
  beginStartup(argc, argv);
  readConfiguration();
  parseArguments(argc, argv, residentFlag);
  if (state.uninstall) uninstall(residentFlag);
  if (installing() && !resident::residentHostAvailable()) messageExit(kResidentLater, 1);
  prepareScreen();
  const bool resumed = lastPlaceChooseDatabase(
      !state.databaseNamed && !state.keywordGiven && !installing() && !quiet(), state.settings,
      state.startName, kStartNameSize);
  allocatePageBuffer();
  startTheViewer();
  const std::int16_t title = chooseTitlePage();
  navigation::backtrackPushPermanent();
  if (installing()) install(title);
  const viewer::ViewerResult result = runTheSession(lastPlaceFirstPage(resumed, title));
  if (result == viewer::ViewerResult::ok) (void)lastPlaceSave();
  leaveTheScreen();
  (void)viewerEntry().stopViewer();
  if (result != viewer::ViewerResult::ok) {
    fatalStartupError(viewer::resultCode(result), state.settings.databaseName, quiet());
  }
  return 0;
}

}  // namespace mirvo::startup
