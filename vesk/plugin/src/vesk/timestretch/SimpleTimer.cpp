#include "vesk/timestretch/SimpleTimer.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <cmath>

namespace DSP {

namespace {

constexpr float kSteepness = 1.0f;
constexpr float kKaiserBeta = 9.0f;
constexpr int kFirstVocoderMargin = 64;

} // namespace

SimpleTimer::SimpleTimer() = default;
SimpleTimer::~SimpleTimer() = default;

void SimpleTimer::Configure(int channels, double rate, bool /*flag*/, int block, double low, double high,
                            SimpleTransience* detector)
{
    channels_ = std::max(1, channels);
    block_ = std::max(1, block);
    rate_ = rate;
    ratio_ = 1.0;
    slackRatio_ = 0.0;
    low_ = std::max(1e-3, std::min(low, high));
    high_ = std::max(low_, high);

    // D = 2^round(log2(fs / 7000)), at most the block; it also divides the block, so
    // a block of output is a whole number of low-rate frames.
    const double exponent = std::log2(rate / 7000.0);
    decimation_ = 1 << std::max(0, int(std::lround(exponent)));
    decimation_ = std::min(decimation_, block_);
    while (decimation_ > 1 && block_ % decimation_ != 0)
        decimation_ /= 2;
    const int d = decimation_;
    chunk_ = 8;
    while (chunk_ < 0.007 * rate)
        chunk_ *= 2;
    lowChunk_ = std::max(1, chunk_ / d);
    history_ = lowChunk_ / 2 + 1;
    const int lowBlock = block_ / d;

    split_ = float(0.425 * rate / d);
    crossover_.Prepare(channels_, int(rate), chunk_);
    crossover_.Configure(2, chunk_, &split_, float(rate), kSteepness, kKaiserBeta, true);
    resampler_.SetRatio(d, 1, chunk_, kKaiserBeta);
    resampler_.SetChannels(channels_, std::max({lowChunk_, history_, lowBlock}), int(rate / d));
    // The resampler's history is primed and dropped on the first call; the low band
    // then leads by the part of it beyond the filter's delay, which the high band's
    // read position matches.
    lead_ = history_ * d - resampler_.GetDelay();

    // Onsets are found on the two bands summed (the input, delayed): the split's
    // ringing would otherwise announce a click in silence well before it.
    if (!detector) {
        fullBand_.Configure(channels_, rate, chunk_);
        detector = &fullBand_;
        ownFullBand_ = true;
    } else {
        ownFullBand_ = false;
    }
    sola_.Configure(channels_, rate, true, block_, low_, high_, detector);
    vocoder_.Configure(channels_, rate / d, true, lowBlock, low_, high_, &sola_.GetDetector(), d, lead_);

    bandCapacity_ = int(std::max<int64_t>(sola_.GetLatency(), d * vocoder_.GetLatency()) + d + 2 * chunk_ + lead_ +
                        crossover_.GetLatency() + int64_t(0.5 * rate));
    bands_.Configure(2 * channels_, int(rate), uint32_t(bandCapacity_), 0, true);
    crossoverInput_.Configure(channels_, 0, chunk_, 0, true);
    scratch_.Configure(2 * channels_, int(rate), uint32_t(chunk_), 0, true);
    vocoderInput_.Configure(channels_, int(rate / d), uint32_t(2 * vocoder_.GetLatency()), 0, true);
    vocoderOutput_.Configure(channels_, int(rate / d), uint32_t(2 * lowBlock + history_), 0, true);
    solaOutput_.Configure(channels_, int(rate), uint32_t(block_), 0, true);
    discard_.Configure(channels_, int(rate), uint32_t(history_ * d), 0, true);
    pointers_.assign(size_t(2 * channels_), nullptr);
    inputPointers_.assign(size_t(channels_), nullptr);
    highPointers_.assign(size_t(channels_), nullptr);
    vocoderPointers_.assign(size_t(channels_), nullptr);
    for (int c = 0; c < channels_; ++c)
        highPointers_[size_t(c)] = bands_.GetChannel(channels_ + c);
    vocoder_.SetMarkers(lowMarkers_.data(), kMarkerCount);

    markers_.fill(StretchMarker {});
    lowMarkers_.fill(StretchMarker {});
    markersSet_ = false;
    consumed_ = 0;
    delivered_ = 0;
    endKnown_ = false;
    endBand_ = 0;
    bandWritten_ = 0;
    vocoderFill_ = 0;
    inputAnchor_ = 0;
    outputAnchor_ = 0.0;
    lastInput_ = 0;
    finished_ = false;
    first_ = true;
    startOutput_ = true;
    configured_ = true;
    required_ = WorkOutRequired();
}

int64_t SimpleTimer::GetLatency() const
{
    return std::max<int64_t>(sola_.GetLatency(), decimation_ * vocoder_.GetLatency());
}

void SimpleTimer::SetRatio(double ratio, bool skipBookkeeping)
{
    if (!configured_ || !std::isfinite(ratio) || ratio <= 0.0)
        return;
    ratio = std::clamp(ratio, low_, high_);
    if (ratio == ratio_)
        return;
    // Both bands stay on one input timeline: the one ahead is re-anchored where the
    // other reads, the other turns at its current output position.
    const double d = decimation_;
    const double solaPosition = sola_.GetInputPosition() + lead_;
    const double vocoderPosition = d * vocoder_.GetInputPosition();
    if (first_) {
        // Before any output the stretch starts at the first input frame, so the
        // engine's own delay is not stretched with it.
        const double start = GetDelay();
        sola_.SetRatio(ratio, start, true);
        vocoder_.SetRatio(ratio, (start + lead_) / d, true);
    } else if (vocoderPosition > solaPosition) {
        vocoder_.SetRatio(ratio, solaPosition / d, true);
        sola_.SetRatio(ratio);
    } else if (solaPosition > vocoderPosition) {
        sola_.SetRatio(ratio, vocoderPosition - lead_, true);
        vocoder_.SetRatio(ratio);
    } else {
        sola_.SetRatio(ratio);
        vocoder_.SetRatio(ratio);
    }
    if (!skipBookkeeping) {
        outputAnchor_ = std::max(0.0, double(lastInput_ - inputAnchor_) * ratio_ + outputAnchor_);
        inputAnchor_ = lastInput_;
    }
    ratio_ = ratio;
    required_ = WorkOutRequired();
}

void SimpleTimer::SetRatioWhereHeard(double ratio, double unheard)
{
    if (!configured_ || !std::isfinite(ratio) || ratio <= 0.0)
        return;
    if (first_) {
        SetRatio(ratio);
        return;
    }
    ratio = std::clamp(ratio, low_, high_);
    if (ratio == ratio_)
        return;
    // Both bands turn at one output frame, so they stay on one input timeline: not before
    // either band's last turn (the mappings hold from there on), and on the low band's grid,
    // or the rounding of its output anchor would move it a little at every turn.
    const double d = decimation_;
    double at = std::max({double(delivered_) - std::max(unheard, 0.0), double(sola_.GetOutputAnchor()),
                          double(vocoder_.GetOutputAnchor()) * d - lead_});
    at = std::ceil((at + lead_) / d) * d - lead_;
    sola_.SetRatio(ratio, sola_.InputFor(at), true);
    vocoder_.SetRatio(ratio, vocoder_.InputFor((at + lead_) / d), true);
    outputAnchor_ = std::max(0.0, double(lastInput_ - inputAnchor_) * ratio_ + outputAnchor_);
    inputAnchor_ = lastInput_;
    ratio_ = ratio;
    required_ = WorkOutRequired();
}

int64_t SimpleTimer::GetRequiredInput() const
{
    return configured_ ? required_ : 0;
}

int64_t SimpleTimer::WorkOutRequired()
{
    if (ratio_ != slackRatio_) {
        slack_ = std::llround((0.07 / ratio_ + 0.3) * rate_);
        slackRatio_ = ratio_;
    }
    const int64_t s = sola_.GetRequiredInput();
    const int64_t v = (vocoder_.GetRequiredInput() + (first_ ? kFirstVocoderMargin : 0)) * decimation_;
    const int64_t takenIn = consumed_ - (first_ ? 0 : crossover_.GetLatency());
    int64_t n = std::max(s, v) + slack_ + sola_.GetConsumed() + lead_ + chunk_ - takenIn;
    if (first_)
        n += crossover_.GetLatency();
    n = std::max<int64_t>(0, n);
    return n / chunk_ * chunk_;
}

bool SimpleTimer::IsAlike(const SimpleTimer& other) const
{
    return configured_ && other.configured_ && channels_ == other.channels_ && block_ == other.block_ &&
           rate_ == other.rate_ && low_ == other.low_ && high_ == other.high_ && ownFullBand_ == other.ownFullBand_ &&
           bandCapacity_ == other.bandCapacity_;
}

void SimpleTimer::CopyCountsFrom(const SimpleTimer& other)
{
    markers_ = other.markers_;
    lowMarkers_ = other.lowMarkers_;
    markersSet_ = other.markersSet_;
    finished_ = other.finished_;
    first_ = other.first_;
    startOutput_ = other.startOutput_;
    consumed_ = other.consumed_;
    delivered_ = other.delivered_;
    endKnown_ = other.endKnown_;
    endBand_ = other.endBand_;
    ratio_ = other.ratio_;
    bandWritten_ = other.bandWritten_;
    vocoderFill_ = other.vocoderFill_;
    inputAnchor_ = other.inputAnchor_;
    outputAnchor_ = other.outputAnchor_;
    lastInput_ = other.lastInput_;
}

bool SimpleTimer::CopyStateFrom(const SimpleTimer& other)
{
    if (this == &other)
        return true;
    if (!IsAlike(other) || !crossover_.CopyStateFrom(other.crossover_))
        return false;
    CopyCountsFrom(other);
    bands_.CopyStateFrom(other.bands_);
    crossoverInput_.CopyStateFrom(other.crossoverInput_);
    scratch_.CopyStateFrom(other.scratch_);
    vocoderInput_.CopyStateFrom(other.vocoderInput_);
    vocoderOutput_.CopyStateFrom(other.vocoderOutput_);
    solaOutput_.CopyStateFrom(other.solaOutput_);
    discard_.CopyStateFrom(other.discard_);
    vocoder_.CopyStateFrom(other.vocoder_);
    sola_.CopyStateFrom(other.sola_);
    resampler_.CopyStateFrom(other.resampler_);
    if (ownFullBand_)
        fullBand_.CopyStateFrom(other.fullBand_);
    required_ = WorkOutRequired();
    return true;
}

bool SimpleTimer::RestartFrom(const SimpleTimer& other, double ratio, int64_t inputPosition)
{
    if (this == &other) {
        Restart(ratio, inputPosition);
        return true;
    }
    if (!IsAlike(other) || !crossover_.CopyStateFrom(other.crossover_))
        return false;
    CopyCountsFrom(other);
    // The bands are read from the older of the two stretchers' next input frames on.
    // The crossover's input and split, the vocoder's input and output, the SOLA's
    // output and the resampler's discard are written before every read; the resampler
    // is reset by the restart.
    const int64_t taken = std::min<int64_t>(other.sola_.GetConsumed() + other.lead_,
                                            int64_t(other.decimation_) * other.vocoder_.GetConsumed());
    const int64_t from = std::clamp<int64_t>(taken, std::max<int64_t>(0, bandWritten_ - bandCapacity_), bandWritten_);
    bands_.CopyStateFrom(other.bands_, uint32_t(from % bandCapacity_), uint32_t(bandWritten_ - from));
    if (ownFullBand_)
        fullBand_.CopyStateFrom(other.fullBand_);
    RestartBands(&other, ratio, inputPosition);
    return true;
}

void SimpleTimer::Restart(double ratio, int64_t inputPosition)
{
    if (configured_)
        RestartBands(nullptr, ratio, inputPosition);
}

void SimpleTimer::RestartBands(const SimpleTimer* from, double ratio, int64_t inputPosition)
{
    if (!std::isfinite(ratio) || ratio <= 0.0)
        ratio = ratio_;
    ratio = std::clamp(ratio, low_, high_);
    // Input frame x is the SOLA's position x + GetDelay(); its timeline starts at output
    // 0. The vocoder's output m / D is ours m + lead and its input D times ours + lead.
    const double d = decimation_;
    const double start = double(GetDelay()) + double(inputPosition);
    const double lowStart = (start + lead_ - lead_ / ratio) / d;
    if (from) {
        sola_.RestartFrom(from->sola_, ratio, start);
        vocoder_.RestartFrom(from->vocoder_, ratio, lowStart);
    } else {
        sola_.Restart(ratio, start);
        vocoder_.Restart(ratio, lowStart);
    }
    vocoderFill_ = 0;
    resampler_.ResetAll();
    for (int i = 0; i < kMarkerCount; ++i)
        markers_[size_t(i)].outputValid = lowMarkers_[size_t(i)].outputValid = false;
    inputAnchor_ = inputPosition;
    outputAnchor_ = 0.0;
    ratio_ = ratio;
    delivered_ = 0;
    finished_ = false;
    startOutput_ = true;
    required_ = WorkOutRequired();
}

void SimpleTimer::SetMarker(int index, int64_t inputPosition)
{
    if (index < 0 || index >= kMarkerCount)
        return;
    markers_[size_t(index)] = StretchMarker {inputPosition, true, 0, false};
    markersSet_ = true;
}

// frames (at most a chunk) from inputs[c] + offset, or silence when inputs is null.
void SimpleTimer::Split(const float* const* inputs, int64_t offset, int frames)
{
    // The crossover only reads its input: it takes the caller's frames where they are.
    for (int c = 0; c < channels_; ++c) {
        float* silence = crossoverInput_.GetChannel(c);
        if (!inputs)
            Util::VecMath::Zero(frames, silence);
        inputPointers_[size_t(c)] = inputs ? const_cast<float*>(inputs[c] + offset) : silence;
    }
    // The bands go straight into their ring, unless the run wraps there.
    const int at = int(bandWritten_ % bandCapacity_);
    const bool direct = at + frames <= bandCapacity_;
    for (int b = 0; b < 2 * channels_; ++b)
        pointers_[size_t(b)] = direct ? bands_.GetChannel(b) + at : scratch_.GetChannel(b);
    crossover_.SplitBands(inputPointers_.data(), frames, pointers_.data(), 0);
    if (direct)
        bandWritten_ += frames;
    else
        WriteBands(frames);
    if (ownFullBand_) {
        // From band position lead on, where the high band's timeline starts.
        const int skip = int(std::clamp<int64_t>(lead_ - (bandWritten_ - frames), 0, frames));
        for (int c = 0; c < channels_; ++c)
            Util::VecMath::Add(frames, pointers_[size_t(c)], pointers_[size_t(channels_ + c)],
                               crossoverInput_.GetChannel(c));
        if (frames > skip)
            fullBand_.Analyze(crossoverInput_.GetChannels(), frames - skip, skip);
    }
}

void SimpleTimer::WriteBands(int frames)
{
    int done = 0;
    while (done < frames) {
        const int at = int(bandWritten_ % bandCapacity_);
        const int run = std::min(frames - done, bandCapacity_ - at);
        for (int b = 0; b < 2 * channels_; ++b)
            Util::VecMath::Copy(run, scratch_.GetChannel(b) + done, bands_.GetChannel(b) + at);
        bandWritten_ += run;
        done += run;
    }
}

void SimpleTimer::ShiftVocoderOutput(int frames)
{
    frames = std::min(frames, vocoderFill_);
    for (int c = 0; c < channels_; ++c) {
        float* v = vocoderOutput_.GetChannel(c);
        Util::VecMath::Move(vocoderFill_ - frames, v + frames, v);
    }
    vocoderFill_ -= frames;
}

void SimpleTimer::RunVocoder(int64_t available)
{
    const int d = decimation_;
    const int lowBlock = block_ / d;
    const int needed = lowBlock + (startOutput_ ? history_ : 0);
    const int64_t capacity = std::min<int64_t>(vocoderInput_.GetBlock(), vocoder_.GetLatency());
    while (vocoderFill_ < needed && vocoderFill_ + lowBlock <= int(vocoderOutput_.GetBlock())) {
        const int64_t start = vocoder_.GetConsumed();
        const int64_t lowAvailable = std::max<int64_t>(0, (available + d - 1) / d - start);
        const int64_t required = vocoder_.GetRequiredInput();
        const int give = int(std::min({required, lowAvailable, capacity}));
        for (int c = 0; c < channels_; ++c) {
            const float* band = bands_.GetChannel(c);
            float* to = vocoderInput_.GetChannel(c);
            int64_t at = (start * d) % bandCapacity_;
            for (int j = 0; j < give; ++j) {
                to[j] = band[at];
                at += d;
                if (at >= bandCapacity_)
                    at -= bandCapacity_;
            }
            vocoderPointers_[size_t(c)] = vocoderOutput_.GetChannel(c) + vocoderFill_;
        }
        TimeStretchRequest request;
        request.inputs = vocoderInput_.GetChannels();
        request.outputs = vocoderPointers_.data();
        request.framesOffered = give;
        request.framesWanted = required;
        vocoder_.Process(request);
        vocoderFill_ += lowBlock;
    }
}

int64_t SimpleTimer::Feed(const TimeStretchRequest& request)
{
    if (!configured_ || !first_ || endKnown_)
        return 0;
    const int64_t taken = std::min(GetRequiredInput(), std::max<int64_t>(0, request.framesOffered)) / chunk_ * chunk_;
    SplitRuns(request, taken);
    consumed_ += taken;
    required_ = WorkOutRequired();
    return taken;
}

void SimpleTimer::SplitRuns(const TimeStretchRequest& request, int64_t frames)
{
    StretchInput::ForEachRun(request, 0, frames, [&](const float* const* inputs, int64_t from, int64_t count) {
        for (int64_t done = 0; done < count;) {
            const int n = int(std::min<int64_t>(chunk_, count - done));
            Split(inputs, from + done, n);
            done += n;
        }
    });
}

int64_t SimpleTimer::Process(const TimeStretchRequest& request)
{
    if (!configured_) {
        for (int c = 0; c < channels_; ++c)
            Util::VecMath::Zero(block_, request.outputs[c]);
        return 0;
    }
    const int d = decimation_;
    const int64_t required = GetRequiredInput();
    const int64_t offered = std::max<int64_t>(0, request.framesOffered);
    if (offered < required && !endKnown_) {
        endKnown_ = true;
        endBand_ = crossover_.GetLatency() + consumed_ + offered;
    }
    const int64_t taken = std::min(required, offered);
    SplitRuns(request, taken);
    consumed_ += taken;
    // Past the end the crossover is flushed with silence until the last input frame
    // has come out of it.
    while (endKnown_ && bandWritten_ < endBand_)
        Split(nullptr, 0, int(std::min<int64_t>(chunk_, endBand_ - bandWritten_)));
    const int64_t available = endKnown_ ? std::min(bandWritten_, endBand_) : bandWritten_;

    // Markers travel on the vocoder's timeline: input frame x is band frame x plus the
    // crossover's latency, at 1 / D; its output frame m is ours m + lead. The vocoder
    // reads a position only where it is valid (the division is not free at every call).
    // Before any marker is set both sets stay invalid.
    if (markersSet_)
        for (int i = 0; i < kMarkerCount; ++i) {
            lowMarkers_[size_t(i)].inputValid = markers_[size_t(i)].inputValid;
            if (markers_[size_t(i)].inputValid)
                lowMarkers_[size_t(i)].inputPosition = (markers_[size_t(i)].inputPosition + crossover_.GetLatency()) /
                                                       d;
        }
    RunVocoder(available);
    if (startOutput_) {
        for (int c = 0; c < channels_; ++c)
            vocoderPointers_[size_t(c)] = vocoderOutput_.GetChannel(c);
        resampler_.Process(vocoderPointers_.data(), history_, discard_.GetChannels());
        ShiftVocoderOutput(history_);
    }
    for (int c = 0; c < channels_; ++c)
        vocoderPointers_[size_t(c)] = vocoderOutput_.GetChannel(c);
    resampler_.Process(vocoderPointers_.data(), block_ / d, request.outputs);
    ShiftVocoderOutput(block_ / d);
    if (markersSet_)
        for (int i = 0; i < kMarkerCount; ++i)
            if (lowMarkers_[size_t(i)].outputValid) {
                markers_[size_t(i)].outputPosition = lowMarkers_[size_t(i)].outputPosition * d - lead_;
                markers_[size_t(i)].outputValid = true;
            }

    const int64_t start = sola_.GetConsumed() + lead_;
    TimeStretchRequest high;
    high.inputs = highPointers_.data();
    high.outputs = solaOutput_.GetChannels();
    high.framesOffered = std::max<int64_t>(0, available - start);
    high.framesWanted = sola_.GetRequiredInput();
    high.inputOffset = start % bandCapacity_;
    high.ringLength = bandCapacity_;
    high.inputIsRing = true;
    const int64_t result = sola_.Process(high);
    // Past the end the stream is silent, the low band's tail included.
    const int end = int(std::clamp<int64_t>(result, 0, block_));
    for (int c = 0; c < channels_; ++c) {
        Util::VecMath::AddInPlace(end, solaOutput_.GetChannel(c), request.outputs[c]);
        Util::VecMath::Zero(block_ - end, request.outputs[c] + end);
    }

    lastInput_ = consumed_;
    delivered_ += block_;
    finished_ = sola_.IsFinished();
    first_ = false;
    startOutput_ = false;
    required_ = WorkOutRequired();
    return result;
}

} // namespace DSP
