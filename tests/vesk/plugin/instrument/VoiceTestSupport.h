/*
 * Gives the voice tests a generator whose every sample can be predicted, and a builder that puts
 * one into each plain Voice. NoteOn and NoteOff only record a state and an offset; Render turns
 * them into samples and moves the state on. Offsets count from the start of the next rendered
 * block and are used up by it.
 */
#pragma once

// A generator with a known sound for the voice framework's tests: 1.0 on every channel from
// the note-on offset while held; after a note-off it keeps sounding for releaseFrames frames
// and then goes idle.

#include "vesk/instrument/Generator.h"
#include "vesk/instrument/VoiceBuilder.h"

#include <algorithm>
#include <memory>

namespace VoiceTest {

class HeldGenerator : public Instrument::Generator {
public:
    HeldGenerator(float rate, uint32_t channels, uint32_t block, uint32_t releaseFrames)
        : Generator(rate, channels, block), releaseFrames_(releaseFrames)
    {
    }

    void Reset() override
    {
        state_ = Idle;
        start_ = 0;
    }
    void NoteOn(uint32_t offset) override
    {
        state_ = Triggered;
        start_ = offset;
        left_ = releaseFrames_;
    }
    void NoteOff(uint32_t offset) override
    {
        // Without this test a reset generator could sound again, because Reset leaves left_ as it
        // was.
        if (state_ == Idle)
            return;
        state_ = Released;
        releaseAt_ = offset;
    }
    // Expects a generator that is not Idle, as the fill does not check the state.
    uint32_t Render(uint32_t frames) override
    {
        ClearOutput();
        uint32_t end = frames;
        if (state_ == Released) {
            // With 40 release frames and NoteOff(10), a 32-frame block sounds to its end and uses
            // 22 of them; the next block sounds for the remaining 18 and goes idle.
            end = std::min(frames, releaseAt_ + left_);
            left_ -= std::min(left_, end > releaseAt_ ? end - releaseAt_ : 0);
            releaseAt_ = 0;
        }
        // Clamping start_ to end leaves an empty range when the release ends before the note's
        // offset.
        for (uint32_t c = 0; c < GetChannelCount(); ++c)
            std::fill(GetOutputChannel(c) + std::min(start_, end), GetOutputChannel(c) + end, 1.0f);
        start_ = 0;
        if (state_ == Released && left_ == 0)
            state_ = Idle;
        else if (state_ == Triggered)
            state_ = Running;
        return frames;
    }

private:
    uint32_t releaseFrames_;
    uint32_t start_ = 0;
    // Loaded by NoteOn, not NoteOff, so a repeated note-off does not lengthen the tail.
    uint32_t left_ = 0;
    uint32_t releaseAt_ = 0;
};

// Voices of one held generator each, with fades of transitionMs.
class HeldVoiceBuilder : public Instrument::VoiceBuilder {
public:
    HeldVoiceBuilder(float rate, uint32_t channels, uint32_t block, float transitionMs, uint32_t releaseFrames)
        : VoiceBuilder(rate, channels, block), transitionMs_(transitionMs), releaseFrames_(releaseFrames)
    {
    }

    void Build(uint32_t count, std::vector<std::shared_ptr<Instrument::Voice>>& voices) override
    {
        voices.resize(count);
        for (auto& v : voices) {
            v = std::make_shared<Instrument::Voice>(GetSampleRate(), GetChannelCount(), GetBlockLength(),
                                                    transitionMs_);
            v->AddGenerator(
                std::make_shared<HeldGenerator>(GetSampleRate(), GetChannelCount(), GetBlockLength(), releaseFrames_));
        }
    }

private:
    float transitionMs_;
    uint32_t releaseFrames_;
};

} // namespace VoiceTest
