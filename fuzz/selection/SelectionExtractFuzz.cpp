// A stored selection (presets, the clipboard and host chunks hold region streams)
// rendered as the pool rendering renders it: the extraction data built from the
// region, then the extractor over a short buffer. Trailing bytes pick the rate and a
// soft edge width. The data must keep every frame's spans finite, within 0 .. rate /
// 2, ascending and disjoint, and the rendering must stay finite (ASan watches every
// mask index).
#include "dsp/element/ReferenceElementHost.h"
#include "dsp/element/SelExtractor.h"
#include "dsp/selection/Region.h"
#include "kvbase/util/io/ByteStream.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kRates[] = {8000, 44100, 96000, 192000};
constexpr uint64_t kBufferFrames = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Util::ByteStream stream(size, data);
    std::shared_ptr<const DSP::Region> region = DSP::Region::Read(stream);
    if (!region || region->GetEdgeLoops().size() > 64)
        return 0;
    const size_t used = size_t(stream.GetPosition());
    const uint32_t rate = kRates[used < size ? data[used] % 4 : 1];
    const float edge = used + 1 < size ? float(data[used + 1]) / 8.0f : 0.0f;

    auto extraction = std::make_shared<const DSP::SelExtractor::SelExtractorData>(region, kBufferFrames, rate, edge);
    for (const auto& frame : extraction->frames) {
        for (size_t i = 0; i < frame.spans.size(); ++i) {
            const auto& span = frame.spans[i];
            FUZZ_CHECK(std::isfinite(span.lo) && std::isfinite(span.hi));
            FUZZ_CHECK(span.lo >= 0.0 && span.lo < span.hi && span.hi <= rate / 2.0);
            if (i > 0)
                FUZZ_CHECK(frame.spans[i - 1].hi < span.lo);
        }
    }

    DSP::ReferenceElementHost host;
    DSP::SelExtractor::SelExtractor extractor(&host, rate, 1, extraction);
    const size_t frames = kBufferFrames + size_t(extractor.GetLatency(0));
    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = float(std::sin(0.07 * double(i)));
        right[i] = float(std::sin(0.31 * double(i)));
    }
    for (size_t done = 0; done < frames; done += 512) {
        float* channels[2] = {left.data() + done, right.data() + done};
        extractor.ProcessMainBus(uint32_t(std::min<size_t>(512, frames - done)), channels);
    }
    for (size_t i = 0; i < frames; ++i)
        FUZZ_CHECK(std::isfinite(left[i]) && std::isfinite(right[i]));
    return 0;
}
