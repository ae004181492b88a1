#pragma once

#include "kvbase/util/CommandPipe.h"
#include "kvbase/util/CriticalSection.h"
#include "kvbase/util/Object.h"
#include "kvbase/util/String.h"

#include <cstdint>
#include <functional>

namespace DSP {
class DSPSet;
}

// The MIDI-learn parameter remapper of one element set. It reaches parameters
// by key path below its root key and talks to the audio side through its own
// command pipe. UI thread, except the pipe's high side.
class ParamRemapper : public Object {
public:
    using KeyNameFunction = std::function<String(const String& keyPath)>;

    ParamRemapper(DSP::DSPSet* set, const String& rootKey, Atomic::CriticalSection& processingLock,
                  KeyNameFunction keyName, int32_t value, const String& name);
    ~ParamRemapper() override;

    // Reloads the saved assignments.
    void Load();
    // The low side of the command pipe. UI thread.
    void ServicePipe();

    Atomic::CommandPipe& GetPipe() { return pipe_; }
    const String& GetRootKey() const { return rootKey_; }
    String KeyName(const String& keyPath) const { return keyName_ ? keyName_(keyPath) : String(); }
    uint32_t GetLoadCount() const { return loadCount_; }

private:
    DSP::DSPSet* set_;
    String rootKey_;
    KeyNameFunction keyName_;
    int32_t value_;
    Atomic::CommandPipe pipe_;
    uint32_t loadCount_ = 0;
};
