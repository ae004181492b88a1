// Writes the factory library: "Samples/" with a few generated sounds and single cycles, and
// "Patches/" with two patches in each of three categories, saved by the preset library of a
// headless synthesizer whose library is the output, so that their pools name the samples
// through the library placeholder. Everything comes from fixed seeds: two runs write the same
// sample bytes.
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/plugin/EditorObjects.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/synth/VeskDSPSet.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ConfigFile.h"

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
    ok = WriteWav(samples / "Plucks" / "Karplus Pluck.wav", KarplusStrong(220.0, 2.0, 7u)) && ok;
    ok = WriteWav(samples / "Textures" / "Noise Burst.wav", NoiseBurst(1.5, 11u)) && ok;
    const char* cycles[] = {"Sine Cycle.wav", "Triangle Cycle.wav", "Square Cycle.wav", "Saw Cycle.wav"};
    for (int shape = 0; shape < 4; ++shape)
        ok = WriteWav(samples / "Sub" / "Basic" / cycles[shape], Cycle(shape)) && ok;
    return ok;
}

struct FactoryPatch {
    const char* category;
    const char* name;
    const char* sample; // under Samples/
};

const FactoryPatch kPatches[] = {
    {"Bass", "Deep Sine", "Tones/Sine.wav"},      {"Bass", "Saw Bass", "Tones/Additive Saw.wav"},
    {"Keys", "Plucked Keys", "Plucks/Karplus Pluck.wav"}, {"Keys", "Bright Keys", "Tones/Additive Saw.wav"},
    {"Pads", "Noise Pad", "Textures/Noise Burst.wav"}, {"Pads", "Sine Pad", "Tones/Sine.wav"},
};

bool WritePatches(const fs::path& library)
{
    for (const char* category : {"Bass", "Keys", "Pads"})
        fs::create_directories(library / "Patches" / category);
    Util::ConfigFile settings(String("SOFTWARE/Tolvane/Vesk 2 Factory Library"));
    settings.SetString(String("Library"), String(library.string().c_str()));
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set = DSP::Vesk::CreateDSPSet(&settings, nullptr, &host, nullptr, 0,
            UI::MakeEditorObjects);
    set->Configure(float(kRate), 1);
    auto& contents = static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents());
    UI::VeskController& controller = *contents.GetRootController();
    UI::PresetController& presets = *controller.GetPresetController();
    presets.SetLibraryFolder(String(library.string().c_str()));
    presets.Initialize();
    bool ok = true;
    for (const FactoryPatch& patch : kPatches) {
        const std::vector<String> categories = presets.GetCategories();
        const auto found = std::find(categories.begin(), categories.end(), String(patch.category));
        if (found == categories.end())
            return false;
        presets.SelectCategory(uint32_t(found - categories.begin()));
        presets.RefreshPresetList({});
        const fs::path sample = library / "Samples" / patch.sample;
        controller.GetSynthController(0, false)->LoadSampleFile(String(sample.string().c_str()), 0);
        if (!presets.SaveAsNew(String(patch.name))) {
            std::fprintf(stderr, "could not save %s/%s\n", patch.category, patch.name);
            ok = false;
        }
    }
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
