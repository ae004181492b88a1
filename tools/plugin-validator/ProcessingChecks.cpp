/*
 * Renders audio under changing conditions and checks that it stays finite, free of denormals and
 * independent of what the buffers held before. Each check starts its instances with the context's
 * scene, queues notes ahead of the blocks that should play them, and inspects the buffers after
 * rendering. The random generators have fixed seeds, so a failure can be repeated with the same
 * build. Whether a note must be audible depends on the scene having a sample.
 */
#include "Checks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace Validator {

namespace {

// Switches one running instance through seven rates and plays a new note after each change, then
// tries formats that must be refused.
Outcome SampleRates(const Context& c)
{
    Instance instance(c.entry);
    if (const std::string error = StartSounding(instance, c); !error.empty())
        return Outcome::Fail(error);
    Buffers buffers(512);
    for (const float rate : {22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f}) {
        KvFormatRecord format {rate, 1};
        if (const int32_t status = instance.Call(kOpcodeSetFormat, 1, &format); status != kPluginOk)
            return Outcome::Fail("rate " + std::to_string(int(rate)) + " answered " + std::to_string(status));
        instance.Midi({NoteOn(60, 100)}, {0});
        // Starts at minus infinity, which is also the level of silence, so the maximum over the
        // four blocks is right even when nothing sounds.
        double peak = -INFINITY;
        for (int b = 0; b < 4; ++b) {
            buffers.Run(instance, 512);
            if (const std::string bad = FindBadSample(buffers, 512); !bad.empty())
                return Outcome::Fail("rate " + std::to_string(int(rate)) + ": " + bad);
            peak = std::max(peak, PeakDecibels(buffers, 512));
        }
        // The loudest of the 2048 frames has to reach -60 dBFS, an amplitude of 0.001. That is
        // about 93 ms at 22050 Hz but only 11 ms at 192000 Hz, so the note has to start promptly.
        if (!c.scene.samplePath.empty() && peak < -60.0)
            return Outcome::Fail("rate " + std::to_string(int(rate)) + ": the scene's note peaks at " +
                                 std::to_string(peak) + " dBFS");
    }
    // The rate is one accepted above, so the second field, which was 1 there, is the only ground
    // for refusal.
    for (const int32_t channels : {0, 2, 28}) {
        KvFormatRecord format {44100.0f, channels};
        if (const int32_t status = instance.Call(kOpcodeSetFormat, 1, &format); status != kPluginUnsupported)
            return Outcome::Fail("format " + std::to_string(channels) + " answered " + std::to_string(status));
    }
    return Outcome::Pass();
}

// Runs blocks of very different lengths in a row on one instance, with a single note queued before
// the first.
Outcome BlockSizes(const Context& c)
{
    Instance instance(c.entry);
    if (const std::string error = StartSounding(instance, c); !error.empty())
        return Outcome::Fail(error);
    std::mt19937 random(7);
    std::vector<uint32_t> sizes = {1, 17, 127};
    // The upper bound must not exceed the size of the buffers below; raise both together.
    for (int i = 0; i < 4; ++i)
        sizes.push_back(std::uniform_int_distribution<uint32_t>(1, 20000)(random));
    // An empty block comes last and has to answer kPluginOk like the others.
    sizes.push_back(0);
    Buffers buffers(20000);
    instance.Midi({NoteOn(64, 90)}, {0});
    for (const uint32_t frames : sizes) {
        if (const int32_t status = buffers.Run(instance, frames); status != kPluginOk)
            return Outcome::Fail(std::to_string(frames) + " frames answered " + std::to_string(status));
        if (const std::string bad = FindBadSample(buffers, frames); !bad.empty())
            return Outcome::Fail(std::to_string(frames) + " frames: " + bad);
    }
    return Outcome::Pass();
}

// An instrument overwrites its buffers: what the host left there must not show.
Outcome DirtyBuffers(const Context& c)
{
    // Two instances get the same scene, events and block sizes, so the only difference between
    // them is what their buffers hold before each block.
    Instance clean(c.entry), dirty(c.entry);
    for (Instance* instance : {&clean, &dirty})
        if (const std::string error = StartSounding(*instance, c); !error.empty())
            return Outcome::Fail(error);
    constexpr uint32_t kFrames = 512;
    Buffers a(kFrames), b(kFrames);
    const float junk[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(), 1e30f};
    for (int block = 0; block < 24; ++block) {
        if (block == 0 || block == 12) {
            clean.Midi({NoteOn(60, 100), NoteOn(67, 80)}, {0, 100});
            dirty.Midi({NoteOn(60, 100), NoteOn(67, 80)}, {0, 100});
        }
        a.Clear();
        // The pattern moves by one sample per block: frame 0 holds NaN in block 0, infinity in
        // block 1 and NaN again in block 5.
        for (uint32_t i = 0; i < kFrames; ++i)
            b.left[i] = b.right[i] = junk[(i + block) % std::size(junk)];
        a.Run(clean, kFrames);
        b.Run(dirty, kFrames);
        // Compares bits, not values, so even 0.0 against -0.0 counts as a difference. The 4 is the
        // size of a float in bytes.
        if (std::memcmp(a.left.data(), b.left.data(), kFrames * 4) != 0 ||
            std::memcmp(a.right.data(), b.right.data(), kFrames * 4) != 0)
            return Outcome::Fail("block " + std::to_string(block) + " differs from the clean render");
    }
    return Outcome::Pass();
}

// Mixes random notes and controllers over 200 blocks, then measures how long the instance takes to
// fall silent.
Outcome EventsAndTail(const Context& c)
{
    Instance instance(c.entry);
    if (const std::string error = StartSounding(instance, c); !error.empty())
        return Outcome::Fail(error);
    std::mt19937 random(11);
    constexpr uint32_t kFrames = 1024;
    Buffers buffers(kFrames);
    for (int block = 0; block < 200; ++block) {
        std::vector<uint32_t> events, offsets;
        // Block 50 is the flood, with 5000 events for 1024 frames; the others get 0 to 6, so empty
        // event lists are sent as well.
        const size_t count = block == 50 ? 5000 : std::uniform_int_distribution<size_t>(0, 6)(random);
        for (size_t e = 0; e < count; ++e) {
            const uint32_t key = std::uniform_int_distribution<uint32_t>(24, 108)(random);
            const uint32_t kind = std::uniform_int_distribution<uint32_t>(0, 2)(random);
            // Keys run from 24 to 108, so velocities run from 25 to 109 and never reach 0, which
            // MIDI treats as a note-off. Controller numbers stay below 120, where the channel mode
            // messages begin.
            events.push_back(kind == 0   ? NoteOn(key, 1 + key % 127)
                             : kind == 1 ? NoteOff(key)
                                         : Controller(key % 120, key));
            offsets.push_back(std::uniform_int_distribution<uint32_t>(0, kFrames - 1)(random));
        }
        // Offsets are drawn in any order but handed over ascending. The events need no matching
        // reorder, because they are random themselves.
        std::sort(offsets.begin(), offsets.end());
        if (instance.Midi(events, offsets) != kPluginOk)
            return Outcome::Fail("opcode 23 refused block " + std::to_string(block));
        // Placed between the events and the block, so opcode 21 meets events that have been sent
        // but not yet rendered.
        if (block == 120 && instance.Call(kOpcodeSettle, 0, nullptr) != kPluginOk)
            return Outcome::Fail("opcode 21 refused");
        buffers.Run(instance, kFrames);
        if (const std::string bad = FindBadSample(buffers, kFrames); !bad.empty())
            return Outcome::Fail("block " + std::to_string(block) + ": " + bad);
    }
    double tail = 0.0;
    if (!RenderTail(instance, buffers, 30.0, tail))
        return Outcome::Fail("still sounding 30 s after all notes off");
    return Outcome::Pass("silent " + std::to_string(tail) + " s after all notes off");
}

} // namespace

std::vector<Check> ProcessingChecks()
{
    return {{"processing: sample rates and refused formats", SampleRates},
            {"processing: block sizes 1, 17, 127, random and 0", BlockSizes},
            {"processing: NaN, infinities and denormals in the buffers", DirtyBuffers},
            {"processing: random events, floods, opcode 21 and the tail", EventsAndTail}};
}

} // namespace Validator
