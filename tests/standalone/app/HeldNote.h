#pragma once

// A note that sounds in the standalone program: the scripted MIDI backend holds note-on 60/100
// before the engine starts, and an editor loads a sustained tone into pool 0 the way a patch
// brings in its sample (the pool's stored path, found and decoded by the synthesizer), before
// the main window opens the audio device.

#include "frameworks/kvbase/util/io/FileTestSupport.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "dsp/element/DSPSet.h"
#include "kvbase/util/io/ByteStream.h"
#include "platform/midi/ScriptedMidi.h"
#include "standalone/app/EditorView.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace HeldNote {

// Four seconds of a 441 Hz sine at half scale, its loop seamless.
inline String WriteTone(const FileTestSupport::ScratchFolder& folder)
{
    std::vector<float> tone(4 * 44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * static_cast<double>(i) / 44100.0));
    return SampleTest::WriteWav(folder, "held-note-tone.wav", {tone, tone}, 44100);
}

// Each call a backend whose one port holds note-on 60, velocity 100.
inline std::unique_ptr<Platform::Midi::Backend> Midi()
{
    auto midi = std::make_unique<Platform::Midi::ScriptedBackend>();
    // Filled in place: GCC 12 takes a braced temporary port's name for uninitialised.
    Platform::Midi::ScriptedBackend::Port& keys = midi->ports.emplace_back();
    keys.info = {true, "Keys", true, false};
    keys.pending.push_back({0x643C90u, 0});
    return midi;
}

// The empty editor, built after the pool took the file at path; loaded tells whether it did.
inline UI::EditorViewFactory LoadingEditor(const String& path, bool& loaded)
{
    return [path, &loaded](UI::Frame* frame, DSP::DSPSet* set, Util::ConfigFile*) {
        auto* contents = dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set->GetContents());
        if (contents != nullptr && contents->GetVeskElement()) {
            Util::ByteStream stored;
            stored.SetByteOrder(Util::DataStream::LittleEndian);
            stored.WriteString(path);
            std::vector<uint8_t> bytes = stored.GetBytes();
            Util::ByteStream stream(std::move(bytes));
            stream.SetByteOrder(Util::DataStream::LittleEndian);
            const auto& element = contents->GetVeskElement();
            loaded = element->ReadPoolState(stream, 0, true) && element->GetPoolSample(0) != nullptr;
        }
        return new UI::EditorView(frame, nullptr);
    };
}

} // namespace HeldNote
