#pragma once

// Properties every file decoder keeps, whatever the bytes: a refused header
// leaves nothing readable; an accepted one has a sane format, no more frames than
// the file holds, and reads every frame alike as float and double.

#include "zoriduz/audio/decode/Decoder.h"

#include "support/FuzzCheck.h"

#include <algorithm>
#include <cmath>
#include <vector>

// beyondEnd answers the first start frame that must be refused: WAV stops at its
// frame count, AIFF only where its sound data ends.
template <typename BeyondEnd>
void CheckDecoder(Velmar::Decode::Decoder& decoder, const Velmar::Decode::Result& result, size_t fileSize,
                  int maxChannels, BeyondEnd beyondEnd)
{
    using namespace Velmar::Decode;
    std::vector<double> doubles(64);
    int error = 0;
    if (!result.IsOk()) {
        FUZZ_CHECK(result.code == Result::ReadError || result.code == Result::FormatError);
        FUZZ_CHECK(result.code != Result::FormatError || !result.message.IsEmpty());
        FUZZ_CHECK(!decoder.ReadDouble(0, 1, doubles.data(), &error));
        return;
    }
    const int channels = decoder.GetChannelCount();
    FUZZ_CHECK(channels >= 1 && channels <= maxChannels);
    FUZZ_CHECK(decoder.GetSampleRate() >= 1000.0f && decoder.GetSampleRate() <= 1000000.0f);
    int bits = 0;
    bool isFloat = false;
    decoder.GetSampleFormat(&bits, &isFloat);
    const int bytes = (bits + 7) / 8;
    FUZZ_CHECK(bytes >= 1 && bytes <= 4 && (!isFloat || bytes == 4));
    const uint64_t frames = decoder.GetFrameCount();
    FUZZ_CHECK(frames * static_cast<uint64_t>(channels * bytes) <= fileSize);

    const auto count = static_cast<uint32_t>(std::min<uint64_t>(frames, 1 << 16));
    doubles.assign(std::size_t {count} * channels, 7.0);
    std::vector<float> floats(doubles.size(), 7.0f);
    FUZZ_CHECK(decoder.ReadDouble(0, count, doubles.data(), &error));
    FUZZ_CHECK(decoder.ReadFloat(0, count, floats.data(), &error));
    for (size_t i = 0; i < doubles.size(); ++i) {
        if (!isFloat)
            FUZZ_CHECK(doubles[i] >= -1.0 && doubles[i] < 1.0);
        FUZZ_CHECK(static_cast<float>(doubles[i]) == floats[i] || (std::isnan(doubles[i]) && std::isnan(floats[i])));
    }
    if (frames > 0) {
        FUZZ_CHECK(decoder.ReadDouble(frames - 1, 1, doubles.data(), &error));
        FUZZ_CHECK(!decoder.ReadDouble(beyondEnd(frames, fileSize), 1, doubles.data(), &error));
    }
    FUZZ_CHECK(!decoder.ReadDouble(UINT64_MAX, 2, doubles.data(), &error));
}
