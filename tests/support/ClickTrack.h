#pragma once

// A click track (a tone with a click every period) and the measurements that find its
// clicks again in a render: what is left of the render once the tone is predicted away
// holds the clicks, and little else.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace ClickTrack {

struct Track {
    double rate = 44100.0;
    double seconds = 2.0;
    double toneHz = 440.0;
    float tone = 0.25f;
    // A one-frame click every period seconds from period on (none when 0).
    double period = 0.25;
    float click = 0.7f;
};

// Where the clicks of s are, in frames, within frames: on multiples of four frames, so
// that at a half or a quarter of the rate each click still falls on a frame.
inline std::vector<size_t> ClickFrames(const Track& s, size_t frames)
{
    std::vector<size_t> at;
    if (s.period <= 0.0)
        return at;
    for (int k = 1;; ++k) {
        const size_t frame = 4 * size_t(std::llround(k * s.period * s.rate / 4.0));
        if (frame >= frames)
            return at;
        at.push_back(frame);
    }
}

inline std::vector<float> Make(const Track& s)
{
    std::vector<float> x(size_t(s.seconds * s.rate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = s.tone * float(std::sin(2.0 * std::numbers::pi * s.toneHz * double(i) / s.rate));
    for (size_t at : ClickFrames(s, x.size()))
        x[at] += s.click;
    return x;
}

// y less its prediction as a sine of hz from the two frames before: a sine of hz
// vanishes (slow changes of its level leave a little), a click does not.
inline std::vector<double> Residual(const std::vector<float>& y, double hz, double rate)
{
    const double c = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
    std::vector<double> r(y.size(), 0.0);
    for (size_t n = 2; n < y.size(); ++n)
        r[n] = double(y[n]) - c * double(y[n - 1]) + double(y[n - 2]);
    return r;
}

// The residual's typical size: the root of its median square.
inline double MedianLevel(const std::vector<double>& r, size_t from, size_t to)
{
    std::vector<double> squares;
    for (size_t i = from; i < std::min(to, r.size()); ++i)
        squares.push_back(r[i] * r[i]);
    if (squares.empty())
        return 0.0;
    std::nth_element(squares.begin(), squares.begin() + std::ptrdiff_t(squares.size() / 2), squares.end());
    return std::sqrt(squares[squares.size() / 2]);
}

struct Onset {
    // The click stands at least 20 dB above the residual's median level.
    bool heard = false;
    // Its largest residual.
    double peak = 0.0;
    // Its first frame at half its peak, against the source's click, in milliseconds.
    double offsetMs = 0.0;
    // The largest residual more than 2 ms before or 4 ms after that frame, against the
    // click's peak: a click heard twice shows here.
    double echo = 0.0;
    // Where that is, against the source's click, in milliseconds.
    double echoMs = 0.0;
};

// Each click of the source, looked for in y from 60 ms before to 125 ms after its time;
// hz is the tone's frequency in y.
inline std::vector<Onset> Locate(const std::vector<float>& y, const Track& source, double hz)
{
    const double rate = source.rate;
    const std::vector<double> r = Residual(y, hz, rate);
    const double floor = MedianLevel(r, size_t(0.05 * rate), r.size());
    std::vector<Onset> onsets;
    for (size_t click : ClickFrames(source, y.size())) {
        const size_t from = click - std::min(click, size_t(0.06 * rate));
        const size_t to = std::min(r.size(), click + size_t(0.125 * rate));
        double peak = 0.0;
        for (size_t i = from; i < to; ++i)
            peak = std::max(peak, std::fabs(r[i]));
        Onset o;
        o.peak = peak;
        o.heard = peak >= 10.0 * floor && peak > 0.0;
        if (o.heard) {
            size_t first = from;
            while (std::fabs(r[first]) < 0.5 * peak)
                ++first;
            o.offsetMs = 1000.0 * (double(first) - double(click)) / rate;
            for (size_t i = from; i < to; ++i)
                if ((double(i) + 0.002 * rate < double(first) || double(i) > double(first) + 0.004 * rate) &&
                    std::fabs(r[i]) / peak > o.echo) {
                    o.echo = std::fabs(r[i]) / peak;
                    o.echoMs = 1000.0 * (double(i) - double(click)) / rate;
                }
        }
        onsets.push_back(o);
    }
    return onsets;
}

// The loudest 64-frame window of the residual in [from, to) against the residual's
// median window over [begin, end), in dB: a click on a pure tone stands out.
inline double LocalRiseDb(const std::vector<float>& y, double hz, double rate, size_t begin, size_t end, size_t from,
                          size_t to)
{
    constexpr size_t kWindow = 64;
    const std::vector<double> r = Residual(y, hz, rate);
    const auto energy = [&](size_t at) {
        double sum = 0.0;
        for (size_t i = at; i < at + kWindow && i < r.size(); ++i)
            sum += r[i] * r[i];
        return sum;
    };
    std::vector<double> all;
    for (size_t at = begin; at + kWindow <= end; at += kWindow / 2)
        all.push_back(energy(at));
    double loudest = 0.0;
    for (size_t at = from; at + kWindow <= to; at += kWindow / 2)
        loudest = std::max(loudest, energy(at));
    if (all.empty())
        return 0.0;
    std::nth_element(all.begin(), all.begin() + std::ptrdiff_t(all.size() / 2), all.end());
    const double median = all[all.size() / 2];
    return 10.0 * std::log10((loudest + 1e-30) / (median + 1e-30));
}

} // namespace ClickTrack
