/*
 * Moves a loop point to a nearby rising zero crossing. A mono window around the point is read, and
 * the crossings are visited from the centre outwards. Each is scored by its distance and, when
 * comparing, by how much its surroundings differ from those of the other loop point; the lowest
 * score wins. The samples come through the source's read function, so the search itself knows
 * nothing of clips. When the window can't be read or holds no crossing, the point stays where it
 * was, limited to the sample.
 */
#include "vesk/sampleeditor/LoopSnap.h"

#include "dsp/blocks/IntegerMath.h"
#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/EditList.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace UI {

namespace {

// The mono window of 2G + 1 frames centred on `centre`, zeros where the sample has none; false
// when 4 frames or fewer are there or the read fails.
bool ReadWindow(const LoopSnapSource& source, int64_t centre, int64_t g, std::vector<float>& mono)
{
    const int64_t k = 2 * g + 1;
    const int64_t first = centre - g; // signed: the window may start before frame 0
    const int64_t start = std::max<int64_t>(first, 0);
    // Frames missing before the sample's start: for centre 3 and g 10 the window starts at -7, so
    // 7 are skipped and frame 0 lands at index 7.
    const int64_t skipped = start - first;
    const int64_t n = std::min<int64_t>(k - skipped, int64_t(source.length) - start);
    // Sized and zeroed before the checks, so a window that can't be read is still a full one of
    // silence.
    mono.assign(size_t(k), 0.0f);
    if (n <= 4 || source.channels == 0)
        return false;
    std::vector<float> frames(size_t(k) * source.channels, 0.0f);
    if (!source.read(uint64_t(start), uint32_t(n), frames.data() + size_t(skipped) * source.channels))
        return false;
    for (int64_t i = 0; i < k; ++i) {
        // The channels are summed, not averaged: the scale changes neither the signs nor the order
        // of the scores.
        float sum = 0.0f;
        for (uint32_t c = 0; c < source.channels; ++c)
            sum += frames[size_t(i) * source.channels + c];
        mono[size_t(i)] = sum;
    }
    return true;
}

} // namespace

LoopSnapSource LoopSnapSource::FromClip(const std::shared_ptr<Velmar::Clip>& clip)
{
    LoopSnapSource source;
    if (!clip)
        return source;
    // A negative count becomes 0, which ReadWindow refuses.
    source.channels = uint32_t(std::max(clip->GetChannelCount(), 0));
    source.sampleRate = clip->GetSampleRate();
    source.length = clip->GetVersionLength(0);
    // The captured pointer keeps the clip alive as long as the source, and each call uses a reader
    // of its own.
    source.read = [clip](uint64_t start, uint32_t n, float* destination) {
        std::unique_ptr<Velmar::EditList::Reader> reader = clip->CreateReader(0);
        if (!reader)
            return false;
        reader->Seek(start);
        uint32_t read = 0;
        int error = 0;
        const bool ok = clip->ReadInterleaved(reader.get(), n, destination, &read, &error);
        reader->Unregister();
        return ok;
    };
    return source;
}

int64_t SnapLoopPoint(const LoopSnapSource& source, int64_t a, int64_t b, bool compare, int64_t framesPer20Pixels)
{
    const int64_t end = std::max<int64_t>(int64_t(source.length) - 1, 0);
    const int64_t unsnapped = Math::ClampInt64(a, 0, end);
    // The search reaches a tenth of a second or 20 pixels, whichever is less. At 44100 Hz with
    // 1000 frames per 20 pixels, w is 1000 and m 441, which makes g 1441 and the window 2883
    // frames.
    const int64_t w = std::min<int64_t>(int64_t(source.sampleRate * 0.1), framesPer20Pixels);
    const int64_t m = std::llround(source.sampleRate * 0.01);
    if (w <= 0 || m <= 0)
        return unsnapped;
    const int64_t g = w + m, k = 2 * g + 1;
    std::vector<float> q, p;
    if (!ReadWindow(source, a, g, q))
        return unsnapped;
    if (compare)
        ReadWindow(source, b, g, p); // zeros where nothing is there
    const auto at = [k](const std::vector<float>& v, int64_t i) { return v[size_t(std::clamp<int64_t>(i, 0, k - 1))]; };
    std::vector<float> weights(size_t(2 * m + 1));
    // A bell curve: 1 in the middle and exp(-2), about 0.14, at both ends, so the waveform close
    // to the crossing counts most.
    for (int64_t j = 0; j <= 2 * m; ++j)
        weights[size_t(j)] = float(std::exp(-double((j - m) * (j - m)) / (0.5 * double(m * m))));
    int64_t best = g;
    float bestScore = 1.0e30f;
    int crossings = 0;
    for (int64_t i = 0; i <= 2 * w + 1; ++i) {
        // Steps outwards: i = 0 and 1 give g, 2 gives g - 1, 3 gives g + 1, and the last one g +
        // w.
        const int64_t s = i % 2 ? g + i / 2 : g - i / 2;
        if (s < 1 || s >= k || !(q[size_t(s - 1)] <= 0.0f && q[size_t(s)] >= 0.0f))
            continue;
        if (++crossings == 17)
            break;
        float cost = 1.0f;
        if (compare) {
            cost = 0.0f;
            for (int64_t j = 0; j <= 2 * m; ++j)
                cost += weights[size_t(j)] * std::abs(at(q, s - m + j) - at(p, g - m + j));
        }
        // Distance multiplies the cost by 2 at the centre up to 3 at distance w, so a clearly
        // better match can win from farther away. Without comparing, the cost is 1 and the nearest
        // crossing wins.
        const float score = (float(std::llabs(s - g)) / float(w) + 2.0f) * cost;
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    // best is an index into the window, so its distance from the centre g is what moves a. Without
    // a crossing that distance is 0.
    return Math::ClampInt64(a + (best - g), 0, end);
}

} // namespace UI
