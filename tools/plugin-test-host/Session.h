#pragma once

#include "Score.h"

#include "plugincore/PluginRecords.h"

#include <cstdio>
#include <string>
#include <vector>

namespace PluginHost {

// Opcode 1's record for a stereo instance at the rate, answering into the slot.
KvCreationRecord MakeCreationRecord(PluginCoreCallbackFn host, const void* reference, const char* hostText,
                                    int32_t hostFormat, void** slot, float sampleRate);

// The plug-in library as a host sees it: loaded with dlopen and reached through
// PluginCoreCallback alone. One instance at a time; one thread.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // False with the loader's message in error.
    bool Load(const std::string& path, std::string& error);
    // Every host callback is written to the stream as a line while it is set.
    void SetLog(std::FILE* log) { log_ = log; }

    // The information record of opcode 0 as "name: value" lines.
    bool DescribeInfo(std::string& out) const;

    // Creates an instance, starts it and plays the score in blocks of blockFrames, the MIDI of
    // each block queued just before it. Interleaved stereo comes back in frames.
    bool Render(const Score& score, float sampleRate, uint32_t blockFrames, std::vector<float>& frames,
                std::string& error);

    // The loaded library's PluginCoreCallback; null before a successful Load.
    PluginCoreCallbackFn GetEntry() const { return entry_; }

    int32_t Call(uint32_t opcode, uint32_t index, void* instance, void* args) const
    {
        return entry_(kPluginMagic, opcode, index, instance, args);
    }

private:
    static int32_t HostCallback(int32_t magic, uint32_t opcode, uint32_t index, void* reference, void* args);

    void* library_ = nullptr;
    PluginCoreCallbackFn entry_ = nullptr;
    std::FILE* log_ = nullptr;
};

} // namespace PluginHost
