/*
 * Returns the navigation layer's module-wide state to its starting values, one store at a time,
 * with the session context last.
 */
#include "navigation/navigation_reset.h"

#include "config/config_file.h"
#include "context/session_context.h"
#include "navigation/backtrack.h"
#include "navigation/file_list.h"
#include "navigation/history.h"
#include "navigation/search_pattern.h"
#include "navigation/text_search.h"
#include "navigation/topic_filter.h"

namespace mirvo::navigation {

void navigationReset() {
  backtrackReset();
  visitedReset();
  clearFileList();
  setSearchPath("");
  setExtensionList(config::kDefaultExtensions);
  findState() = FindState{};
  // The compiled expression is kept apart from FindState, so only this call frees it.
  patternReset();
  topicFilterReset();
  context::contextReset();
}

}  // namespace mirvo::navigation
