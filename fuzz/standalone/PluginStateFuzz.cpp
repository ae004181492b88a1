// A state blob from host state or a file: SetState either refuses it and changes
// nothing, or applies it; what it applied reads back and applies again the same.
#include "standalone/engine/ElementPlugin.h"

#include "zoriduz/audio/ElementHostImpl.h"

#include "dsp/element/ElementDispatcher.h"

#include "support/FuzzCheck.h"

#include <cstring>
#include <vector>

namespace {

const char* const kModes[] = {"A", "B", "C"};

class StateElement : public DSP::ElementDispatcher {
public:
    explicit StateElement(DSP::ElementHost* host, bool carriesExtra)
        : ElementDispatcher(host, "State", 44100.0f, 1, 0, 0, 1), carriesExtra_(carriesExtra)
    {
        AddFloatParam(0, "Gain", {-1.0f, 1.0f}, 0.0f, &gain_);
        AddBoolParam(1, "On", false, &on_);
        AddEnumParam(2, "Mode", {0, 2}, 0, kModes, &mode_);
        FinishParamRegistration();
    }
    bool HasExtraBytes() override { return carriesExtra_; }
    uint32_t GetExtraBytesSize() override { return static_cast<uint32_t>(extra_.size()); }
    void WriteExtraBytes(void* buffer, uint32_t size) override
    {
        // Bounded by both sizes: of the initial four bytes, size 2 copies two, and size 10 copies
        // four and leaves the rest of the buffer untouched.
        std::memcpy(buffer, extra_.data(), std::min<std::size_t>(size, extra_.size()));
    }
    void WriteCachedExtraBytes(void* buffer, uint32_t size) override { WriteExtraBytes(buffer, size); }
    void ReadExtraBytes(const void* buffer, uint32_t size) override
    {
        // The size comes out of the state being read. One above this limit aborts here, before the
        // bytes are touched or memory is taken for them.
        FUZZ_CHECK(size <= 100000000u);
        const auto* b = static_cast<const uint8_t*>(buffer);
        extra_.assign(b, b + size);
    }

private:
    bool carriesExtra_;
    float gain_ = 0.0f;
    bool on_ = false;
    uint32_t mode_ = 0;
    // Filled from the start, so there are extra bytes to write before any state has been read.
    std::vector<uint8_t> extra_ {1, 2, 3, 4};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Velmar::ElementHostImpl host;
    // The low bit of the first byte decides whether the element carries extra bytes, so both kinds
    // of state meet arbitrary blobs. The blob is the rest and may be empty.
    auto* element = new StateElement(&host, data[0] & 1);
    Velmar::ElementPlugin slot(element, &host);
    std::vector<uint8_t> before;
    slot.GetState(1, before);
    const std::vector<uint8_t> blob(data + 1, data + size);
    if (!slot.SetState(1, static_cast<uint32_t>(blob.size()), blob.data())) {
        std::vector<uint8_t> after;
        slot.GetState(1, after);
        // A refusal has to be complete: if Gain were set before a later part of the blob failed,
        // the two states would differ here.
        FUZZ_CHECK(after == before);
        return 0;
    }
    std::vector<uint8_t> applied;
    slot.GetState(1, applied);
    // The blob may differ from what the plugin writes for it, so the round trip starts from the
    // plugin's own output, which it must accept and then reproduce byte for byte.
    FUZZ_CHECK(slot.SetState(1, static_cast<uint32_t>(applied.size()), applied.data()));
    std::vector<uint8_t> again;
    slot.GetState(1, again);
    FUZZ_CHECK(again == applied);
    return 0;
}
