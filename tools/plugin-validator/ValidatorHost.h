#pragma once

#include "plugincore/PluginOperations.h"
#include "plugincore/PluginRecords.h"

#include "Scene.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Validator {

// One call the instance made into the host.
struct HostEvent {
    uint32_t opcode;
    uint32_t index;
    uint32_t word;
    KvParameterGesture gesture;
    // When the library made the call, not when a check read it.
    std::chrono::steady_clock::time_point when;
};

// One instance created through opcode 1, with a host callback that records every call. The
// calls follow the entry point's thread rules; the record is safe from any thread.
class Instance {
public:
    // A quiet instance records nothing, so its host callback neither allocates nor locks.
    explicit Instance(PluginCoreCallbackFn entry, float sampleRate = 44100.0f, bool quiet = false);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool IsValid() const { return slot_ != nullptr; }
    int32_t GetCreationStatus() const { return creationStatus_; }
    int32_t Call(uint32_t opcode, uint32_t index, void* args) const
    {
        return entry_(kPluginMagic, opcode, index, slot_, args);
    }

    // A reopened project's scene, before Start (the test host's way, UI side). False with the reason.
    bool BringInScene(const PluginHost::Scene& scene, std::string& error);
    // Start, then activate on the UI side.
    void Start();
    // Stereo in place: the buffers are the output.
    int32_t Block(float* left, float* right, uint32_t frames);
    int32_t Midi(const std::vector<uint32_t>& events, const std::vector<uint32_t>& offsets);

    std::vector<uint8_t> Save(int32_t& status);
    int32_t State(uint32_t subOperation, std::vector<uint8_t>& bytes, KvStateRecord& out, float tolerance = 0.0f);

    std::vector<HostEvent> TakeEvents();

private:
    static int32_t HostCallback(int32_t magic, uint32_t opcode, uint32_t index, void* reference, void* args);

    PluginCoreCallbackFn entry_;
    void* slot_ = nullptr;
    int32_t creationStatus_ = 0;
    bool quiet_;
    std::mutex mutex_;
    std::vector<HostEvent> events_;
};

} // namespace Validator
