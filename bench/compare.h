// Timing by hand inside a benchmark, so that the setup between timed parts is left out and our
// work and the anchor it is held against are timed in the same iterations of the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace bench {

template <class Work> double secondsOf(Work &&work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ends a benchmark that timed our work and an anchor over all its iterations: the counters give
// the anchor's mean time in ms and ours as a percentage of it ("pct_of_<anchor>"), so that the
// line of the run shows the ratio. Percentages, because the console writes a ratio below 1 in
// milli units.
inline void reportAgainst(benchmark::State &state, const std::string &anchor, double oursSeconds, double anchorSeconds)
{
    if (state.iterations() == 0 || anchorSeconds <= 0) return;
    state.counters[anchor + "_ms"] = 1000.0 * anchorSeconds / double(state.iterations());
    state.counters["pct_of_" + anchor] = 100.0 * oursSeconds / anchorSeconds;
}

}  // namespace bench
