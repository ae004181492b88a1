#include "vesk/synth/ParamRemapper.h"

#include <utility>

namespace {
constexpr uint32_t kPipeHoldLimitMs = 500;
}

ParamRemapper::ParamRemapper(DSP::DSPSet* set, const String& rootKey, Atomic::CriticalSection& processingLock,
                             KeyNameFunction keyName, int32_t value, const String& name)
    : Object(name),
      set_(set),
      rootKey_(rootKey),
      keyName_(std::move(keyName)),
      value_(value),
      pipe_(String("ParamRemapper Command Pipe"), this, Atomic::CommandPipe::kDefaultCapacity,
            checked_value<uint32_t>(kPipeHoldLimitMs), &processingLock, nullptr, nullptr)
{
    (void)set_;
    (void)value_;
}

ParamRemapper::~ParamRemapper() = default;

void ParamRemapper::Load()
{
    // The stored assignments come with the synth engine; until then there are none.
    ++loadCount_;
}

void ParamRemapper::ServicePipe()
{
    pipe_.ProcessLow();
}
