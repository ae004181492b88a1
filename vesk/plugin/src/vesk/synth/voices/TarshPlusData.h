#pragma once

#include "vesk/timestretch/SimplePitcher.h"

#include "dsp/blocks/DataTail.h"
#include "dsp/blocks/ResampleInt.h"

#include <array>
#include <cstdint>
#include <memory>

namespace DSP::Vesk {

// One real-time time-stretch instance: the pitcher a "Vennic RT" player renders
// through, the queue of source frames fed to it and, at high sample rates, the
// integer resampler that brings a reduced internal rate back up.
//
// Built and configured on the UI thread (allocates); afterwards only the player
// that holds it touches it, on the audio thread.
struct TarshPlusData {
    static constexpr int32_t kFullBlock = 32;
    // Raising by a factor of up to 4 can leave up to 3 frames over per channel.
    static constexpr uint32_t kMaxCarry = 3;

    // channels is limited to 1..2: the voices play two channels and the sample's
    // prepared pitcher takes at most two.
    TarshPlusData(int32_t channels, float sampleRate, int32_t block, bool reducedRate);
    TarshPlusData(const TarshPlusData&) = delete;
    TarshPlusData& operator=(const TarshPlusData&) = delete;

    // UI thread; allocates. Sets the pitcher up for ratios minimum..maximum.
    void Configure(double minimumRatio, double maximumRatio);

    // 1, 2 or 4: how far below the sample rate the pitcher runs.
    static uint32_t RateFactor(bool reducedRate, float sampleRate);
    // Frames per pitcher call at the internal rate.
    int32_t GetPitcherBlock() const { return reducedRate ? block / int32_t(rateFactor) : block; }

    std::shared_ptr<SimplePitcher> pitcher = std::make_shared<SimplePitcher>();
    bool prime = true;
    // Of the first pitcher block the sample prepared, the frames a short first chunk left for
    // the chunks after it: the note starts alike whatever the host's block.
    uint32_t primedLeft = 0;
    bool startReported = false;
    // A sounding note's turn to join the stretch through this instance (it plays on
    // resampled until then, 352 frames a turn): the manager gives each instance of a pool its
    // own, so that the notes held at a hand-over join one after another, not all in one block.
    uint32_t joinDelay = 0;
    bool reducedRate;
    int32_t channels;
    int32_t block;
    uint32_t framesFed = 0;
    uint32_t latency = 0;
    int32_t blockLatency = 0;
    uint32_t rateFactor;
    int32_t resamplerMargin;
    float internalRate;
    DataTail queue;
    std::unique_ptr<DataTail> resamplerInput;
    std::unique_ptr<DataTail> resamplerState;
    double minimumRatio = 1.0;
    double maximumRatio = 1.0;
    std::unique_ptr<ResampleInt> resampler;
    // Raised frames beyond a chunk, per channel, played first in the next one.
    struct Carry {
        std::array<float, kMaxCarry> values {};
        uint32_t count = 0;
    };
    std::array<Carry, 2> carry {};
};

} // namespace DSP::Vesk
