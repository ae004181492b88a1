#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace TestSupport {

// Far beyond any wait a loaded machine makes.
inline constexpr auto kPatience = std::chrono::seconds(60);

// Waits for a condition that nothing announces (a flag another thread sets); false when the
// patience ran out first.
template <typename Predicate> bool Eventually(Predicate predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::chrono::milliseconds pause(1);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Soon at first, then less often: a costly condition (a window's picture) polled every
        // millisecond would take from a loaded machine the time the awaited program needs.
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
    return true;
}

} // namespace TestSupport
