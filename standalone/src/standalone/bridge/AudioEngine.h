#pragma once

#include "standalone/bridge/Wrapper.h"
#include "standalone/engine/Engine.h"

#include <boost/signals2/trackable.hpp>

#include <memory>

namespace AudioEngine {

struct EngineHostRecord {
    std::shared_ptr<Velmar::ElementHostImpl> host;
};

// Joins the standalone engine and the synthesizer for the whole run: owns the
// element host and the engine, attaches the synthesizer to chain 0 and services
// the audio side from the UI timer. UI thread.
class AudioEngine : public boost::signals2::trackable {
public:
    // Format 1 is stereo. ok tells whether the engine could be built. Without a
    // MIDI backend the system's is used.
    AudioEngine(uint32_t channelFormat, bool& ok, std::unique_ptr<Platform::Midi::Backend> midi = nullptr);
    virtual ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Once, after the transform was built on GetElementHost(). The wrapper reads
    // MIDI through midi (the system's when null).
    void AttachSynth(std::shared_ptr<DSP::VeskTransform> synth,
                     std::unique_ptr<Platform::Midi::Backend> midi = nullptr);
    // Every tick of the UI timer.
    void ServiceUI();

    Velmar::EngineUI* GetEngine() { return engineUI_; }
    Velmar::DevicePoolUI* GetDevicePool() { return pool_; }
    DSP::Wrapper::Wrapper* GetWrapper() { return wrapper_; }
    Velmar::ElementHostImpl* GetElementHost() { return record_->host.get(); }
    void SetSampleRate(double sampleRate);
    // The engine itself, for the parts of the program that drive it beyond EngineUI.
    Velmar::Engine* GetEngineImpl() { return engine_.get(); }

private:
    std::unique_ptr<EngineHostRecord> record_;
    std::unique_ptr<Velmar::Engine> engine_;
    Velmar::EngineUI* engineUI_ = nullptr;
    Velmar::DevicePoolUI* pool_ = nullptr;
    Atomic::CommandPipeLow* uiPipe_ = nullptr;
    Atomic::CommandPipeLow* diskPipe_ = nullptr;
    std::shared_ptr<DSP::VeskTransform> synth_;
    DSP::Wrapper::Wrapper* wrapper_ = nullptr;
};

} // namespace AudioEngine
