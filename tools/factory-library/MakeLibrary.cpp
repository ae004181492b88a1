// Writes the factory library: "Samples/" with a few generated sounds and single cycles, and
// "Patches/" with two patches in each of three categories, each saved by the preset library of
// a headless synthesizer of its own whose library is the output, so that their pools name the
// samples through the library placeholder. Everything comes from fixed seeds: two runs write the same
// sample bytes.
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"

#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "dsp/selection/Region.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A small linear congruential generator: the same numbers on every platform and library.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    float Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return float(int32_t(state_)) / 2147483648.0f;
    }

private:
    uint32_t state_;
};

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

// 16-bit mono PCM.
bool WriteWav(const fs::path& path, const std::vector<float>& samples)
{
    std::vector<uint8_t> bytes;
    const uint32_t data = uint32_t(samples.size() * 2);
    for (char c : std::string("RIFF"))
        bytes.push_back(uint8_t(c));
    Put32(bytes, 36 + data);
    for (char c : std::string("WAVEfmt "))
        bytes.push_back(uint8_t(c));
    Put32(bytes, 16);
    Put16(bytes, 1);
    Put16(bytes, 1);
    Put32(bytes, kRate);
    Put32(bytes, kRate * 2);
    Put16(bytes, 2);
    Put16(bytes, 16);
    for (char c : std::string("data"))
        bytes.push_back(uint8_t(c));
    Put32(bytes, data);
    for (float s : samples) {
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put16(bytes, uint32_t(uint16_t(int16_t(v))));
    }
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

std::vector<float> Sine(double hz, double seconds, float level)
{
    std::vector<float> out(size_t(seconds * kRate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = level * float(std::sin(kTwoPi * hz * double(i) / kRate));
    return out;
}

// Band-limited: harmonics below a quarter of the rate, each at 1/n.
std::vector<float> AdditiveSaw(double hz, double seconds, float level)
{
    std::vector<float> out(size_t(seconds * kRate));
    const int harmonics = int(kRate / 4 / hz);
    for (size_t i = 0; i < out.size(); ++i) {
        double v = 0;
        for (int n = 1; n <= harmonics; ++n)
            v += std::sin(kTwoPi * hz * n * double(i) / kRate) / n;
        out[i] = level * float(v * 2.0 / std::numbers::pi);
    }
    return out;
}

std::vector<float> KarplusStrong(double hz, double seconds, uint32_t seed)
{
    Noise noise(seed);
    std::vector<float> line(size_t(kRate / hz));
    for (float& s : line)
        s = 0.5f * noise.Next();
    std::vector<float> out(size_t(seconds * kRate));
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t at = i % line.size();
        const size_t next = (i + 1) % line.size();
        out[i] = line[at];
        line[at] = 0.996f * 0.5f * (line[at] + line[next]);
    }
    return out;
}

// A raised-cosine fade over the last seconds: a sound played once to its end dies away there
// rather than stopping at whatever level it has reached.
std::vector<float> FadeEnd(std::vector<float> samples, double seconds)
{
    const size_t length = std::min(samples.size(), size_t(seconds * kRate));
    const size_t from = samples.size() - length;
    for (size_t i = 0; i < length; ++i)
        samples[from + i] *= float(0.5 + 0.5 * std::cos(std::numbers::pi * double(i + 1) / double(length)));
    return samples;
}

std::vector<float> NoiseBurst(double seconds, uint32_t seed)
{
    Noise noise(seed);
    std::vector<float> out(size_t(seconds * kRate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0.6f * noise.Next() * float(std::exp(-3.0 * double(i) / double(out.size())));
    return out;
}

// One cycle of 2048 frames of each basic shape.
std::vector<float> Cycle(int shape)
{
    constexpr size_t kFrames = 2048;
    std::vector<float> out(kFrames);
    for (size_t i = 0; i < kFrames; ++i) {
        const double phase = double(i) / kFrames;
        double v = 0;
        switch (shape) {
        case 0:
            v = std::sin(kTwoPi * phase);
            break;
        case 1:
            v = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
            break;
        case 2:
            v = phase < 0.5 ? 1 : -1;
            break;
        default:
            v = 2 * phase - 1;
            break;
        }
        out[i] = 0.7f * float(v);
    }
    return out;
}

bool WriteSamples(const fs::path& library)
{
    const fs::path samples = library / "Samples";
    bool ok = WriteWav(samples / "Tones" / "Sine.wav", Sine(220.0, 2.0, 0.5f));
    ok = WriteWav(samples / "Tones" / "Additive Saw.wav", AdditiveSaw(110.0, 2.0, 0.5f)) && ok;
    ok = WriteWav(samples / "Plucks" / "Karplus Pluck.wav", FadeEnd(KarplusStrong(220.0, 2.0, 7u), 0.6)) && ok;
    ok = WriteWav(samples / "Textures" / "Noise Burst.wav", NoiseBurst(1.5, 11u)) && ok;
    const char* cycles[] = {"Sine Cycle.wav", "Triangle Cycle.wav", "Square Cycle.wav", "Saw Cycle.wav"};
    for (int shape = 0; shape < 4; ++shape)
        ok = WriteWav(samples / "Sub" / "Basic" / cycles[shape], Cycle(shape)) && ok;
    return ok;
}

// What a patch changes of the default sound, on one headless synthesizer of its own.
class PatchSetter {
public:
    PatchSetter(DSP::Vesk::VeskDSPSetContents& contents, const fs::path& samples)
        : contents_(contents), samples_(samples)
    {
    }

    bool Load(uint32_t pool, const char* sample)
    {
        const fs::path path = samples_ / sample;
        const std::shared_ptr<UI::SynthController> synth = contents_.GetRootController()->GetSynthController(pool,
                                                                                                             false);
        if (synth == nullptr)
            return Fail("no pool %u", pool);
        synth->LoadSampleFile(String(path.string().c_str()), pool);
        return !synth->GetSamplePath().IsEmpty() || Fail("could not load %s", sample);
    }
    // A value in the parameter's own units; an enumerated one by its index, a switch by 0 or 1.
    bool Set(const char* id, float value)
    {
        for (DSP::Element* element : {static_cast<DSP::Element*>(contents_.GetVeskElement().get()),
                                      static_cast<DSP::Element*>(contents_.GetCanopy().get())}) {
            if (Controller::FloatParam* f = element->GetFloatController(String(id))) {
                f->SetValue(value);
                return true;
            }
            if (Controller::EnumParam* e = element->GetEnumController(String(id))) {
                e->SetValue(uint32_t(value));
                return true;
            }
            if (Controller::BoolParam* b = element->GetBoolController(String(id))) {
                b->SetValue(value != 0.0f);
                return true;
            }
        }
        return Fail("no parameter %s", id);
    }
    // A rectangle cut from the pool's sample, seconds by hertz, with the loop on it.
    bool Select(uint32_t pool, double first, double last, float low, float high)
    {
        contents_.GetVeskElement()->SetPoolSelection(
            pool, DSP::Region::MakeRectangle(uint64_t(first * kRate), uint64_t(last * kRate), low, high, 3.0f));
        contents_.GetRootController()->GetSynthController(pool, false)->SetLoopToSelection();
        return true;
    }
    // The pool's loop, seconds of its clip, apart from its selection: a loop inside a wider cut has
    // audio on both sides of it for the cross-fade at its wraps.
    bool Loop(uint32_t pool, double first, double last)
    {
        contents_.GetVeskElement()->SetPoolLoopStartFrame(pool, uint64_t(first * kRate));
        contents_.GetVeskElement()->SetPoolLoopEndFrame(pool, uint64_t(last * kRate));
        return true;
    }
    // One routing of the modulation matrix with its amount (-1 to 1).
    bool Route(const char* source, const char* target, const char* input, uint32_t slot, float amount)
    {
        contents_.GetModRouting()->Connect(String(source), String("Output"), String(target), String(input), slot);
        const std::string id = std::string(target) + "_" + input + "_Target" + std::to_string(slot) + "_Amount";
        return contents_.GetModRouting()->IsTargetSlotUsed(String(target), String(input), slot)
                   ? Set(id.c_str(), amount)
                   : Fail("could not route %s", source);
    }

private:
    template <typename... T> static bool Fail(const char* format, T... values)
    {
        std::fprintf(stderr, "factory library: ");
        std::fprintf(stderr, format, values...);
        std::fprintf(stderr, "\n");
        return false;
    }

    DSP::Vesk::VeskDSPSetContents& contents_;
    fs::path samples_;
};

// The enumerations' indices as the synthesizer lists them.
constexpr float kMono = 0, kTokyoLowPass = 1, kWarmLowPass = 2, kRezBandPass = 7, kForwardsBackwards = 1,
                kStretched = 1;

struct FactoryPatch {
    const char* category;
    const char* name;
    bool (*build)(PatchSetter&);
};

// Each shows another side of the instrument; no two sound alike. Their master gains bring them
// to about -25.5 LUFS for the same phrase, so that none jumps out of a run through the list.
const FactoryPatch kPatches[] = {
    // A monophonic sine that glides between notes through a warm low-pass.
    {"Bass", "Deep Sine",
     [](PatchSetter& p) {
         return p.Load(0, "Tones/Sine.wav") && p.Set("Poly_Mode", kMono) && p.Set("Glide_Enabled", 1) &&
                p.Set("Glide_Time", 120) && p.Set("Filter_Enabled", 1) && p.Set("Filter_Mode", kWarmLowPass) &&
                p.Set("Filter_Cutoff", 900) && p.Set("Pool0_CoarseTune", -12) && p.Set("ENV4_Release", 150) &&
                p.Set("Master_Gain", -2);
     }},
    // A saw whose resonant low-pass an envelope opens at each note, with some distortion.
    {"Bass", "Saw Bass",
     [](PatchSetter& p) {
         return p.Load(0, "Tones/Additive Saw.wav") && p.Set("Poly_Mode", kMono) && p.Set("Filter_Enabled", 1) &&
                p.Set("Filter_Mode", kTokyoLowPass) && p.Set("Filter_Cutoff", 250) && p.Set("Filter_Resonance", 0.6f) &&
                p.Set("ENV0_Attack", 2) && p.Set("ENV0_Decay", 350) && p.Set("ENV0_Sustain", 10) &&
                p.Route("ENV0", "Filter", "Cutoff", 0, 0.7f) && p.Set("Distortion_MasterEnabled", 1) &&
                p.Set("Distortion_Amount", 30) && p.Set("ENV4_Release", 120);
     }},
    // The plucked string once per note (no loop), with a long release into the reverb.
    {"Keys", "Plucked Keys",
     [](PatchSetter& p) {
         return p.Load(0, "Plucks/Karplus Pluck.wav") && p.Set("Pool0_Loop_Enabled", 0) && p.Set("ENV4_Release", 900) &&
                p.Set("Reverb_SendEnabled", 1) && p.Set("Pool0_ReverbSend", -6) && p.Set("Reverb_Size", 1.5f) &&
                p.Set("Pool0_Gain", 4) && p.Set("Master_Gain", 6);
     }},
    // Only the saw's upper harmonics, cut out of its spectrogram, looped on the cut, through the chorus.
    {"Keys", "Bright Keys",
     [](PatchSetter& p) {
         return p.Load(0, "Tones/Additive Saw.wav") && p.Select(0, 0.1, 1.6, 900.0f, 9000.0f) &&
                p.Set("Pool0_Gain", 4) && p.Set("Chorus_MasterEnabled", 1) && p.Set("Chorus_WetDry", 45) &&
                p.Set("ENV4_Attack", 5) && p.Set("ENV4_Release", 400) && p.Set("Master_Gain", 5);
     }},
    // A band of the noise burst, time-stretched, looped back and forth, swept by a slow LFO. The cut
    // reaches the cross-fade's length (0.1 s) beyond both loop points: a turn with nothing to fade
    // into reverses the noise at once and ticks.
    {"Pads", "Noise Pad",
     [](PatchSetter& p) {
         return p.Load(0, "Textures/Noise Burst.wav") && p.Select(0, 0.13, 0.87, 300.0f, 4000.0f) &&
                p.Loop(0, 0.25, 0.75) && p.Set("Pool0_Pitch_Mode", kStretched) &&
                p.Set("Pool0_Playback_Mode", kForwardsBackwards) && p.Set("Pool0_XFade_Length", 4410) &&
                p.Set("Pool0_Gain", 6) && p.Set("Filter_Enabled", 1) && p.Set("Filter_Mode", kRezBandPass) &&
                p.Set("Filter_Cutoff", 1200) && p.Set("LFO0_Rate", 0.3f) &&
                p.Route("LFO0", "Filter", "Cutoff", 0, 0.5f) && p.Set("ENV4_Attack", 600) &&
                p.Set("ENV4_Release", 1500) && p.Set("Reverb_MasterEnabled", 1) && p.Set("Reverb_WetDry", 35) &&
                p.Set("Master_Gain", 4);
     }},
    // Two pools layered: the sine with a vibrato, and a soft band of the saw a few cents above it.
    // Both loops hold whole cycles (396 of the sine, 198 of the saw) and start after the sample's
    // first frames, so that their wraps are cross-faded between like phases. The loops come after
    // the cut: setting the loop to a cut sets it on the selected pool, which is pool 0.
    {"Pads", "Sine Pad",
     [](PatchSetter& p) {
         return p.Load(0, "Tones/Sine.wav") && p.Load(1, "Tones/Additive Saw.wav") &&
                p.Select(1, 0.0, 1.99, 150.0f, 1500.0f) && p.Loop(0, 0.1, 1.9) && p.Loop(1, 0.1, 1.9) &&
                p.Set("Pool1_Gain", -6) && p.Set("Pool1_FineTune", 8) && p.Set("LFO0_Rate", 5) &&
                p.Route("LFO0", "Pool0", "FineTune", 0, 0.15f) && p.Set("ENV4_Attack", 400) &&
                p.Set("ENV4_Release", 1200) && p.Set("Reverb_MasterEnabled", 1) && p.Set("Reverb_WetDry", 30);
     }},
};

bool WritePatch(const fs::path& library, const FactoryPatch& patch)
{
    Util::ConfigFile settings(String("SOFTWARE/Tolvane/Vesk 2 Factory Library"));
    settings.SetString(String("Library"), String(library.string().c_str()));
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set = DSP::Vesk::CreateDSPSet(&settings, nullptr, &host, nullptr, 0,
                                                               UI::MakeEditorObjects);
    set->Configure(float(kRate), 1);
    auto& contents = static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents());
    UI::PresetController& presets = *contents.GetRootController()->GetPresetController();
    presets.SetLibraryFolder(String(library.string().c_str()));
    presets.Initialize();
    const std::vector<String> categories = presets.GetCategories();
    const auto found = std::find(categories.begin(), categories.end(), String(patch.category));
    if (found == categories.end())
        return false;
    presets.SelectCategory(uint32_t(found - categories.begin()));
    presets.RefreshPresetList({});
    PatchSetter setter(contents, library / "Samples");
    if (!patch.build(setter) || !presets.SaveAsNew(String(patch.name))) {
        std::fprintf(stderr, "could not save %s/%s\n", patch.category, patch.name);
        return false;
    }
    return true;
}

bool WritePatches(const fs::path& library)
{
    for (const char* category : {"Bass", "Keys", "Pads"})
        fs::create_directories(library / "Patches" / category);
    bool ok = true;
    // A synthesizer of its own for each: one patch's settings never leak into the next.
    for (const FactoryPatch& patch : kPatches)
        ok = WritePatch(library, patch) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path library = fs::absolute(argv[1]);
    // A fresh folder each time: nothing of an earlier run stays.
    std::error_code error;
    fs::remove_all(library, error);
    if (!WriteSamples(library)) {
        std::fprintf(stderr, "could not write the samples under %s\n", library.c_str());
        return 1;
    }
    if (!WritePatches(library))
        return 1;
    return 0;
}
