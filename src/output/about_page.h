// The about page: a generated page naming the current database with its own
// credit lines ("_cA" to "_cI", up to the first one missing; a plain text
// file has none), then the viewer's own identification and one link back.
// Built with the list-page builder as page cmdAbout (-23) and shown through
// the ordinary page display.
#pragma once

#include <cstdint>

namespace mirvo::output {

// cmdAbout: the page display's result for the page (normally
// cmdBacktrack), or cmdBacktrack at once when the page could not be built.
std::int16_t showAboutPage();

}  // namespace mirvo::output
