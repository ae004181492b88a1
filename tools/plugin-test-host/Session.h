#pragma once

#include "EditorStates.h"
#include "Parameters.h"
#include "PatchFile.h"
#include "Scene.h"
#include "Score.h"

#include "plugincore/PluginOperations.h"
#include "plugincore/PluginRecords.h"

#include <cstdio>
#include <string>
#include <vector>

namespace PluginHost {

// Opcode 1's record for a stereo instance at the rate, answering into the slot.
KvCreationRecord MakeCreationRecord(PluginCoreCallbackFn host, const void* reference, const char* hostText,
                                    int32_t hostFormat, void** slot, float sampleRate);

// The instance's state chunk (opcode 31 sub-ops 0 and 2, UI side). False when it refuses.
bool SaveState(PluginCoreCallbackFn entry, void* instance, std::vector<uint8_t>& chunk);
// As a host reopening a project: the instance's own chunk with the scene's pool replaced,
// restored, then compared (UI side). The chunk that went in comes back, and whether the instance
// compared its state equal to it; false with the reason when the scene could not go in.
bool BringInScene(PluginCoreCallbackFn entry, void* instance, const Scene& scene, std::vector<uint8_t>& chunk,
                  bool& confirmed, std::string& error);

// What goes into an instance before its score plays, in this order. The parameters go in
// before the scene, whose state read takes them as a reopened project's.
struct RenderSetup {
    const std::vector<uint8_t>* state = nullptr; // a saved chunk, restored
    const Patch* patch = nullptr;                // loaded as the preset list loads it: bytes, then values
    std::vector<std::string> parameters;         // "NAME=VALUE" (ResolveParameter), set on the UI side
    const Scene* scene = nullptr;
    bool keepState = false; // the chunk after all of it, for GetStateChunk
};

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
    // in blocks of blockFrames, the score's parameter settings (UI side) and then the MIDI of each
    // block given just before it. A setting that does not resolve stops the render. Interleaved
    // stereo comes back in frames.
    bool Render(const Score& score, float sampleRate, uint32_t blockFrames, std::vector<float>& frames,
                std::string& error, const Scene* scene = nullptr);
    // As above, the setup brought in after opcode 1 and before opcode 5.
    bool Render(const Score& score, float sampleRate, uint32_t blockFrames, const RenderSetup& setup,
                std::vector<float>& frames, std::string& error);
    // Opens the editor of an instance with the scene brought in, as a host does (parent 0,
    // 1080 x 630), has it write its screenshot to the PNG path and closes it. False with the
    // reason in error.
    bool Screenshot(const Scene* scene, const std::string& pngPath, std::string& error);
    // As above, with the state's clicks and keys given to the editor first, each let come to rest
    // (a screenshot to a scratch file beside the PNG waits for that).
    bool Screenshot(const Scene* scene, const EditorState& state, const std::string& pngPath, std::string& error);
    // Whether the last render stopped at a parameter setting it could not resolve.
    bool IsParameterRefused() const { return parameterRefused_; }
    // The instance's chunk once the last render's setup was in, when it asked to keep it.
    const std::vector<uint8_t>& GetStateChunk() const { return stateChunk_; }

    // The chunk the last scene went in as, for a second path to load alike.
    const std::vector<uint8_t>& GetSceneChunk() const { return sceneChunk_; }
    // Whether the instance compared its state equal to the last scene after taking it.
    bool IsSceneConfirmed() const { return sceneConfirmed_; }

    // The loaded library's PluginCoreCallback; null before a successful Load.
    PluginCoreCallbackFn GetEntry() const { return entry_; }

    int32_t Call(uint32_t opcode, uint32_t index, void* instance, void* args) const
    {
        return entry_(kPluginMagic, opcode, index, instance, args);
    }

private:
    bool BringIn(void* instance, const RenderSetup& setup, std::string& error);
    // The score's settings against the instance's parameters, in the score's order.
    bool ResolveSettings(void* instance, const Score& score, std::vector<ParameterValue>& settings, std::string& error);

    static int32_t HostCallback(int32_t magic, uint32_t opcode, uint32_t index, void* reference, void* args);

    void* library_ = nullptr;
    PluginCoreCallbackFn entry_ = nullptr;
    std::FILE* log_ = nullptr;
    std::vector<uint8_t> sceneChunk_;
    bool sceneConfirmed_ = false;
    bool parameterRefused_ = false;
    std::vector<uint8_t> stateChunk_;
};

} // namespace PluginHost
