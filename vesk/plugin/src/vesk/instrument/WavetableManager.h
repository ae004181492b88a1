#pragma once

#include "vesk/instrument/Wavetable.h"

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace Instrument {

// Loads wavetable files by name, relative to the folder a resolver answers, and caches them.
// Names come from presets, so only plain relative names inside that folder are read. Runs on
// the thread that asks for a wavetable (never the audio thread); callers never use it from
// two threads at once.
class WavetableManager {
public:
    using RootResolver = std::function<String()>;
    // Larger files are refused.
    static constexpr uint64_t kMaxFileBytes = 64ull << 20;

    WavetableManager(float sampleRate, RootResolver resolver);
    virtual ~WavetableManager();
    WavetableManager(const WavetableManager&) = delete;
    WavetableManager& operator=(const WavetableManager&) = delete;

    // The cached or newly read wavetable; empty when the file is missing, refused or holds none.
    std::shared_ptr<Wavetable> LoadWavetable(const String& name);
    // Drops every cached wavetable that nothing else still holds.
    void PurgeUnused();

    std::size_t GetCacheSize() const { return cache_.size(); }
    bool IsCached(const String& name) const { return cache_.count(name) != 0; }
    // The text of the last failure while reading a file, empty when none.
    const String& GetLastFailure() const { return lastFailure_; }

    // A name that stays inside the folder: not empty, not absolute, no ".." component.
    static bool IsSafeName(const String& name);

private:
    float sampleRate_;
    RootResolver resolver_;
    std::map<String, std::shared_ptr<Wavetable>> cache_;
    String lastFailure_;
};

} // namespace Instrument
