/*
 * Builds a budgeted set of time-stretch instances and swaps it into the voices' players. The
 * constructor allocates the whole table up front. The audio-thread step then strips the old
 * instances from the voices, sets the voice limit and deals out the new ones, voice b taking
 * position b of each pool in use. Removed instances stay in retired_.
 */
#include "vesk/synth/voices/ManageTarshPlusInstancesCommand.h"

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/SamplerGen.h"
#include "vesk/synth/voices/TarshPlusData.h"
#include "vesk/synth/voices/TarshVoiceAccess.h"

#include "vesk/instrument/Voice.h"

#include <algorithm>
#include <cmath>

namespace DSP::Vesk {

namespace {

constexpr double kLn2 = 0.69314718055995;
constexpr int32_t kBlock = 32;

// The voice's player of pool g, when it has one.
SamplerGen* PlayerOf(Instrument::Voice* voice, uint32_t g) KV_REALTIME
{
    // Null covers both an index past the voice's generators and a generator of another type.
    if (g >= voice->GetGeneratorCount())
        return nullptr;
    return dynamic_cast<SamplerGen*>(voice->GetGenerator(g).get());
}

} // namespace

ManageTarshPlusInstancesCommand::ManageTarshPlusInstancesCommand(VeskElement* element, TarshVoiceAccess* voices,
                                                                 uint32_t budget)
    : element_(element), voices_(voices), budget_(budget)
{
    // Every voice can hold one instance per pool and a set has at most 10 per pool.
    retired_.reserve(kPools * kMaxPerPool);
    // Reserved here so that collecting up to kMaxVoices voices on the audio thread does not
    // allocate.
    voiceList_.reserve(kMaxVoices);
    for (uint32_t p = 0; p < kPools; ++p)
        poolsInUse_[p] = element_->IsPoolReady(p);
    const uint32_t k = uint32_t(poolsInUse_.count());
    // An even split, rounded down: a budget of 16 over 3 ready pools gives 5 each; with no pool
    // ready it is 0.
    perPool_ = k > 0 ? budget_ / k : 0;
    // Two to the power of the octaves: 2 octaves give 4, so Configure receives 0.25 and 4.
    const double range = std::exp(double(element_->GetVennicRTOctaves()) * kLn2);
    const uint32_t built = std::min(perPool_, kMaxPerPool);
    for (uint32_t p = 0; p < kPools; ++p) {
        if (!poolsInUse_[p])
            continue;
        const auto sample = element_->GetPoolSample(p);
        const int32_t channels = sample ? int32_t(sample->GetChannelCount()) : 2;
        for (uint32_t b = 0; b < built; ++b) {
            auto instance = std::make_shared<TarshPlusData>(channels, element_->GetSampleRate(), kBlock,
                                                            element_->IsVennicRTReducedRate());
            instance->Configure(1.0 / range, range);
            instance->joinDelay = b;
            table_[p][b] = std::move(instance);
        }
    }
}

ManageTarshPlusInstancesCommand::~ManageTarshPlusInstancesCommand() = default;

std::shared_ptr<TarshPlusData> ManageTarshPlusInstancesCommand::GetInstance(uint32_t pool, uint32_t position) const
{
    return pool < kPools && position < kMaxPerPool ? table_[pool][position] : nullptr;
}

bool ManageTarshPlusInstancesCommand::StripVoices() KV_REALTIME
{
    voiceList_.clear();
    voices_->CollectVoices(voiceList_);
    for (Instrument::Voice* voice : voiceList_) {
        if (!voice)
            return false;
        for (uint32_t g = 0; g < kPools; ++g) {
            SamplerGen* player = PlayerOf(voice, g);
            if (!player)
                return false;
            if (player->GetTimeStretchInstance()) {
                // The copy is kept before the player lets go, so the instance is not destroyed on
                // the audio thread.
                retired_.push_back(player->GetTimeStretchInstance());
                player->SetTimeStretchInstance(nullptr);
            }
        }
    }
    return true;
}

void ManageTarshPlusInstancesCommand::Distribute() KV_REALTIME
{
    voiceList_.clear();
    voices_->CollectUsableVoices(voiceList_);
    for (size_t b = 0; b < voiceList_.size(); ++b)
        for (uint32_t p = 0; p < kPools; ++p) {
            if (!poolsInUse_[p])
                continue;
            // Positions that were not built are null, so with 5 per pool the sixth voice ends the
            // dealing.
            if (b >= kMaxPerPool || !table_[p][b] || !voiceList_[b])
                return;
            SamplerGen* player = PlayerOf(voiceList_[b], p);
            if (!player)
                return;
            player->SetTimeStretchInstance(table_[p][b]);
        }
}

bool ManageTarshPlusInstancesCommand::ExecuteOnProcessing() KV_REALTIME
{
    // When stripping stops early, neither the limit nor the new instances are applied.
    if (!voices_ || !StripVoices())
        return false;
    voiceList_.clear();
    voices_->SetVoiceLimit(perPool_ != 0, perPool_);
    Distribute();
    return false;
}

} // namespace DSP::Vesk
