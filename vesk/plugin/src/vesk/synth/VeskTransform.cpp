/*
 * Runs the synthesizer's audio path and the mute around a preset load. Configure sets up the
 * elements, looks up their processing order and makes a new crossfader; Process then drains the
 * crossfade commands, passes on tempo and transport, renders in chunks and crossfades the whole
 * block. A preset change posts suspends and queues a trigger, later a release, and the
 * crossfader's callback wakes the elements again. Configure must not overlap Process, since it
 * replaces the element pointers and the crossfader that Process uses.
 */
#include "vesk/synth/VeskTransform.h"

#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"

#include "plugincore/Plugin.h"
#include "plugincore/preset/ParamSetImpl.h"

#include "dsp/element/ElementImpl.h"

#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/vecmath/MathUtil.h"

#include <algorithm>

namespace DSP {

namespace {

// Looked up by name at each configuration; a name the set lacks leaves a null entry that Process
// skips, but without the first one nothing is rendered.
const char* const kProcessingOrder[] = {"Vesk Element",      "EffectCanopy",    "Spectrum Meter Element",
                                        "Maximizer Element", "Preview Element", "Global Element"};
const char* const kParamListName = "DSP/AutomatableParamList.txt";
// Beats per minute when the set runs on no host at all.
constexpr double kDefaultTempo = 120.0;

uint32_t Frames(float seconds, float sampleRate)
{
    return static_cast<uint32_t>(Math::Round(seconds * sampleRate));
}

} // namespace

VeskTransform::PresetChange::PresetChange(VeskTransform& transform) : transform_(transform)
{
    transform_.BeginPresetChange();
}

VeskTransform::PresetChange::~PresetChange()
{
    transform_.EndPresetChange();
}

// CreateDSPSet receives this while the members declared after set_ do not exist yet, so it may
// keep the pointer but not call through it.
VeskTransform::VeskTransform(Util::ConfigFile* settings, Plugin* plugin, ElementHost* host, int32_t rootControllerValue,
                             checked_value<float> sampleRate, checked_value<uint32_t> channelFormat,
                             Vesk::EditorObjectsFactory editorObjects)
    : plugin_(plugin),
      set_(Vesk::CreateDSPSet(settings, plugin, host, this, rootControllerValue, std::move(editorObjects))),
      params_(std::make_unique<ParamSetImpl>()), commands_(String("Preset Crossfade Command FIFO"), 16, true),
      dispatcher_(std::make_shared<Instrument::MIDIDispatcher>())
{
    Configure(sampleRate.ValueOr(44100.0f), channelFormat.ValueOr(kStereoFormat));
}

VeskTransform::~VeskTransform() = default;

// The cast is unchecked: it relies on CreateDSPSet having given the set contents of this type.
Vesk::VeskDSPSetContents& VeskTransform::Contents() const
{
    return static_cast<Vesk::VeskDSPSetContents&>(set_->GetContents());
}

void VeskTransform::Configure(float sampleRate, uint32_t channelFormat)
{
    // The elements are stereo: any other count would have them write past the caller's pointers.
    if (channelFormat != kStereoFormat)
        return;
    // A cycle the new crossfader drops must not leave the elements suspended.
    const bool dropsCycle = crossfader_ && crossfader_->GetState() != CrossfadeBypass::State::kIdle;

    params_->Clear();
    set_->Configure(sampleRate, channelFormat);
    channelCount_ = 2;
    chunkPointers_.assign(channelCount_, nullptr);
    // order_ holds raw pointers to elements the set owns, so they are fetched again after
    // set_->Configure.
    for (size_t i = 0; i < order_.size(); ++i)
        order_[i] = set_->GetElement(String(kProcessingOrder[i])).get();
    configured_ = order_[0] != nullptr;

    const uint8_t* data = nullptr;
    size_t size = 0;
    if (Util::ResourceManager::Instance().TryFind(String(kParamListName), data, size))
        params_->Build(*set_, data, size);

    // Done after set_->Configure, so that the newly configured elements wake, and before the old
    // crossfader and its unfinished cycle are replaced.
    if (dropsCycle)
        Resume();
    BuildCrossfade(sampleRate);
    dispatcher_->ClearHandlers();
    if (const auto& vesk = Contents().GetVeskElement())
        vesk->AttachMIDIDispatcher(dispatcher_);
}

// The three lengths follow the sample rate: 0.025, 0.25 and 0.04 seconds make 1200, 12000 and 1920
// frames at 48000 Hz.
void VeskTransform::BuildCrossfade(float sampleRate)
{
    crossfader_ = std::make_unique<CrossfadeBypass>(channelCount_, Frames(0.025f, sampleRate),
                                                    Frames(0.25f, sampleRate), Frames(0.04f, sampleRate));
    crossfader_->SetSwapCallback([this](CrossfadeBypass& crossfader) { ResumeElements(crossfader); });
}

void VeskTransform::Process(uint32_t frames, float** channels)
{
    if (!configured_) {
        for (uint32_t c = 0; c < channelCount_; ++c)
            std::fill(channels[c], channels[c] + frames, 0.0f);
        return;
    }
    Vesk::VeskDSPSetContents& contents = Contents();
    if (const auto& remapper = contents.GetParamRemapper())
        remapper->GetPipe().Suspend();

    // Emptied before rendering and in the order queued, so a trigger and a release that both
    // arrived since the last block reach the crossfader in this one.
    for (uint32_t command = 0; commands_.Pop(command);) {
        if (command == kTrigger)
            crossfader_->Trigger();
        else if (command == kRelease)
            crossfader_->Release();
    }

    Vesk::VeskElement* vesk = contents.GetVeskElement().get();
    Vesk::EffectsCanopy* canopy = contents.GetCanopy().get();
    // One source for the tempo: the host the set runs on, the plug-in's or the standalone
    // engine's (which answers the tempo its editor set).
    ElementHost* host = set_->GetHost();
    // With no host the tempo is 120; a host that reports none leaves the elements at the tempo
    // they last had.
    const checked_value<double> tempo = host ? host->GetTempo() : checked_value<double>(kDefaultTempo);
    if (tempo) {
        vesk->SetTempo(*tempo);
        if (canopy)
            canopy->SetTempo(*tempo);
    }
    if (plugin_) {
        ElementHost& host = plugin_->GetElementHost();
        // B is asked only when A has no value.
        if (const checked_value<double> a = host.GetHostTransportValueA())
            vesk->SetHostTransportValueA(*a);
        else if (const checked_value<double> b = host.GetHostTransportValueB())
            vesk->SetHostTransportValueB(*b);
    }

    // A copy is advanced, so that channels still points at the start of the block for the
    // crossfader.
    std::copy(channels, channels + channelCount_, chunkPointers_.begin());
    for (uint32_t remaining = frames; remaining != 0;) {
        // A block of 100 frames runs as 32, 32, 32 and 4.
        const uint32_t chunk = std::min(remaining, kChunkFrames);
        dispatcher_->Dispatch(chunk);
        if (canopy)
            canopy->ClearSendBuffers();
        for (Element* element : order_) {
            if (element)
                element->ProcessMainBus(chunk, chunkPointers_.data());
        }
        for (float*& pointer : chunkPointers_)
            pointer += chunk;
        remaining -= chunk;
    }
    crossfader_->Process(frames, channels);
}

void VeskTransform::QueueMIDI(uint32_t count, const uint32_t* words, const uint32_t* offsets)
{
    dispatcher_->PushEvents(count, words, offsets);
}

void VeskTransform::ReserveMIDI(uint32_t events)
{
    dispatcher_->Reserve(events);
}

void VeskTransform::BeginPresetChange()
{
    // The suspends are posted before the trigger, and only to elements that are ElementImpl;
    // Resume picks them the same way.
    for (const auto& [name, element] : set_->GetElements()) {
        if (auto* impl = dynamic_cast<ElementImpl*>(element.get()))
            impl->PostSuspend();
    }
    commands_.Push(kTrigger);
}

// Queues the release only; waking the elements is left to the crossfader's callback, which comes
// later on the audio thread.
void VeskTransform::EndPresetChange()
{
    commands_.Push(kRelease);
}

void VeskTransform::ResumeElements(CrossfadeBypass& /*crossfader*/)
{
    Resume();
}

void VeskTransform::Resume()
{
    // An element takes what is queued first: a suspend still waiting there would
    // otherwise land after the resume and stop the element for good.
    for (const auto& [name, element] : set_->GetElements()) {
        if (auto* impl = dynamic_cast<ElementImpl*>(element.get())) {
            impl->ExecutePendingCommands();
            impl->SetSuspended(false);
        }
    }
}

} // namespace DSP
