#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>

namespace DSP::Vesk {

// The 128 MIDI keys held down. The audio thread presses and releases them; the UI side
// copies them at any time, so they live in two atomic words. Each key's bit stands on its
// own, so relaxed order is enough. Real-time safe.
class KeyBits {
public:
    bool IsDown(uint8_t note) const { return (Word(note).load(std::memory_order_relaxed) >> (note & 63u)) & 1u; }
    void Press(uint8_t note) { Word(note).fetch_or(Bit(note), std::memory_order_relaxed); }
    void Release(uint8_t note) { Word(note).fetch_and(~Bit(note), std::memory_order_relaxed); }
    // Both words at once, notes 0-63 in the first.
    void Assign(uint64_t low, uint64_t high)
    {
        words_[0].store(low, std::memory_order_relaxed);
        words_[1].store(high, std::memory_order_relaxed);
    }
    void ReleaseAll()
    {
        for (auto& word : words_)
            word.store(0, std::memory_order_relaxed);
    }
    std::bitset<128> Copy() const
    {
        std::bitset<128> keys;
        for (uint32_t w = 0; w < 2; ++w) {
            const uint64_t bits = words_[w].load(std::memory_order_relaxed);
            for (uint32_t b = 0; b < 64; ++b)
                if ((bits >> b) & 1u)
                    keys.set(w * 64 + b);
        }
        return keys;
    }

private:
    static uint64_t Bit(uint8_t note) { return uint64_t(1) << (note & 63u); }
    std::atomic<uint64_t>& Word(uint8_t note) { return words_[(note >> 6) & 1u]; }
    const std::atomic<uint64_t>& Word(uint8_t note) const { return words_[(note >> 6) & 1u]; }

    std::array<std::atomic<uint64_t>, 2> words_ {};
};

} // namespace DSP::Vesk
