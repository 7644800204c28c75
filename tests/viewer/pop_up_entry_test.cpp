// The pop-up entry over many activations, as the resident kernel calls it:
// every way of leaving (Esc from the home page, F10, Esc after a lookup)
// followed by another pop-up, over and over. Each activation must show the
// viewer (where the user left it, or the home page) and Esc must always
// lead back to the home page and out.
#include <string>
#include <vector>

#include "resident/startup_code.h"
#include "support/viewer_machine.h"

namespace mirvo::viewer::test {
namespace {

std::string manual() {
  std::string s = "@title The Manual\n";
  s += "@page Start\n@as home\nThe start, with {a link -> Other}.\n";
  s += "@page Other\nThe other page, with {a link -> Third}.\n";
  s += "@page Third\nThe third page.\n";
  s += "@page Index of Topics\n@as index\n{Other -> Other}\n{Third -> Third}\n";
  return s;
}

// One activation: the request, what it shows first, the keys that leave
// it and the page each key leads to ("" when the key ends the pop-up).
struct Activation {
  const char* what;
  std::uint16_t request;
  const char* name;  // request 2: the name looked up
  const char* shown;
  std::vector<std::pair<const char*, const char*>> keys;
};

// The activations run by a program that plays the resident kernel: each
// pop-up is one popUpEntry with the request of the script.
class PopUps {
 public:
  PopUps(ViewerMachine& m, const std::vector<Activation>& script) : machine_(m), script_(script) {
    resident::KernelLink& link = resident::kernelLink();
    link.pageBufferSegment = m.settings.pageBuffer.segment;
    link.pageBufferParagraphs = 65500 / 16;
    // As at installation: the entries pushed over the open database, which
    // is closed before the program goes resident.
    EXPECT_EQ(m.start(), 0);
    EXPECT_EQ(stopViewer(), ViewerResult::ok);
    setPopUpSettings(&m.settings);
    m.pc().start([this] {
      for (const Activation& a : script_) {
        resident::KernelLink& kernel = resident::kernelLink();
        kernel.popUpRequest = a.request;
        kernel.requestArgument = 0;
        if (a.name != nullptr) {
          const platform::RealAddress at{0x9000, 0};
          for (std::size_t i = 0;; ++i) {
            platform::pc().memory().write8(
                platform::RealAddress{at.segment, static_cast<std::uint16_t>(i)},
                static_cast<std::uint8_t>(a.name[i]));
            if (a.name[i] == '\0') break;
          }
          kernel.requestArgument = at.packed();
        }
        results_.push_back(popUpEntry());
      }
    });
  }
  ~PopUps() {
    setPopUpSettings(nullptr);
    resident::kernelLink() = resident::KernelLink{};
  }
  // Checks every activation's pages key by key.
  void play() {
    for (std::size_t i = 0; i < script_.size(); ++i) {
      const Activation& a = script_[i];
      SCOPED_TRACE(std::to_string(i) + ": " + a.what);
      ASSERT_EQ(results_.size(), i) << "the pop-up ended at once";
      EXPECT_EQ(shownPage(), a.shown);
      for (const auto& [key, next] : a.keys) {
        SCOPED_TRACE(key);
        machine_.pc().key(key);
        machine_.pc().run();
        if (*next == '\0') {
          ASSERT_GE(results_.size(), i + 1) << "still in " << shownPage();
          ASSERT_EQ(results_.size(), i + 1) << "the next pop-up ended at once";
          EXPECT_EQ(results_.back(), 0);
        } else {
          ASSERT_EQ(results_.size(), i) << "left instead of showing " << next;
          EXPECT_EQ(shownPage(), next);
        }
      }
    }
    EXPECT_TRUE(machine_.pc().finished());
  }

 private:
  static std::string shownPage() {
    return context::session().ready ? context::session().currentPage.name : "(not shown)";
  }
  ViewerMachine& machine_;
  std::vector<Activation> script_;
  std::vector<int> results_;
};

constexpr std::uint16_t kResume = resident::kRequestResume;
constexpr std::uint16_t kName = resident::kRequestName;

TEST(PopUpEntry, EveryWayOutLeavesAViewerThatPopsUpAgain) {
  const std::vector<Activation> round = {
      {"resume at home, leave with Esc", kResume, nullptr, "Start", {{"esc", ""}}},
      {"after Esc from home: home again", kResume, nullptr, "Start", {{"esc", ""}}},
      {"follow a link, leave with F10",
       kResume,
       nullptr,
       "Start",
       {{"tab", "Start"}, {"enter", "Other"}, {"f10", ""}}},
      {"where F10 left it; Esc goes home, then out",
       kResume,
       nullptr,
       "Other",
       {{"esc", "Start"}, {"esc", ""}}},
      {"a lookup; Esc goes back through the index, home and out",
       kName,
       "Third",
       "Third",
       {{"esc", "Index of Topics"}, {"esc", "Start"}, {"esc", ""}}},
      {"after the lookup: home", kResume, nullptr, "Start", {{"f10", ""}}},
      {"a lookup after F10 from home",
       kName,
       "Other",
       "Other",
       {{"esc", "Index of Topics"}, {"esc", "Start"}, {"esc", ""}}},
  };
  std::vector<Activation> script;
  for (int i = 0; i < 4; ++i) script.insert(script.end(), round.begin(), round.end());
  ViewerMachine m(manual());
  PopUps popUps(m, script);
  popUps.play();
}

}  // namespace
}  // namespace mirvo::viewer::test
