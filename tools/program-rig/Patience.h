#pragma once

#include <chrono>
#include <thread>

namespace ProgramRig {

// Far beyond any wait a loaded machine makes.
inline constexpr auto kPatience = std::chrono::seconds(60);

// Polls a condition that nothing announces (another program's window, its picture); false when
// the bound ran out first.
template <typename Predicate> bool Within(Predicate predicate, std::chrono::milliseconds bound = kPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace ProgramRig
