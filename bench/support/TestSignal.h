#pragma once

// The two-tone test signal the filter benchmarks feed, in the sample type of the code
// under test.

#include <cmath>
#include <vector>

namespace Bench {

template <typename Sample> std::vector<Sample> TwoTones(int n)
{
    std::vector<Sample> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = Sample(std::sin(0.05 * i) + 0.25 * std::cos(0.31 * i));
    return x;
}

} // namespace Bench
