#include "dsp/element/SelExtractor.h"

#include "dsp/selection/Region.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace DSP::SelExtractor {

namespace {

const String kName("SelExtractor");

// Clamped to 0 .. half the rate, empty and non-finite spans dropped, touching and
// overlapping ones merged, so that no mask index leaves 0 .. N / 2 and a shared edge
// does not notch its bin.
void CleanSpans(std::vector<Math::PolygonBag::Span>& spans, double half)
{
    size_t kept = 0;
    for (Math::PolygonBag::Span span : spans) {
        if (!std::isfinite(span.lo) || !std::isfinite(span.hi))
            continue;
        span.lo = std::clamp(span.lo, 0.0, half);
        span.hi = std::clamp(span.hi, 0.0, half);
        if (span.hi > span.lo)
            spans[kept++] = span;
    }
    spans.resize(kept);
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.lo < b.lo; });
    size_t merged = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        if (merged > 0 && spans[i].lo <= spans[merged - 1].hi)
            spans[merged - 1].hi = std::max(spans[merged - 1].hi, spans[i].hi);
        else
            spans[merged++] = spans[i];
    }
    spans.resize(merged);
}

} // namespace

float WindowSecondsFor(uint64_t spanFrames, uint32_t sampleRate)
{
    const float s = float(spanFrames) / 10.0f / float(sampleRate);
    const float m = 8.0f / float(sampleRate);
    if (m > s)
        return m;
    return s > 0.05f ? 0.05f : s;
}

SelExtractorData::SelExtractorData(const std::shared_ptr<const Region>& region, uint64_t bufferLength,
                                   uint32_t sampleRate, float edgeWidth_)
    : edgeWidth(edgeWidth_)
{
    if (sampleRate == 0)
        throw std::invalid_argument("SelExtractorData needs a sample rate");
    if (bufferLength == 0)
        return;
    spanFrames = region ? region->GetTimeSpan() : 0;
    const float window = WindowSecondsFor(spanFrames, sampleRate);
    const int n = OversampledFilterbank::FFTSizeFor(float(sampleRate), window);
    const int hop = OversampledFilterbank::HopSizeFor(float(sampleRate), window, SelExtractor::kOverlap);
    frames.resize(size_t(bufferLength / uint64_t(hop)));
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i].x = double(hop) * double(i + 1) - double(n / 2);
    if (!region || region->IsEmpty())
        return;
    region->GetPolygonBag().GetSpansAtColumns(frames);
    for (FrameSpans& frame : frames)
        CleanSpans(frame.spans, double(sampleRate) / 2.0);
}

SelExtractorData::~SelExtractorData() = default;

namespace {

const SelExtractorData& Refuse(const std::shared_ptr<const SelExtractorData>& data)
{
    if (!data)
        throw std::invalid_argument("SelExtractor needs its data");
    return *data;
}

} // namespace

SelExtractor::SelExtractor(ElementHost* host, uint32_t sampleRate, uint32_t channelFormat,
                           std::shared_ptr<const SelExtractorData> data)
    : ElementDispatcher(host, kName, float(sampleRate), channelFormat, 0, 0, 1), data_(std::move(data))
{
    const SelExtractorData& d = Refuse(data_);
    const int channels = int(GetChannelCount());
    const uint32_t rate = uint32_t(GetSampleRate());
    largestPiece_ = std::max<uint32_t>(GetMaxBlockSize(), 1);
    filterbank_.SetFormat(channels, int(rate), float(largestPiece_));
    filterbank_.Configure(WindowSecondsFor(d.spanFrames, rate), kOverlap, kWindowBlackman, -1);
    hop_ = uint32_t(filterbank_.GetHopSize());
    // Room for a few hops' spectra: the filterbank takes them in one call. Each on
    // an aligned stride, so that no transform goes through a copy.
    hopsPerCall_ = std::clamp<uint32_t>((hop_ - 1 + largestPiece_) / hop_, 1, kMaxHopsPerCall);
    frameStride_ = uint32_t(filterbank_.GetAlignedFrameStride());
    spectra_.Configure(channels, int(rate), frameStride_ * hopsPerCall_, 0, true);
    frameSpectra_.assign(size_t(std::max(channels, 0)), nullptr);
    input_.Configure(channels, int(rate), hop_ + largestPiece_, 0, true);
    output_.Configure(channels, int(rate), hop_ + largestPiece_, 0, true);
    output_.SetFill(hop_);
    FinishParamRegistration();
}

