// The statistics library's self-tests, run together.
#pragma once

#include <cstdint>
#include <ostream>

namespace Orvane::Statistics {

// Runs the exponential, normal, log-normal and gamma distribution tests and the Rand64 test,
// writing each one's table to `out` followed by a line "<test>: passed" or, naming the clock seed
// its generator drew, "<test>: FAILED (seed N)". A `replaySeed` other than 0 stands in for the
// clock, so RunSelfTests(out, N) replays the draws of a failure. Returns 0 when every test passes,
// otherwise the number of failed tests.
int RunSelfTests(std::ostream& out, std::uint64_t replaySeed = 0);

}  // namespace Orvane::Statistics
