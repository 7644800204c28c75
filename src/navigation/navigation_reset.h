// The navigation layer's reset (a new run in tests): forgets the backtrack
// stack, the visited pages, the file list, the search path and extension
// list, and the text search, then resets the layers below it
// (context::contextReset).
#pragma once

namespace mirvo::navigation {

void navigationReset();

}  // namespace mirvo::navigation
