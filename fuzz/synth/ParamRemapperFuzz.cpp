// MIDI-learn assignments read from the settings store over the real synth
// element: whatever the bytes, reading stops cleanly, keeps only assignments
// that lead to a parameter, and what it kept writes a block that reads back to
// the same assignments and the same bytes.
#include "vesk/synth/ParamRemapper.h"

#include "vesk/synth/SynthData.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/params/KeyValueCoding.h"

#include "support/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class Set : public DSP::DSPSetImpl {
public:
    explicit Set(DSP::ElementHost* host) : DSPSetImpl(host)
    {
        std::shared_ptr<DSP::Vesk::VeskElement> vesk;
        GetOrCreateElement(String("Vesk Element"), vesk, 44100.0f, 1, [](DSP::ElementHost* h, float r, uint32_t f) {
            return std::make_shared<DSP::Vesk::VeskElement>(h, r, f, std::make_shared<DSP::Vesk::SynthData>());
        });
    }
    void Configure(float, uint32_t) override {}
};

struct World {
    DSP::ReferenceElementHost host;
    Set set {&host};

    std::unique_ptr<ParamRemapper> MakeRemapper()
    {
        return std::make_unique<ParamRemapper>(
            &set, [](const String& key) { return key; }, nullptr, String("MIDI Param Remapper"),
            host.GetProcessingLock());
    }
};

std::vector<uint8_t> Write(const ParamRemapper& remapper)
{
    Util::ByteStream stream;
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    remapper.WriteMappings(stream);
    return stream.GetBytes();
}

bool Read(ParamRemapper& remapper, const std::vector<uint8_t>& bytes)
{
    Util::ByteStream stream(bytes.data(), bytes.size());
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    return remapper.ReadMappings(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::unique_ptr<ParamRemapper> remapper = world.MakeRemapper();
    Read(*remapper, std::vector<uint8_t>(data, data + size));
    remapper->ServicePipe();

    // Each kept assignment took at least a source and a key from the input.
    FUZZ_CHECK(remapper->GetMappings().size() <= size / 8);
    for (const auto& [source, target] : remapper->GetMappings()) {
        FUZZ_CHECK(!target.key.IsEmpty());
        FUZZ_CHECK(remapper->FindAssignedSource(target.key).IsValid());
        FUZZ_CHECK(target.minimum.index() == target.maximum.index());
    }

    const std::vector<uint8_t> written = Write(*remapper);
    const std::unique_ptr<ParamRemapper> again = world.MakeRemapper();
    FUZZ_CHECK(Read(*again, written));
    FUZZ_CHECK(again->GetMappings().size() == remapper->GetMappings().size());
    FUZZ_CHECK(Write(*again) == written);
    again->ServicePipe();
    return 0;
}