SelExtractor::~SelExtractor() = default;

int32_t SelExtractor::ComputeLatency()
{
    const float rate = GetSampleRate();
    const float window = WindowSecondsFor(data_->spanFrames, uint32_t(rate));
    return OversampledFilterbank::LatencyFor(rate, window, kOverlap, -1) +
           OversampledFilterbank::HopSizeFor(rate, window, kOverlap);
}

int32_t SelExtractor::OnGetLatency(int32_t /*side*/)
{
    return ComputeLatency();
}

void SelExtractor::OnReset()
{
    framesProcessed_ = 0;
    hopsProcessed_ = 0;
    filterbank_.Reset();
    spectra_.Fill(0.0f);
    input_.Fill(0.0f);
    output_.Fill(0.0f);
    // The primed hop keeps input and output fills summing to H, as after construction.
    output_.SetFill(hop_);
}

void SelExtractor::ProcessAudio(uint32_t frames, float** channels)
{
    if (frames == 0 || !data_ || !channels)
        return;
    for (uint32_t done = 0; done < frames;) {
        const uint32_t piece = std::min(frames - done, largestPiece_);
        ProcessPiece(piece, channels, done);
        done += piece;
    }
}

void SelExtractor::ProcessPiece(uint32_t frames, float** channels, uint32_t offset)
{
    const SelExtractorData& d = *data_;
    // With no frames left over from the last piece, the whole hops are analysed
    // straight from the caller's buffer (all of it is read before the output
    // overwrites it) and only the rest waits in input_: the same frames, one copy
    // fewer.
    const bool direct = input_.GetFill() == 0;
    if (!direct)
        input_.Append(channels, frames, offset);
    const uint32_t blocks = direct ? frames / hop_ : input_.GetFill() / hop_;
    const float* const* source = direct ? channels : input_.GetChannels();
    const uint32_t sourceOffset = direct ? offset : 0;
    const int n = filterbank_.GetFFTSize();
    const int channelCount = input_.GetChannelCount();
    // A few hops per call: the same frames, with one shift of the filterbank's
    // history and overlap per call instead of one per hop.
    for (uint32_t first = 0; first < blocks;) {
        const uint32_t count = std::min(blocks - first, hopsPerCall_);
        filterbank_.Analyze(source, int(count * hop_), spectra_.GetChannels(), int(sourceOffset + first * hop_), 0,
                            int(frameStride_));
        for (uint32_t i = 0; i < count; ++i) {
            const size_t k = size_t(hopsProcessed_) + first + i;
            // Frames past the precomputed list pass unmasked.
            if (k >= d.frames.size())
                break;
            for (int c = 0; c < channelCount; ++c)
                frameSpectra_[size_t(c)] = spectra_.GetChannel(c) + size_t(i) * frameStride_;
            Math::PolygonBag::MaskSpectrum(d.frames[k], GetSampleRate(), n, channelCount, frameSpectra_.data(),
                                           d.edgeWidth);
        }
        filterbank_.Synthesize(output_.GetChannels(), int(count * hop_), spectra_.GetChannels(), int(output_.GetFill()),
                               0, int(frameStride_));
        output_.SetFill(output_.GetFill() + count * hop_);
        first += count;
    }
    if (direct)
        input_.Append(channels, frames - blocks * hop_, offset + blocks * hop_);
    else
        input_.Consume(blocks * hop_);
    output_.Pop(channels, frames, offset);
    framesProcessed_ += frames;
    hopsProcessed_ += blocks;
}

} // namespace DSP::SelExtractor
