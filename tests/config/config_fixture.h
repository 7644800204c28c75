// A headless PC whose DOS works in a fresh temporary directory, with the
// toolkit bound (near heap, menus, screen) and the configuration file's path
// built from MIRVOINIT pointing there. Messages a save shows are recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/ini.h"
#include "support/temp_dir.h"
#include "ui/ui_fixture.h"

namespace mirvo::config::test {

struct RecordedMessage {
  int width = 0;
  int height = 0;
  std::string row1;
  std::string row2;
  bool hasRow2 = false;
};

inline std::vector<RecordedMessage>& recordedMessages() {
  static std::vector<RecordedMessage> messages;
  return messages;
}

inline void recordMessage(const ConfigMessage& message) {
  recordedMessages().push_back({message.width, message.height, message.row1,
                                message.row2 != nullptr ? message.row2 : "",
                                message.row2 != nullptr});
}

inline platform::HeadlessOptions optionsFor(const std::string& directory,
                                            std::vector<std::string> environment,
                                            std::uint16_t rows) {
  platform::HeadlessOptions options;
  options.rows = rows;
  options.dosConfig.currentDirectory = directory;
  options.dosConfig.environment = std::move(environment);
  return options;
}

class ConfigMachine {
 public:
  explicit ConfigMachine(std::vector<std::string> environment = {}, std::uint16_t rows = 25,
                         std::string directory = mirvo::test::makeTempDirectory("mirvo-config"))
      : directory_(std::move(directory)),
        ui_(optionsFor(directory_, withInit(environment, directory_), rows)) {
    configResetDefaults();
    buildConfigPath();
    recordedMessages().clear();
    previousHook_ = setConfigMessageHook(recordMessage);
  }
  ~ConfigMachine() {
    if (iniIsOpen()) iniClose();
    setConfigMessageHook(previousHook_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  const std::string& directory() const { return directory_; }
  std::string configFile() const { return directory_ + "/MIRVO.INI"; }

  void writeFile(const std::string& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string readFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void writeConfig(const std::string& bytes) const { writeFile(configFile(), bytes); }
  std::string readConfig() const { return readFile(configFile()); }
  // Every name in the directory (a temporary file left behind shows here).
  // The files in the directory, but for the lock file beside the
  // configuration file, which the engine makes once and leaves (ini.h).
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      const std::string name = entry.path().filename().string();
      // The lock file stays, named after the file found (in its case).
      if (!name.ends_with(".lock") && !name.ends_with(".LOCK")) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  ui::test::UiMachine& ui() { return ui_; }
  platform::Pc& pc() { return ui_.machine.pc(); }

 private:
  static std::vector<std::string> withInit(std::vector<std::string> environment,
                                           const std::string& directory) {
    bool named = false;
    for (const std::string& variable : environment) {
      if (variable.starts_with("MIRVOINIT=") || variable.starts_with("HOME=") ||
          variable.starts_with("XDG_CONFIG_HOME=")) {
        named = true;
      }
    }
    if (!named) environment.push_back("MIRVOINIT=" + directory);
    return environment;
  }

  std::string directory_;
  ui::test::UiMachine ui_;
  ConfigMessageHook previousHook_ = nullptr;
};

}  // namespace mirvo::config::test
