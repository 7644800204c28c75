#include "output/output_reset.h"

#include "navigation/navigation_reset.h"
#include "output/output_internal.h"

namespace mirvo::output {

void outputReset() {
  outputState() = OutputState{};
  navigation::navigationReset();
}

}  // namespace mirvo::output
