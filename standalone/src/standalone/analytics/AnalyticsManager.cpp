/*
 * Starts, feeds and stops the analytics library for one product, converting the text it passes
 * into fixed UTF-16 arrays on the way. SetEnabled and Shutdown decide when Start and Stop run and
 * are where started_ changes; Start and Stop leave that flag alone. The product record lives in
 * platform_ from Start until Stop, and the tracking methods build short-lived arrays for each
 * call.
 */
#include "standalone/analytics/AnalyticsManager.h"

#include "platform/analytics/AnalyticsLibrary.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/Dir.h"

#include <algorithm>
#include <cstddef>

namespace Analytics {

namespace {

// The text in UTF-16, cut to fit with its NUL.
template <size_t N> void Fill(char16_t (&field)[N], const String& text)
{
    // Clearing the whole array first supplies the terminating NUL, as the loop writes at most N -
    // 1 units: a 32-unit field keeps 31.
    std::fill(field, field + N, u'\0');
    if (text.IsEmpty())
        return;
    const std::shared_ptr<char16_t[]> wide = text.ToWide();
    for (size_t i = 0; wide && i + 1 < N && wide[i] != u'\0'; ++i)
        field[i] = wide[i];
}

} // namespace

AnalyticsManager::AnalyticsManager(const ProductInfo& product, bool enabled)
    : AnalyticsManager(product, enabled, Platform::Analytics::LocalLibrary())
{
}

AnalyticsManager::AnalyticsManager(const ProductInfo& product, bool enabled, Platform::Analytics::Library& library)
    : product_(product), enabled_(enabled), library_(library)
{
}

// A virtual call in a destructor reaches this class's Stop, not an override in a derived class.
AnalyticsManager::~AnalyticsManager()
{
    if (started_)
        Stop(enabled_);
}

void AnalyticsManager::SetEnabled(bool on)
{
    // Asking for the state already held is ignored only while started. The constructor does not
    // start anything, so SetEnabled(true) must still get through when enabled_ was true from the
    // beginning.
    if (started_ && on == enabled_)
        return;
    enabled_ = on;
    if (on && !started_) {
        Start();
        started_ = true;
    } else if (!on && started_) {
        Stop(false);
        started_ = false;
    }
}

// enabled_ is kept, so a later SetEnabled(true) starts the library again.
void AnalyticsManager::Shutdown(bool syncFirst)
{
    if (!started_)
        return;
    Stop(syncFirst);
    started_ = false;
}

void AnalyticsManager::Start()
{
    // A record that still exists means Start has already run without a Stop, so a second call does
    // nothing.
    if (platform_)
        return;
    platform_ = std::make_shared<PlatformInfo>();
    Fill(platform_->server, product_.server);
    Fill(platform_->product, product_.product);
    Fill(platform_->version, product_.version);
    Fill(platform_->build, product_.build);
    Fill(platform_->dataFolder, product_.dataFolder);
    try {
        Util::Dir::Create(product_.dataFolder, true);
    } catch (const ::Exception::Base&) {
        // The library keeps its files there; without the folder it has nowhere to keep them.
    }
    library_.SetFilePath(platform_->dataFolder);
    library_.CreateConfig(platform_->server, platform_->product, platform_->version, platform_->build, 0);
    library_.Start(-2);
}

void AnalyticsManager::Stop(bool syncFirst)
{
    library_.Stop(syncFirst ? 5 : -1);
    // Released after the library has stopped, because Start handed it pointers into this record.
    platform_.reset();
}

void AnalyticsManager::Sync()
{
    library_.Sync(1);
}

void AnalyticsManager::TrackTextEvent(const Event& event, const String& text)
{
    char16_t category[32], name[32], value[64];
    Fill(category, event.first);
    Fill(name, event.second);
    Fill(value, text);
    library_.EventTrackTxt(category, name, value, 0);
}

void AnalyticsManager::TrackNumericEvent(const Event& event, double value)
{
    char16_t category[32], name[32];
    Fill(category, event.first);
    Fill(name, event.second);
    library_.EventTrackNum(category, name, value, 0);
}

void AnalyticsManager::TrackEvent(const Event& event)
{
    char16_t category[32], name[32];
    Fill(category, event.first);
    Fill(name, event.second);
    library_.EventTrack(category, name, 0);
}

} // namespace Analytics
