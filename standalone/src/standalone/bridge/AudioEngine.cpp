/*
 * Builds the engine on a shared element host, then places the synthesizer in it as a wrapped
 * plug-in sent through the UI pipe. The constructor must succeed before AttachSynth has any
 * effect, and AttachSynth must run before ServiceUI reaches the synthesizer.
 */
#include "standalone/bridge/AudioEngine.h"

#include "standalone/engine/ElementPlugin.h"
#include "standalone/engine/PluginInsertCommand.h"

#include "dsp/element/DSPSet.h"

namespace AudioEngine {

AudioEngine::AudioEngine(uint32_t channelFormat, bool& ok, std::unique_ptr<Platform::Midi::Backend> midi)
    : record_(std::make_unique<EngineHostRecord>())
{
    record_->host = std::make_shared<Velmar::ElementHostImpl>();
    engine_ = std::make_unique<Velmar::Engine>(DSP::ChannelCountForFormat(channelFormat), ok, record_->host.get(), true,
                                               false, false, std::move(midi));
    // On failure the pipes stay null, and AttachSynth tests for that.
    if (!ok)
        return;
    engineUI_ = engine_.get();
    pool_ = engine_->GetDevicePool();
    uiPipe_ = engine_->GetUIPipe();
    diskPipe_ = engine_->GetDiskReaderPipe();
}

AudioEngine::~AudioEngine()
{
    // The engine was given a raw pointer to the host, so the record that holds the host goes last.
    synth_.reset();
    engine_.reset();
    record_.reset();
}

void AudioEngine::AttachSynth(std::shared_ptr<DSP::VeskTransform> synth, std::unique_ptr<Platform::Midi::Backend> midi)
{
    if (!engine_ || !uiPipe_)
        return;
    Velmar::ElementHostImpl* host = record_->host.get();
    const checked_value<float> rate = engine_->GetSampleRate();
    // Immediate mode covers just the wrapper's construction and is switched off again before the
    // insert command is posted.
    host->SetImmediateCommands(true);
    // An engine without a known rate passes 0.
    auto* wrapper = new DSP::Wrapper::Wrapper(host, rate ? static_cast<uint32_t>(*rate) : 0u, 1, synth,
                                              std::move(midi));
    host->SetImmediateCommands(false);
    auto* plugin = new Velmar::ElementPlugin(wrapper, host);
    uiPipe_->PostToHigh(
        new Velmar::PluginInsertCommand(Velmar::PluginInsertCommand::Insert, 0, false, plugin, 0, false, 0));
    wrapper_ = wrapper;
    synth_ = std::move(synth);
}

void AudioEngine::ServiceUI()
{
    if (!engine_)
        return;
    diskPipe_->ProcessLow();
    uiPipe_->ProcessLow();
    engine_->Service();
    if (synth_ && synth_->GetDSPSet()) {
        synth_->GetDSPSet()->ServiceUI();
        // The poll request is taken only when there is an element set to poll.
        if (record_->host->TakeParamPollRequest())
            synth_->GetDSPSet()->PollParameterChanges();
    }
}

void AudioEngine::SetSampleRate(double sampleRate)
{
    if (engine_)
        engine_->SetSampleRate(sampleRate);
}

} // namespace AudioEngine
