#pragma once

#include "dsp/element/DSPCommand.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/threads/RealTime.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace Instrument {
class Voice;
}

namespace DSP::Vesk {

class TarshVoiceAccess;
class VeskElement;
struct TarshPlusData;

// A complete new set of time-stretch instances for the pools in the "Vennic RT"
// mode, built and configured on the UI thread. The processing step strips every
// voice, limits the voices to the instances per pool and hands the new instances
// out; it only moves references. The stripped instances and the table die with
// the command, on the UI thread.
class ManageTarshPlusInstancesCommand : public DSPCommand, public Trackable {
public:
    static constexpr uint32_t kPools = 4;
    static constexpr uint32_t kMaxPerPool = 10;
    static constexpr uint32_t kMaxVoices = 32;

    // UI thread; allocates. voices may be null (no voice controller yet).
    ManageTarshPlusInstancesCommand(VeskElement* element, TarshVoiceAccess* voices, uint32_t budget);
    ~ManageTarshPlusInstancesCommand() override;

    // Audio thread; real-time safe. Always retires.
    bool ExecuteOnProcessing() KV_REALTIME override;

    uint32_t GetInstancesPerPool() const { return perPool_; }
    const std::bitset<kPools>& GetPoolsInUse() const { return poolsInUse_; }
    // Empty past the table.
    std::shared_ptr<TarshPlusData> GetInstance(uint32_t pool, uint32_t position) const;
    const std::vector<std::shared_ptr<TarshPlusData>>& GetRetired() const { return retired_; }

private:
    bool StripVoices() KV_REALTIME;
    void Distribute() KV_REALTIME;

    VeskElement* element_;
    TarshVoiceAccess* voices_;
    uint32_t budget_;
    uint32_t perPool_ = 0;
    std::bitset<kPools> poolsInUse_;
    std::array<std::array<std::shared_ptr<TarshPlusData>, kMaxPerPool>, kPools> table_;
    std::vector<std::shared_ptr<TarshPlusData>> retired_;
    std::vector<Instrument::Voice*> voiceList_;
};

} // namespace DSP::Vesk
