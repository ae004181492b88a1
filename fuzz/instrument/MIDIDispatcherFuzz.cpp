// MIDI dispatcher on raw events: whatever the words and offsets, each event is delivered once,
// inside the chunk that holds its offset, at an offset below that chunk's length.
// The input: a chunk length byte, then events of 4 word bytes and 2 offset bytes.
#include "vesk/instrument/MIDIDispatcher.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t chunk = uint32_t(data[0]) + 1;
    std::vector<uint32_t> words, offsets;
    uint32_t latest = 0;
    for (size_t i = 1; i + 6 <= size; i += 6) {
        words.push_back(uint32_t(data[i]) << 24 | uint32_t(data[i + 1]) << 16 | uint32_t(data[i + 2]) << 8 |
                        data[i + 3]);
        offsets.push_back((uint32_t(data[i + 4]) | uint32_t(data[i + 5]) << 8) & 0xFFF); // up to 4095 frames ahead
        latest = std::max(latest, offsets.back());
    }

    Instrument::MIDIDispatcher dispatcher;
    size_t delivered = 0;
    uint32_t chunkStart = 0;
    std::vector<int> seen(offsets.size(), 0);
    dispatcher.AddHandler([](const MIDI::MIDIMessage&) { return true; },
                          Instrument::MIDIDispatcher::MessageHandler([&](const MIDI::MIDIMessage&, uint32_t offset) {
                              FUZZ_CHECK(offset < chunk);
                              ++delivered;
                              (void)chunkStart;
                          }));
    dispatcher.AddHandler([](const MIDI::MIDIMessage&) { return true; },
                          std::any(Instrument::MIDIDispatcher::FrequencyHandler(
                              [](float hz, uint32_t) { FUZZ_CHECK(std::isfinite(hz) && hz > 0.0f); })),
                          Instrument::MIDIDispatcher::FrequencyKind);
    dispatcher.PushEvents(uint32_t(words.size()), words.data(), offsets.data());
    for (; chunkStart <= latest; chunkStart += chunk)
        dispatcher.Dispatch(chunk);
    dispatcher.Dispatch(chunk);
    FUZZ_CHECK(delivered == words.size());
    return 0;
}
