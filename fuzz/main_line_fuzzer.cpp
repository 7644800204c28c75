// Any command line: the start-up ends with exit code 0 or 1, or in quiet
// mode with the error's own code, and leaves the heap whole.
//
// The input is split at NUL bytes and newlines into the arguments after the
// program name. The PC's working, data and configuration directories are
// one empty directory, so no database is ever found and no session waits
// for keys; whatever the options say, the program ends by itself.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kdb.h"
#include "kernel/near_heap.h"
#include "navigation/backtrack.h"
#include "navigation/file_list.h"
#include "navigation/history.h"
#include "platform/host/headless_pc.h"
#include "resident/startup_code.h"
#include "startup/main_line.h"
#include "ui/button_bar.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/windows.h"
#include "viewer/page_keys.h"
#include "viewer/page_layout.h"
#include "viewer/viewer_internal.h"

namespace {

using namespace mirvo;

const std::string& emptyDirectory() {
  static const std::string directory = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mirvo-main-line-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return directory;
}

void forgetModules() {
  viewer::viewerReset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments = {"mirvo"};
  std::string current;
  for (std::size_t i = 0; i < size && arguments.size() < 12; ++i) {
    if (data[i] == '\0' || data[i] == '\n') {
      arguments.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (!current.empty() && arguments.size() < 12) arguments.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  const int argc = static_cast<int>(argv.size());
  const char* const* args = argv.data();

  static const int devNull = ::open("/dev/null", O_WRONLY);
  const std::string& directory = emptyDirectory();
  platform::HeadlessOptions options;
  options.mouse = false;
  options.dosConfig.currentDirectory = directory;
  options.dosConfig.programPath = directory + "/bin/mirvo";
  options.dosConfig.environment = {"MIRVOINIT=" + directory, "MIRVO_DATA_DIR=" + directory,
                                   "MIRVOPATH=" + directory};
  options.dosConfig.stdoutFd = devNull;
  options.dosConfig.stderrFd = devNull;
  int code = -1;
  {
    platform::HeadlessPc machine(options);
    forgetModules();
    try {
      code = machine.pc().runProgram([&] {
        resident::startupEntry(startup::startupMain, argc, args);
        return 0;
      });
    } catch (const platform::PcFault&) {
      std::abort();  // the program waited or the PC stopped it
    }
    if (!kernel::nearHeapCheck(kernel::nearHeap())) std::abort();
    forgetModules();
    kernel::nearHeap() = kernel::NearHeap{};
  }
  // Quiet errors end with their own code: 1 to 10 from the start-up and
  // the viewer's start, the kernel's 3 to 9.
  if (code < 0 || code > 10) std::abort();
  return 0;
}
