// A pool paste of clipboard bytes from any process, on the real element set. Whatever the
// bytes: the paste returns; one that records no undo step leaves the synth element's state
// byte for byte as it was.
//
// Input: one byte (bits 0-1 the format: selection, sample, parameters, all; bits 2-3 the pool
// pasted into), then the clipboard bytes.
#include "synth/VeskStateWorld.h"

#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"

namespace {

// Built before the first input: configuring the set plans its transforms, which takes longer
// than one input may.
VeskStateFuzz::Synth& TheSynth()
{
    static const std::string folder = VeskStateFuzz::ScratchFolder();
    static VeskStateFuzz::Synth synth(folder);
    return synth;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheSynth();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VeskStateFuzz::Synth& synth = TheSynth();
    auto& contents = static_cast<DSP::Vesk::VeskDSPSetContents&>(synth.set->GetContents());
    UI::VeskController& root = *contents.GetRootController();
    UI::UndoRedoController& undo = *root.GetUndoRedoController();
    const uint8_t flags = size > 0 ? data[0] : 0;
    const std::vector<uint8_t> bytes = size > 1 ? std::vector<uint8_t>(data + 1, data + size) : std::vector<uint8_t>();

    const std::vector<uint8_t> before = synth.State();
    // The newest snapshot tells a push apart even once the history is full.
    const auto newest = [&undo] { return undo.GetHistory().empty() ? nullptr : undo.GetHistory().back(); };
    const auto last = newest();
    root.PasteClipboardBytes(flags & 3, bytes, (flags >> 2) & 3);
    if (newest() == last)
        FUZZ_CHECK(synth.State() == before);

    // Back to the state every input starts from.
    for (uint32_t pool = 0; pool < 4; ++pool)
        synth.element->ClearPool(pool);
    synth.Settle();
    return 0;
}
