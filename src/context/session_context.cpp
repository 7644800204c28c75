// The session's record and the dispatch to the viewer's services.
#include "context/session_context.h"

#include <cstdio>

#include "config/config_file.h"
#include "ui/ui_settings.h"
#include "vocabulary/commands.h"

namespace mirvo::context {

namespace {

struct ContextState {
  SessionContext session;
  PageWindow emptyWindow;  // the page window before a viewer installs its own
  ViewerServices services;
};
ContextState state;

}  // namespace

SessionContext& session() {
  return state.session;
}

// The window is picked again on each call, so a reference kept from before installViewerServices
// or contextReset may name the wrong window. Fetch it anew instead of storing it.
PageWindow& pageWindow() {
  return state.services.window != nullptr ? *state.services.window : state.emptyWindow;
}

void installViewerServices(const ViewerServices& services) {
  // The whole table is replaced, not merged: a pointer left null here also removes a service
  // installed earlier. The PageWindow it points at must outlive its use.
  state.services = services;
}

void contextReset() {
  (void)kernel::kdbClose();
  // This also wipes anything written into emptyWindow while no viewer was installed.
  state = ContextState{};
  config::configResetDefaults();
  ui::uiReset();
}

void copyCurrentPage() {
  kernel::PageInfo info;
  // On failure the session keeps the previous page and its name untouched.
  if (kernel::kdbGetPageInfo(&info) != kernel::KdbResult::ok) return;
  SessionContext& s = state.session;
  s.currentPage = info;
  // A name longer than 62 characters is cut, and a null one becomes an empty string.
  std::snprintf(s.pageName, sizeof s.pageName, "%s", info.name != nullptr ? info.name : "");
  // The structure copy above brought over the kernel's own name pointer. Pointing it at pageName
  // makes the session's name independent of the kernel's storage; the text must already be copied
  // from info.name.
  s.currentPage.name = s.pageName;
}

void computeLayout() {
  if (state.services.computeLayout != nullptr) state.services.computeLayout();
}
void setColours(const ui::ColorScheme& scheme, bool redraw) {
  if (state.services.setColours != nullptr) state.services.setColours(scheme, redraw);
}
std::int16_t showPage(std::int16_t page) {
  // Without a viewer the answer is a command code, not a page number, so the caller is told to go
  // back.
  return state.services.showPage != nullptr ? state.services.showPage(page) : cmdBacktrack;
}
std::int16_t pageInteraction(std::int16_t page) {
  return state.services.pageInteraction != nullptr ? state.services.pageInteraction(page)
                                                   : cmdBacktrack;
}
void drawFrame() {
  if (state.services.drawFrame != nullptr) state.services.drawFrame();
}
void drawPage() {
  if (state.services.drawPage != nullptr) state.services.drawPage();
}
void drawScrollBar() {
  if (state.services.drawScrollBar != nullptr) state.services.drawScrollBar();
}
int delayMs(int ms) {
  return state.services.delayMs != nullptr ? state.services.delayMs(ms) : 0;
}
bool linkVisible(std::int16_t link) {
  return state.services.linkVisible != nullptr && state.services.linkVisible(link);
}
ui::Rect linkRect(std::int16_t link) {
  return state.services.linkRect != nullptr ? state.services.linkRect(link) : ui::Rect{};
}

}  // namespace mirvo::context
