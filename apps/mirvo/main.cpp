// mirvo: the hypertext viewer. --help and --version answer at once; any
// other command line goes to the viewer, which runs as a DOS program on a
// PC shown on the user's terminal.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "mirvo_version.h"
#include "output/command_pages.h"
#include "platform/host/pty_host.h"
#include "platform/host/visible_text.h"
#include "resident/startup_code.h"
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

}  // namespace

int main(int argc, char** argv) {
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
  const HeldStandardError held;
  return mirvo::platform::runResidentCapableOnTerminal(argc, argv, [argc, argv] {
    // The terminal face hands the terminal over to the commands pages run.
    mirvo::output::setCommandsAvailable(true);
    mirvo::resident::startupEntry(mirvo::startup::startupMain, argc, argv);
    return 0;
  });
}
