#pragma once

#include "kvbase/util/text/String.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velmar {

// The five planar buffers a clip hands the standalone engine, allocated once.
// The engine that fills them defines the bookkeeping values.
// Built on any thread; then used by the engine's threads under its own rules.
struct RealtimeBuffer {
    static constexpr uint32_t kFrames = 100000;

    explicit RealtimeBuffer(int channels);
    ~RealtimeBuffer();
    RealtimeBuffer(const RealtimeBuffer&) = delete;
    RealtimeBuffer& operator=(const RealtimeBuffer&) = delete;

    int64_t first = 1;
    int64_t second = 0;
    float* storage = nullptr;
    // Channel i starts kFrames floats after channel i - 1.
    std::vector<float*> channels;
    int32_t third = 0;
    int32_t fourth = 0;
};

struct RealtimeBufferSet {
    static constexpr int kCount = 5;

    RealtimeBufferSet(uint32_t clipNumber, int channels);

    String name;
    std::array<std::unique_ptr<RealtimeBuffer>, kCount> buffers;
};

struct RealtimeBufferHolder {
    RealtimeBufferHolder(uint32_t clipNumber, int channels) : set(clipNumber, channels) {}

    RealtimeBufferSet set;
    int32_t current = 0;
};

} // namespace Velmar
