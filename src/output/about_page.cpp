// The about page: the database's title and credits, the viewer's lines.
#include "output/about_page.h"

#include "config/viewer_settings.h"
#include "context/session_context.h"
#include "kernel/kdb.h"
#include "mirvo_version.h"
#include "navigation/file_list.h"
#include "ui/list_pages.h"
#include "ui/strings.h"
#include "vocabulary/commands.h"

namespace mirvo::output {

namespace {

constexpr int kCreditLetters = 9;  // "_cA" .. "_cI"
constexpr int kCreditSize = 133;
constexpr int kTextSize = 3990;
constexpr char kTitle[] = "<< About This Hypertext Database >>";
constexpr char kContinue[] = "Press Enter to continue...";
constexpr char kNameLine[] = "MIRVO Hypertext Viewer ";
constexpr const char* kIdentification[] = {
    "Written by the MIRVO developers",
    "MIT License: use, copy, change, share freely",
};

}  // namespace

std::int16_t showAboutPage() {
  ui::listSetLayout(context::session().settings.windowColumns, context::pageWindow().textHeight);
  if (ui::listBegin(1, 2, kTextSize) != 0) return cmdBacktrack;
  const kernel::DatabaseInfo& database = context::session().currentDatabase;
  // A null title becomes an empty line, so listLine gets a string either way.
  int failed = ui::listLine(database.title != nullptr ? database.title : "", 1);
  if (database.version != navigation::kKindText) {
    char name[4] = "_cA";
    char credit[kCreditSize];
    for (int n = 0; n < kCreditLetters; ++n) {
      // Only the third character changes: n = 0 asks for "_cA", n = 8 for "_cI".
      name[2] = static_cast<char>('A' + n);
      // The first setting that cannot be read ends the credits: with "_cB" missing, "_cC" is not
      // asked for and one credit line is added.
      if (kernel::kdbGetDatabaseSetting(credit, name, sizeof credit) != kernel::KdbResult::ok) {
        break;
      }
      // OR keeps an earlier nonzero result when later lines succeed, so one test after listEnd
      // covers them all.
      failed |= ui::listLine(credit, 1);
    }
  }
  failed |= ui::listLine("-", 0);
  char nameLine[sizeof kNameLine + sizeof kVersion];
  ui::strCopy(nameLine, kNameLine);
  // sizeof counts the NUL, so the version starts at index 23, over the NUL that ended the first
  // copy, and both read as one string.
  ui::strCopy(nameLine + sizeof kNameLine - 1, kVersion);
  failed |= ui::listLine(nameLine, 1);
  for (const char* line : kIdentification) failed |= ui::listLine(line, 1);
  failed |= ui::listLine("", 0);
  failed |= ui::listChoice(kContinue, 1, cmdBacktrack);
  // A page with a line missing would mislead: without memory for all of it
  // nothing is shown.
  if (ui::listEnd(cmdAbout, kTitle, 1) != 0 || failed != 0) return cmdBacktrack;
  // Reached only when every line, the choice and listEnd returned 0.
  return context::showPage(cmdAbout);
}

}  // namespace mirvo::output
