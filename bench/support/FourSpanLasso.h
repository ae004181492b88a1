#pragma once

// A comb drawn with the lasso over a clip of `frames` frames at `rate` Hz: a spine over
// the first half second and four slanted teeth to the end, so every later column crosses
// eight edges (four spans).

#include "dsp/selection/Region.h"

#include <memory>

namespace Bench {

inline std::shared_ptr<const DSP::Region> FourSpanLasso(double frames, double rate)
{
    const double spine = 0.5 * rate;
    Math::PolygonBag::Loop loop;
    loop.push_back({0.0, 200.0});
    for (int k = 0; k < 4; ++k) {
        const double low = 200.0 + 3000.0 * k, high = low + 1500.0;
        loop.push_back({frames, low + 50.0});
        loop.push_back({frames, high});
        if (k < 3) {
            loop.push_back({spine, high - 20.0});
            loop.push_back({spine, low + 3000.0});
        }
    }
    loop.push_back({0.0, 200.0 + 3000.0 * 3 + 1500.0});
    loop.push_back(loop.front());
    return std::make_shared<const DSP::Region>(Math::PolygonBag({{0, {}}}, {loop}), 0.0f);
}

} // namespace Bench
