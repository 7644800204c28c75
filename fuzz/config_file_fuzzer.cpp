// Any bytes as the configuration file: reading every key never fails, an
// entry written reads back before and after the file is rewritten, and the
// engine never grows past its room.
//
// The input is the file; its first line (up to 40 bytes) also serves as a
// database title and its second as a value to store under that title.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/ini.h"
#include "kernel/near_heap.h"
#include "platform/host/headless_pc.h"

namespace {

using namespace mirvo;

struct Machine {
  Machine() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mirvo-config-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    directory = pattern;
    platform::HeadlessOptions options;
    options.keyboard = false;
    options.mouse = false;
    options.timer = false;
    options.dosConfig.currentDirectory = directory;
    options.dosConfig.environment = {"MIRVOINIT=" + directory};
    pc = std::make_unique<platform::HeadlessPc>(options);
    heap.resize(kernel::kNearHeapSize);
    kernel::nearHeapSetup(kernel::nearHeap(), heap.data(), heap.data() + heap.size());
    config::buildConfigPath();
    config::setConfigMessageHook(nullptr);
    path = directory + "/MIRVO.INI";
  }
  ~Machine() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  std::string directory;
  std::string path;
  std::unique_ptr<platform::HeadlessPc> pc;
  std::vector<std::uint8_t> heap;
};

std::string lineOf(const std::uint8_t* data, std::size_t size, std::size_t& at) {
  std::string line;
  while (at < size && data[at] != '\n' && line.size() < 40) {
    if (data[at] != '\0') line.push_back(static_cast<char>(data[at]));
    ++at;
  }
  if (at < size) ++at;
  return line;
}

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void checkValue(const char* section, const char* key, const std::string& expected) {
  char value[256];
  const std::uint16_t length = config::iniGetString(section, key, nullptr, value, 255);
  check(length == expected.size() && expected == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Machine machine;
  std::ofstream(machine.path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  std::size_t at = 0;
  const std::string title = lineOf(data, size, at);
  std::string value = lineOf(data, size, at);
  value = value.substr(0, value.find('\r'));
  // A value reads back from its first non-blank character.
  const std::string expected = value.substr(std::min(value.find_first_not_of(' '), value.size()));

  config::ViewerSettings settings;
  config::readGlobalConfig(settings);
  config::readDatabaseConfig(settings, title.c_str());
  check(settings.prnName[sizeof settings.prnName - 1] == '\0');
  // Whatever the file says, the window ends up on the 80 x 25 screen.
  check(settings.windowTop + settings.windowRows <= 25);
  check(settings.windowLeft + settings.windowColumns <= 80);

  if (config::iniOpen(machine.path.c_str()) != config::IniResult::ok) return 0;
  const config::IniResult stored = config::iniSetString(title.c_str(), "bkmk1", value.c_str());
  const bool nameOk = title.find('\r') == std::string::npos;
  check(stored == config::IniResult::ok || stored == config::IniResult::noRoom);
  check(config::iniFile().length <= config::iniFile().capacity);
  if (stored == config::IniResult::ok) {
    check(nameOk);
    checkValue(title.c_str(), "bkmk1", expected);
  }
  config::iniDeleteKey(config::kGlobalSection, "window");
  check(config::iniClose() == config::IniResult::ok);

  if (stored == config::IniResult::ok) {
    check(config::iniOpen(machine.path.c_str()) == config::IniResult::ok);
    checkValue(title.c_str(), "bkmk1", expected);
    check(config::iniClose() == config::IniResult::ok);
  }
  return 0;
}
