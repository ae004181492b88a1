#pragma once

#include "vesk/synth/CrossfadeBypass.h"
#include "vesk/synth/EditorObjects.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/threads/FIFO.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Plugin;

namespace Instrument {
class MIDIDispatcher;
}

namespace Util {
class ConfigFile;
}

namespace DSP {

class DSPSet;
class Element;
class ElementHost;
class ParamSetImpl;

namespace Vesk {
class VeskDSPSetContents;
}

// The entry into the synthesizer engine, one per instance: owns the element
// set, the host parameter list, the preset crossfader with its command FIFO
// and the MIDI dispatcher. Each block runs in chunks of at most 32 frames (MIDI
// due, send buses cleared, the six elements in order), then the whole block
// goes through the crossfader. Runs in stereo only.
class VeskTransform {
public:
    static constexpr uint32_t kChunkFrames = 32;
    static constexpr uint32_t kStereoFormat = 1;
    static constexpr uint32_t kTrigger = 0;
    static constexpr uint32_t kRelease = 1;

    // Brackets a preset load: EndPresetChange runs however the load ends, so a
    // load that throws never leaves the instance silent. UI thread.
    class PresetChange {
    public:
        explicit PresetChange(VeskTransform& transform);
        PresetChange(const PresetChange&) = delete;
        PresetChange& operator=(const PresetChange&) = delete;
        ~PresetChange();

    private:
        VeskTransform& transform_;
    };

    // The elements run on the plug-in instance's host when there is one, else on
    // host (the standalone engine's). Without a rate or format the defaults are
    // 44100 Hz and stereo; without an editor factory the set has no editor
    // objects. The thread that owns the instance.
    VeskTransform(Util::ConfigFile* settings, Plugin* plugin, ElementHost* host, int32_t rootControllerValue,
                  checked_value<float> sampleRate = {}, checked_value<uint32_t> channelFormat = {},
                  Vesk::EditorObjectsFactory editorObjects = {});
    VeskTransform(const VeskTransform&) = delete;
    VeskTransform& operator=(const VeskTransform&) = delete;
    virtual ~VeskTransform();

    virtual DSPSet* GetDSPSet() const { return set_.get(); }
    virtual ParamSetImpl* GetParamSet() const { return params_.get(); }
    virtual bool Query(void* /*argument*/) { return true; }
    // A format other than stereo is refused and the configuration kept. Not
    // while Process may run.
    virtual void Configure(float sampleRate, uint32_t channelFormat);
    // channels holds GetChannelCount() pointers. Audio thread; real-time safe
    // (takes only the FIFO, pipe and processing locks).
    virtual void Process(uint32_t frames, float** channels);
    // Any thread; the dispatcher's queue has its own locks.
    virtual void QueueMIDI(uint32_t count, const uint32_t* words, const uint32_t* offsets);
    // Room for that many queued events, so a real-time writer never grows the queue.
    // Not while Process may run.
    void ReserveMIDI(uint32_t events);

    // UI thread.
    void BeginPresetChange();
    void EndPresetChange();
    // The crossfader's swap callback. Audio thread.
    void ResumeElements(CrossfadeBypass& crossfader);

    uint32_t GetChannelCount() const { return channelCount_; }
    CrossfadeBypass* GetCrossfader() const { return crossfader_.get(); }
    const std::shared_ptr<Instrument::MIDIDispatcher>& GetMIDIDispatcher() const { return dispatcher_; }

private:
    void BuildCrossfade(float sampleRate);
    void Resume();
    Vesk::VeskDSPSetContents& Contents() const;

    Plugin* plugin_;
    std::unique_ptr<DSPSet> set_;
    std::unique_ptr<ParamSetImpl> params_;
    uint32_t channelCount_ = 1;
    std::vector<float*> chunkPointers_;
    // The processing order, looked up once per configuration.
    std::array<Element*, 6> order_ {};
    bool configured_ = false;
    std::unique_ptr<CrossfadeBypass> crossfader_;
    Util::FIFO<uint32_t> commands_;
    std::shared_ptr<Instrument::MIDIDispatcher> dispatcher_;
};

} // namespace DSP
