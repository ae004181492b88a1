#include "kvbase/util/vecmath/FFTPool.h"

#include "kvbase/util/vecmath/VecMath.h"

namespace Util {

FFTPool::FFTPool(const String& name) : name_(name), lock_(String("%1 Critical Section").Arg(name))
{
    for (auto& slot : setups_)
        slot.store(nullptr, std::memory_order_relaxed);
}

FFTPool::~FFTPool()
{
    for (auto& slot : setups_)
        VecMath::RealFFTFree(slot.load(std::memory_order_relaxed));
    VecMath::Free(workBuffer_.load(std::memory_order_relaxed));
    for (uint8_t* buffer : retiredBuffers_)
        VecMath::Free(buffer);
}

void FFTPool::Prepare(int order)
{
    Get(order);
}

IPP::FFTState_Float* FFTPool::Get(int order)
{
    if (order < 0 || order >= kOrderSlots)
        return nullptr;
    // A built slot never changes until destruction: no lock needed to read it.
    if (IPP::FFTState_Float* setup = setups_[order].load(std::memory_order_acquire))
        return setup;
    return Build(order);
}

IPP::FFTState_Float* FFTPool::Build(int order)
{
    Atomic::ScopedLock guard(lock_);
    if (IPP::FFTState_Float* setup = setups_[order].load(std::memory_order_relaxed))
        return setup; // built by another thread while we waited
    IPP::FFTState_Float* setup = VecMath::RealFFTInit(order);
    if (!setup)
        return nullptr;
    const int need = VecMath::RealFFTGetBufferSize(setup);
    if (need > workBytes_) {
        uint8_t* grown = VecMath::Malloc<uint8_t>(need);
        if (!grown) {
            VecMath::RealFFTFree(setup);
            return nullptr;
        }
        // Users read the pointer without the lock and may be inside a transform
        // with the old buffer right now: keep it until the pool goes.
        if (uint8_t* old = workBuffer_.load(std::memory_order_relaxed))
            retiredBuffers_.push_back(old);
        workBytes_ = need;
        workBuffer_.store(grown, std::memory_order_release);
    }
    setups_[order].store(setup, std::memory_order_release);
    return setup;
}

} // namespace Util
