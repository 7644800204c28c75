// The benchmarks' own timing beside Google Benchmark's: the fastest of a few
// runs, for the ratio to a peer program timed the same way in the same run.
#pragma once

#include <chrono>

namespace mirvo::bench {

// The fastest of `rounds` runs of `run`, in seconds.
template <typename Run>
double fastest(int rounds, Run run) {
  double best = 0;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (i == 0 || seconds < best) best = seconds;
  }
  return best;
}

}  // namespace mirvo::bench
