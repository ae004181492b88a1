#pragma once

#include <chrono>
#include <thread>

namespace TestSupport {

// Far beyond any wait a loaded machine makes.
inline constexpr auto kPatience = std::chrono::seconds(60);

// Waits for a condition that nothing announces (a flag another thread sets); false when the
// patience ran out first.
template <typename Predicate>
bool Eventually(Predicate predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace TestSupport
