#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

// The best time of several runs, in milliseconds; run gets the round number.
inline double bestMilliseconds(int rounds, const std::function<void(int)>& run)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run(round);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}
