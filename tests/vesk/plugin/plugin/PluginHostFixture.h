#pragma once

// A host for in-process tests of the entry point: creates an instance through opcode 1, records
// every host callback and runs blocks and state calls through the dispatcher.

#include "support/TestHive.h"

#include "plugincore/Plugin.h"
#include "plugincore/PluginDispatcher.h"
#include "plugincore/TransformBase.h"

#include "dsp/element/DSPSet.h"
#include "plugincore/PluginRecords.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

struct HostCall {
    uint32_t opcode;
    uint32_t index;
    uint32_t word;
    std::chrono::steady_clock::time_point at;
};

class PluginHostFixture : private TestHive::Private {
public:
    // The first start's tutorial is switched off in the private hive: it comes up over the whole
    // editor a while after it opened, and would take whatever a test clicks or photographs.
    PluginHostFixture()
    {
        Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
        Util::ConfigFile(String("SOFTWARE\\Tolvane\\Vesk2")).SetBool(String("SimpleTutorialShowAtStart"), false);
    }
    ~PluginHostFixture() { Destroy(); }

    static int32_t Call(uint32_t opcode, uint32_t index, void* instance, void* args)
    {
        return DispatchPluginCoreCall(kPluginMagic, opcode, index, instance, args);
    }

    static int32_t HostCallback(int32_t /*magic*/, uint32_t opcode, uint32_t index, void* reference, void* args)
    {
        auto* self = static_cast<PluginHostFixture*>(reference);
        uint32_t word = 0;
        // Latency, the call-14 value and a host message's code are the first word.
        if (args != nullptr && (opcode == kHostLatency || opcode == kHostCall14 || opcode == kHostMessage))
            std::memcpy(&word, args, 4);
        const std::lock_guard lock(self->callsMutex);
        self->calls.push_back({opcode, index, word, std::chrono::steady_clock::now()});
        if (opcode == kHostParameter && args != nullptr)
            self->gestures.push_back(*static_cast<const KvParameterGesture*>(args));
        if (opcode == kHostCanResize && args != nullptr)
            *static_cast<uint8_t*>(args) = self->canResize ? 1 : 0;
        if (opcode == kHostResize && args != nullptr)
            std::memcpy(self->resized, args, sizeof self->resized);
        return self->hostAnswer;
    }

    KvCreationRecord MakeRecord(float rate = 44100.0f, int32_t format = 1, int32_t hostFormat = 2)
    {
        KvCreationRecord record {};
        record.hostCallback = &HostCallback;
        record.hostReference = reinterpret_cast<uintptr_t>(this);
        std::strcpy(record.hostText, "test host");
        record.host.formatCode = hostFormat;
        record.instanceSlot = &slot;
        record.sampleRate = rate;
        record.channelFormat = format;
        return record;
    }

    int32_t Create(float rate = 44100.0f, int32_t hostFormat = 2)
    {
        KvCreationRecord record = MakeRecord(rate, 1, hostFormat);
        return Call(1, 0, nullptr, &record);
    }

    void Destroy()
    {
        if (slot != nullptr)
            Call(7, 0, slot, nullptr);
        slot = nullptr;
    }

    int32_t Block(uint32_t frames, KvTransport* transport = nullptr, bool offline = false)
    {
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
        channels[0] = left.data();
        channels[1] = right.data();
        KvBlockRecord block {};
        block.frames = frames;
        block.channels = channels;
        block.transport = transport != nullptr ? transport : &this->transport;
        block.offline = offline ? 1 : 0;
        return Call(22, 0, slot, &block);
    }

    int32_t Midi(std::vector<uint32_t> events, std::vector<uint32_t> offsets)
    {
        KvMIDIRecord midi {static_cast<uint32_t>(events.size()), 0, events.data(), offsets.data()};
        return Call(23, 0, slot, &midi);
    }

    KvStateRecord State(uint32_t subOperation, std::vector<uint8_t>* bytes = nullptr, float tolerance = 0.0f)
    {
        KvStateRecord record {};
        record.subOperation = subOperation;
        if (bytes != nullptr) {
            record.size = static_cast<uint32_t>(bytes->size());
            record.data = bytes->data();
        }
        record.tolerance = tolerance;
        lastStatus = Call(31, 1, slot, &record);
        return record;
    }

    // The full state as a host saves it: size, then a write of that size.
    std::vector<uint8_t> Save()
    {
        std::vector<uint8_t> bytes(State(kStateSize).size);
        const KvStateRecord write = State(kStateWriteFull, &bytes);
        return write.failed ? std::vector<uint8_t>() : bytes;
    }

    Plugin& Instance() { return *dynamic_cast<Plugin*>(static_cast<PluginCore*>(slot)); }

    // Moves every float parameter of every element away from where it is; returns how many moved.
    int ChangeFloatParameters()
    {
        int changed = 0;
        for (const auto& [name, element] : Instance().GetTransform()->GetDSPSet()->GetElements()) {
            for (const auto& [param, handle] : element->GetParamMap()) {
                // The master gain's third slot follows the gain (a load derives it again), so both keep
                // their values here.
                if (param == String("Master_Gain") || param == String("Master_Gain_Target2_Amount"))
                    continue;
                const DSP::ElementParamValue value = element->GetParamValue(1, param);
                if (const float* f = std::get_if<float>(&value)) {
                    element->SetParamValue(1, param, DSP::ElementParamValue(*f * 0.5f + 0.125f));
                    changed += element->GetParamValue(1, param) != value;
                }
            }
        }
        return changed;
    }

    std::vector<HostCall> TakeCalls()
    {
        const std::lock_guard lock(callsMutex);
        return std::exchange(calls, {});
    }

    void* slot = nullptr;
    int32_t hostAnswer = 0;
    bool canResize = false;      // the host's answer to opcode 10
    int32_t resized[2] = {0, 0}; // the last size asked for with opcode 11
    int32_t lastStatus = 0;
    KvTransport transport {};
    std::vector<float> left, right;
    float* channels[2] = {nullptr, nullptr};
    std::mutex callsMutex;
    std::vector<HostCall> calls;
    std::vector<KvParameterGesture> gestures;
};
