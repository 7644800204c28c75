#include "platform/host/terminal_run.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/devices/ems.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/timer.h"
#include "platform/devices/video.h"
#include "platform/devices/xms.h"
#include "platform/emudos/emudos_kernel.h"
#include "platform/host/runtime_dir.h"
#include "platform/host/terminal_caps.h"
#include "platform/host/terminal_face.h"
#include "platform/host/visible_text.h"
#include "platform/machine/host_clipboard.h"
#include "platform/machine/pc.h"
#include "platform/machine/private_directory.h"

extern char** environ;

namespace mirvo::platform {

namespace {
bool keepScreenRequested = false;
}  // namespace

void terminalKeepScreenAtExit() {
  keepScreenRequested = true;
}

namespace {

std::string programName(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr) return "mirvo";
  const std::string path = argv[0];
  const auto slash = path.rfind('/');
  // Shown in messages: a name from outside.
  return visibleText(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

int runOnTerminal(int argc, char** argv, const std::function<int()>& program) {
  return runOnTerminal(argc, argv, program, TerminalRunHooks{});
}

int runOnTerminal(int argc, char** argv, const std::function<int()>& program,
                  const TerminalRunHooks& hooks) {
  const std::string name = programName(argc, argv);
  const bool terminal = TerminalFace::terminalPresent();
  const TerminalCaps caps = terminalProbeCaps(terminalEnvironment());
  if (terminal && !caps.placesCursor) {
    std::fprintf(stderr, "%s: the terminal \"%s\" cannot place the cursor\n", name.c_str(),
                 visibleText(caps.term).c_str());
    return 1;
  }
  if (terminal && !caps.utf8) {
    std::fprintf(stderr,
                 "%s: the locale's character set is not UTF-8; the PC's glyphs are shown as "
                 "ASCII stand-ins\n",
                 name.c_str());
  }

  TerminalFace face(caps);
  std::string error;
  if (!terminal) {
    face.detach();
  } else if (!face.start(error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), visibleText(error).c_str());
    return 1;
  }
  std::string message;
  int code = kExitPcFault;
  try {
    Pc pc(face);
    // The terminal's size is the screen's in every text mode: /H's maximum
    // lines are the rows the terminal shows.
    videoInstall(pc, VideoConfig{AdapterClass::vga, face.rows(), face.columns(), true});
    keyboardInstall(pc);
    timerInstall(pc);
    mouseDriverInstall(pc);
    DosConfig dos = emudosHostConfig(argc, argv);
    // A command the program runs gets the terminal as the user left it, and
    // its errors go to the terminal too (the program's own standard error
    // may be held back until the terminal is restored).
    dos.exec = [&face](Pc&, const DosExecRequest& request, std::uint8_t& exitCode) {
      face.handOver();
      const int heldError = dup(STDERR_FILENO);
      if (heldError >= 0) dup2(STDOUT_FILENO, STDERR_FILENO);
      const DosError result = emudosRunHostProgram(request, exitCode);
      if (heldError >= 0) {
        dup2(heldError, STDERR_FILENO);
        close(heldError);
      }
      face.takeBack();
      return result;
    };
    emudosKernelInstall(pc, dos);
    emsInstall(pc, EmsConfig{});
    xmsInstall(pc, XmsConfig{});
    // The resident copy's swap files go in this process's private directory.
    pcAttachPrivateDirectory(pc, [] {
      std::string ignored;
      return runtimeDirectory(ignored);
    });
    // Copied text goes to the terminal's clipboard where it takes it.
    if (caps.clipboard) {
      pcAttachClipboard(pc, [&face](std::string_view text) { return face.copyToClipboard(text); });
    }
    if (hooks.prepare) hooks.prepare(pc);
    code = pc.runProgram(program);
    if (hooks.finish) code = hooks.finish(pc, face, code);
    if (keepScreenRequested) face.keepShownScreen(pc);
  } catch (const NoTerminal& missing) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), visibleText(missing.what()).c_str());
    code = 1;
  } catch (const PcFault& fault) {
    message = fault.what();
  } catch (const std::exception& failure) {
    message = failure.what();
  }
  face.restore();
  if (!message.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), visibleText(message).c_str());
    return kExitPcFault;
  }
  return code;
}

}  // namespace mirvo::platform
