#pragma once

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/vecmath/VecMathFFT.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Util {

// Real FFT set-ups by transform order (2^order points), built once each and shared
// by every user of the pool, with one work buffer large enough for all of them.
// Building takes the lock "<name> Critical Section" (and the process-wide FFT
// planner lock); reading a built set-up or the work buffer takes no lock.
class FFTPool {
public:
    static constexpr int kOrderSlots = 32;

    explicit FFTPool(const String& name);
    ~FFTPool();

    FFTPool(const FFTPool&) = delete;
    FFTPool& operator=(const FFTPool&) = delete;

    // Builds the set-up for the order when it is missing and grows the work buffer
    // to its need; orders outside 0 .. 31 are ignored. Any thread but the audio
    // thread; not real-time safe (planning is slow): call ahead of processing.
    void Prepare(int order);
    // The set-up for the order, built first when missing; null for an order outside
    // 0 .. 31 or one the FFT cannot do. Any thread; real-time safe once the order is
    // prepared.
    IPP::FFTState_Float* Get(int order);
    // The shared work buffer (null until a set-up is built), large enough for every
    // set-up built so far. It stays valid for the pool's life: a larger one replaces
    // it, but the old one is kept until destruction, so a transform already using it
    // on another thread is safe. One transform at a time may use it. Any thread;
    // real-time safe.
    uint8_t* GetWorkBuffer() const { return workBuffer_.load(std::memory_order_acquire); }

    const String& Name() const { return name_; }

private:
    IPP::FFTState_Float* Build(int order);

    String name_;
    Atomic::CriticalSection lock_;
    std::atomic<IPP::FFTState_Float*> setups_[kOrderSlots];
    std::atomic<uint8_t*> workBuffer_ {nullptr};
    int workBytes_ = 0;
    std::vector<uint8_t*> retiredBuffers_;
};

} // namespace Util
