// Raw old synthesizer state through the converter: it either fails with a
// stream error or yields state in the current layout whose routes are whole,
// come from known sources and use the slots 0-2 only.
#include "preset/ProductFuzzSet.h"

#include "vesk/preset/LegacyPresetFileHandler.h"
#include "vesk/preset/PresetFile.h"
#include "vesk/preset/PresetMetadata.h"

#include "plugincore/preset/PresetDSPSetInterface.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementDispatcher.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ByteStream.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Keeps whatever state it is given, so the converted bytes land in the preset.
class StateElement : public DSP::ElementDispatcher {
public:
    StateElement(DSP::ElementHost* host, const char* name) : ElementDispatcher(host, String(name), 44100.0f, 1, 0, 0, 1)
    {
        // index runs from 0 for "Delay_MasterEnabled" and 1 for "Delay_SendEnabled" to 7 for
        // "Reverb_SendEnabled". Each parameter gets the address of its own switch, so another
        // effect or kind needs a larger switches_.
        uint32_t index = 0;
        for (const char* effect : {"Delay", "Chorus", "Distortion", "Reverb"})
            for (const char* kind : {"_MasterEnabled", "_SendEnabled"}) {
                AddBoolParam(index, String(effect) + kind, false, &switches_[index]);
                ++index;
            }
        FinishParamRegistration();
    }
    bool HasExtraBytes() override { return true; }

protected:
    void ProcessAudio(uint32_t, float**) override {}

private:
    bool switches_[8] {};
};

// Accepts exact names only: LFO0 to LFO4, ENV0 to ENV4, Macro1 to Macro8 and the three fixed ones.
// "Macro0" and "LFO5" are refused.
bool KnownSource(const String& name)
{
    for (const char* fixed : {"ModWheel", "Velocity", "Aftertouch"})
        if (name == fixed)
            return true;
    for (uint32_t n = 0; n <= 4; ++n)
        if (name == String("LFO%1").ArgUInt(n) || name == String("ENV%1").ArgUInt(n))
            return true;
    for (uint32_t n = 1; n <= 8; ++n)
        if (name == String("Macro%1").ArgUInt(n))
            return true;
    return false;
}

// The current layout, read to its routes; the routes checked one by one.
void CheckConverted(const std::vector<uint8_t>& bytes)
{
    // Every field must be read in order and at its right width, since one misread shifts all that
    // follow. This runs outside the entry point's try, so a stream exception here escapes as a
    // failure instead of passing as a refusal.
    Util::ByteStream in(bytes.size(), bytes.data());
    in.SetByteOrder(Util::DataStream::LittleEndian);
    String text;
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        in >> word;
    // Each of the four layers is a string, a region flag, the region if the flag is set, and two
    // 64-bit frames.
    for (int layer = 0; layer < 4; ++layer) {
        in.ReadString(text);
        bool region = false;
        in >> region;
        if (region) {
            int32_t a = 0;
            uint8_t b = 0;
            float c = 0;
            uint32_t count = 0, members = 0;
            double point = 0;
            in >> a >> b >> c >> count;
            // Each entry gives its own point count, then two doubles per point: a count of 3 means
            // six doubles, or 48 bytes.
            for (uint32_t p = 0, points = 0; p < count; ++p) {
                in >> points;
                for (uint32_t i = 0; i < 2 * points; ++i)
                    in >> point;
            }
            in >> count;
            for (uint32_t g = 0; g < count; ++g) {
                in >> a >> members;
                for (uint32_t m = 0; m < members; ++m)
                    in >> a;
            }
        }
        int64_t frame = 0;
        in >> frame >> frame;
    }
    for (int i = 0; i < 5 + 8; ++i)
        in.ReadString(text);
    // Both flags land in the same variable, so only the second decides whether two strings follow.
    bool flag = false;
    in >> flag >> flag;
    if (flag)
        in.ReadString(text).ReadString(text);
    in >> flag;
    if (flag) {
        uint32_t count = 0, key = 0, size = 0;
        in >> count;
        for (uint32_t e = 0; e < count; ++e) {
            in >> key >> size;
            // The buffer gets its size first, as that is what tells ReadBytes how much to take.
            std::vector<uint8_t> data(size);
            in.ReadBytes(data);
        }
    }
    in >> word;
    // A fixed mark before the routes; a wrong size or count further up would most likely show
    // here.
    FUZZ_CHECK(word == 0xDEADFEED);
    // The routes carry no count, so the loop runs until the end mark.
    for (;;) {
        in >> word;
        if (word == 0xDEADBABE)
            break;
        // The word was not the end mark but the first four bytes of the route's source string, so
        // step back and read them again as part of it.
        in.SetPosition(in.GetPosition() - 4);
        String source, output, target, input;
        uint32_t slot = 0;
        in.ReadString(source).ReadString(output).ReadString(target).ReadString(input);
        in >> slot;
        // Old routes may name any element's input ("Delay_WetDry"): the target is only whole.
        FUZZ_CHECK(KnownSource(source) && output == "Output" && !target.IsEmpty() && !input.IsEmpty());
        FUZZ_CHECK(slot <= 2);
    }
    // The end mark must be the last word; leftover bytes mean the layout was not read as it was
    // written.
    FUZZ_CHECK(in.AtEnd());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PresetFuzz::ProductSet set(
        [](DSP::ElementHost* host, const char* name) { return std::make_shared<StateElement>(host, name); });
    // The file gets plain pointers into set, which is declared first and so outlives it.
    Preset::PresetFile file(set.presets.get(), set.metadata.get(), nullptr, nullptr);
    auto* handler = static_cast<Preset::LegacyPresetFileHandler*>(file.GetLegacyReader());
    FUZZ_CHECK(handler != nullptr);
    // A copy, because ConvertExtraBytes takes its bytes by non-const reference and the fuzzer's
    // input must stay unchanged.
    std::vector<uint8_t> bytes(data, data + size);
    try {
        FUZZ_CHECK(handler->ConvertExtraBytes(String("Vesk Element"), bytes));
    } catch (const Util::Exception::DataStreamIO&) {
        // A stream error is the one accepted way to fail. A false return trips the check, and
        // other exceptions pass through.
        return 0;
    }
    // The result is taken from the file's contents under the element's name, not from the local
    // bytes.
    CheckConverted(file.GetContents().extraBytes.at(String("Vesk Element")).bytes);
    return 0;
}
