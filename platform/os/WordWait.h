#pragma once

#include <atomic>
#include <cstdint>

// Waiting for a 32-bit word to change: the kernel checks the word and sleeps
// in one step, so a wake between a waiter's check and its sleep is not lost,
// and waking takes no lock.
namespace Platform::Os {

// Sleeps while word still holds expected, until woken, until timeoutMs has
// passed (negative: no limit), or spuriously. Returns false only when the
// time ran out. Any thread except the audio thread; blocks.
bool WaitWhileWordEquals(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutMs);

// Wakes every thread sleeping on word. Any thread; real-time safe (no lock,
// no allocation).
void WakeAllOnWord(std::atomic<uint32_t>& word);

} // namespace Platform::Os
