// The statistics library's self-tests, run together.
#pragma once

#include <ostream>

namespace Orvane::Statistics {

// Runs the exponential, normal, log-normal and gamma distribution tests and the Rand64 test,
// writing each one's table to `out` followed by a line "<test>: passed" or "<test>: FAILED".
// Returns 0 when every test passes, otherwise the number of failed tests.
int RunSelfTests(std::ostream& out);

}  // namespace Orvane::Statistics
