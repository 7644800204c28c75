// The output layer's reset (a new run in tests): forgets the output state,
// then resets the layers below it (navigation::navigationReset).
#pragma once

namespace mirvo::output {

void outputReset();

}  // namespace mirvo::output
