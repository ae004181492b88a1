#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <memory>

namespace Util {

// A state source for undo history: the full state as bytes, restored the same way. UI thread.
class HistoryDelegate {
public:
    virtual ~HistoryDelegate() = default;
    virtual uint32_t GetStateSize() = 0;
    virtual int32_t GetHistoryValue() = 0;
    virtual bool GetState(uint32_t size, void* buffer) = 0;
    virtual bool SetState(uint32_t size, const void* data) = 0;
    virtual String GetHistoryFilePath() = 0;
    virtual void OnStateChanged() = 0;
};

} // namespace Util
