// mirvo: the hypertext viewer. --help and --version answer at once; any
// other command line goes to the viewer, which runs as a DOS program on a
// PC shown on the user's terminal.
#include <unistd.h>

#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/preview.h"

#include "mirvo_version.h"
#include "output/command_pages.h"
#include "platform/host/pty_host.h"
#include "platform/host/runtime_dir.h"
#include "platform/host/terminal_run.h"
#include "platform/host/visible_text.h"
#include "resident/startup_code.h"
#include "resident_client.h"
#include "startup/main_line.h"
#include "startup/messages.h"

namespace {

// The usage text as the viewer writes it, with this platform's line ends.
void printUsage(const char* program) {
  mirvo::startup::setProgramNameFromPath(program);
  char text[1400];
  mirvo::startup::usageText(nullptr, text, sizeof text);
  std::string out;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c != '\r') out.push_back(*c);
  }
  // The first line of the text is the blank that follows a message; the
  // program's name in it comes from outside.
  std::fputs(mirvo::platform::visibleText(out.c_str() + (out.starts_with("\n") ? 1 : 0)).c_str(),
             stdout);
}

// Standard error while the viewer owns the terminal: what the program writes
// there (its start-up messages) is kept in a temporary file and written out
// once the terminal shows the user's screen again, where it stays readable.
class HeldStandardError {
 public:
  HeldStandardError() {
    held_ = std::tmpfile();
    saved_ = dup(STDERR_FILENO);
    if (held_ == nullptr || saved_ < 0 || dup2(fileno(held_), STDERR_FILENO) < 0) release();
  }
  ~HeldStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::rewind(held_);
    // The DOS line ends (CR LF) become the host's (LF).
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, held_)) > 0) text.append(buffer, got);
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      lines.push_back(text[i]);
    }
    // Whoever wrote it, nothing in it acts on the terminal.
    const std::string out = mirvo::platform::visibleText(lines);
    std::size_t at = 0;
    while (at < out.size()) {
      const ssize_t put = write(STDERR_FILENO, out.data() + at, out.size() - at);
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    std::fclose(held_);
  }
  HeldStandardError(const HeldStandardError&) = delete;
  HeldStandardError& operator=(const HeldStandardError&) = delete;

 private:
  void release() {
    if (saved_ >= 0) close(saved_);
    if (held_ != nullptr) std::fclose(held_);
    saved_ = -1;
    held_ = nullptr;
  }
  std::FILE* held_ = nullptr;
  int saved_ = -1;
};

// The author's preview: an argument that names a source ("/M=guide.mvs",
// or "guide.md" alone) is compiled into the private runtime directory and
// replaced by the database it gives. False after the messages went to
// standard error.
bool compilePreviews(std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string& argument = arguments[i];
    std::string value = argument;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    std::string prefix;
    if (value.size() > 3 && value[0] == '/' && (value[1] == 'M' || value[1] == 'm') &&
        value[2] == '=') {
      prefix = value.substr(0, 3);
      value = value.substr(3);
    } else if (value.empty() || value[0] == '/' || value[0] == '-') {
      continue;
    } else {
      struct stat info {};
      if (stat(value.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    }
    if (!mirvo::authoring::isPreviewSource(value)) continue;
    std::string problem;
    const std::string directory = mirvo::platform::runtimeDirectory(problem);
    // The messages name files and quote sources: none of it acts on the
    // terminal.
    if (directory.empty()) {
      const std::string text =
          mirvo::platform::visibleText("mirvo: cannot preview " + value + ": " + problem + "\n");
      std::fwrite(text.data(), 1, text.size(), stderr);
      return false;
    }
    // The messages go out through the C library's standard error: the
    // viewer has no use for the C++ standard streams (whose set-up at
    // start-up would touch much of the C++ runtime).
    std::ostringstream messages;
    const std::string database = mirvo::authoring::compilePreview(value, directory, messages);
    const std::string text = mirvo::platform::visibleText(messages.str());
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (database.empty()) return false;
    // The command line splits at blanks outside quotes.
    const bool blank = database.find(' ') != std::string::npos;
    argument = (prefix.empty() ? "/M=" : prefix) + (blank ? "\"" + database + "\"" : database);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--resident") == 0) {
    return mirvo::app::residentClientMain(argc - 2, argv + 2, argv[0]);
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      printUsage(argv[0]);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("mirvo %s\n", mirvo::kVersion);
      return 0;
    }
  }
  std::vector<std::string> arguments(argv, argv + argc);
  if (!compilePreviews(arguments)) return 1;
  std::vector<char*> pointers;
  for (std::string& a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  argv = pointers.data();
  const HeldStandardError held;
  return mirvo::platform::runResidentCapableOnTerminal(argc, argv, [argc, argv] {
    // The terminal face hands the terminal over to the commands pages run.
    mirvo::output::setCommandsAvailable(true);
    // Exit keeping the screen: the last page stays on the terminal.
    mirvo::startup::setKeepScreenHook(mirvo::platform::terminalKeepScreenAtExit);
    mirvo::resident::startupEntry(mirvo::startup::startupMain, argc, argv);
    return 0;
  });
}
