// The viewer over a database compiled in the test (support/viewer_machine.h), with
// more databases and files beside it in the search path, a configuration
// file path in the same directory, and the finding features' own state
// forgotten before and after.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/config_file.h"
#include "navigation/bookmarks.h"
#include "navigation/lookup.h"
#include "navigation/text_search.h"
#include "support/viewer_machine.h"
#include "ui/strings.h"

namespace mirvo::navigation::test {

using viewer::test::compile;
using viewer::test::ViewerMachine;

// What a save showed, instead of a box that waits for a key.
inline std::string& savedMessages() {
  static std::string messages;
  return messages;
}

inline void recordMessage(const config::ConfigMessage& message) {
  savedMessages() += message.row1;
  savedMessages() += "\n";
}

class Finding {
 public:
  explicit Finding(const std::string& source, viewer::test::MachineOptions options = {})
      : machine(source, options) {
    findState() = FindState{};
    savedMessages().clear();
    previousHook_ = config::setConfigMessageHook(recordMessage);
    config::configState().path[0] = '\0';
    ui::strCopy(config::configState().path, (machine.directory() + "/MIRVO.INI").c_str());
    setSearchPath((machine.directory() + "/").c_str());
  }
  ~Finding() {
    clearBookmarks();  // while the test's heap is still there
    findState() = FindState{};
    config::configState().path[0] = '\0';
    (void)config::setConfigMessageHook(previousHook_);
    setSearchPath("");
  }

  // Writes another file into the search path.
  std::string put(const std::string& name, const std::string& bytes) const {
    const std::string path = machine.directory() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string configText() const {
    std::ifstream in(machine.directory() + "/MIRVO.INI", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs a session from `first` on the program thread; keys() feeds it.
  void session(std::int16_t first) {
    machine.pc().start([this, first] { result = viewer::resultCode(viewer::runSession(first)); });
  }
  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) machine.pc().key(name);
    machine.pc().run();
  }
  void type(const char* text) { machine.pc().type(text); }
  bool shows(const std::string& text) const {
    return machine.screen().find(text) != std::string::npos;
  }

  ViewerMachine machine;
  int result = -1;

 private:
  config::ConfigMessageHook previousHook_ = nullptr;
};

// A database whose index lists topics by links; `extra` adds pages, `home`
// lines to its home page.
inline std::string withIndex(const std::string& title, const std::string& links,
                             const std::string& extra = "", const std::string& home = "") {
  return "@title " + title + "\n@page " + title + " home\n@as home\nWelcome to " + title + ".\n" +
         home + "@page " + title + " index\n@as index\n" + links + extra;
}

// The number of the page named `name` in the current database, -1 when none.
inline std::int16_t pageNamed(const std::string& name) {
  kernel::DatabaseInfo info;
  if (kernel::kdbGetDatabaseInfo(&info) != kernel::KdbResult::ok) return -1;
  for (std::uint16_t p = 0; p < info.pageCount; ++p) {
    kernel::PageInfo page;
    if (kernel::kdbLoadPage(p) != kernel::KdbResult::ok ||
        kernel::kdbGetPageInfo(&page) != kernel::KdbResult::ok) {
      continue;
    }
    if (name == page.name) return static_cast<std::int16_t>(p);
  }
  return -1;
}

inline std::string currentTitle() {
  const char* title = context::session().currentDatabase.title;
  return title != nullptr ? title : "";
}

// The title of the database the kernel has open, which the session's view
// of it above must agree with; a note in its place when the kernel cannot
// say.
inline std::string openTitle() {
  kernel::DatabaseInfo open;
  if (kernel::kdbGetDatabaseInfo(&open) != kernel::KdbResult::ok) return "(the kernel cannot say)";
  return open.title != nullptr ? open.title : "";
}

}  // namespace mirvo::navigation::test
