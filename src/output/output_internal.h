// The output module's state between commands: one plain record. Printing,
// the paste file, the text file viewer and the about page keep nothing
// between calls; command pages remember whether the face can hand the
// terminal over.
#pragma once

namespace mirvo::output {

struct OutputState {
  bool commandsAvailable = false;  // the face's exec hook steps aside for programs
};

OutputState& outputState();

}  // namespace mirvo::output
