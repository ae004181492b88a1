#pragma once

#include "plugincore/PluginOperations.h"

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <memory>

// An instance's two locks: "<name> Processing CritSec" for the audio side and
// "<name> UI CritSec" for the UI side. Whoever needs both takes the processing lock first.
class ThreadController {
public:
    explicit ThreadController(const String& name);
    ThreadController(const ThreadController&) = delete;
    ThreadController& operator=(const ThreadController&) = delete;
    virtual ~ThreadController();

    // The UI lock for 1, the processing lock for any other index. Any thread.
    Atomic::CriticalSection& GetLock(uint32_t index)
    {
        return SideOfIndex(index) == PluginSide::UI ? *ui_ : *processing_;
    }
    Atomic::CriticalSection& GetProcessingLock() { return *processing_; }
    Atomic::CriticalSection& GetUILock() { return *ui_; }
    const std::shared_ptr<Atomic::CriticalSection>& GetSharedUILock() const { return ui_; }
    const String& GetName() const { return name_; }

private:
    String name_;
    std::shared_ptr<Atomic::CriticalSection> processing_;
    std::shared_ptr<Atomic::CriticalSection> ui_;
};
