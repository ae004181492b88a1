#pragma once

#include "Scene.h"
#include "Score.h"

#include "plugincore/PluginRecords.h"

#include <cstdio>
#include <string>
#include <vector>

namespace PluginHost {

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

    // Creates an instance, starts it, brings the scene in when there is one and plays the score
    // in blocks of blockFrames, the MIDI of each block queued just before it. Interleaved
    // stereo comes back in frames.
    bool Render(const Score& score, float sampleRate, uint32_t blockFrames, std::vector<float>& frames,
                std::string& error, const Scene* scene = nullptr);

    // The chunk the last scene went in as, for a second path to load alike.
    const std::vector<uint8_t>& GetSceneChunk() const { return sceneChunk_; }
    // Whether the instance compared its state equal to the last scene after taking it.
    bool IsSceneConfirmed() const { return sceneConfirmed_; }

    int32_t Call(uint32_t opcode, uint32_t index, void* instance, void* args) const
    {
        return entry_(kPluginMagic, opcode, index, instance, args);
    }

private:
    // As a host reopening a project: the instance's own chunk with pool 0 replaced, restored,
    // then compared to confirm that it took.
    bool BringInScene(void* instance, const Scene& scene, std::string& error);
    // One state call; false when the entry point or the failure flag says so.
    bool StateCall(void* instance, uint32_t subOperation, std::vector<uint8_t>& data, uint32_t& match) const;

    static int32_t HostCallback(int32_t magic, uint32_t opcode, uint32_t index, void* reference, void* args);

    void* library_ = nullptr;
    PluginCoreCallbackFn entry_ = nullptr;
    std::FILE* log_ = nullptr;
    std::vector<uint8_t> sceneChunk_;
    bool sceneConfirmed_ = false;
};

} // namespace PluginHost
