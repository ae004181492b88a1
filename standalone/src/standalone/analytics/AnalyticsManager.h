#pragma once

#include "kvbase/util/text/String.h"

#include <memory>
#include <utility>

namespace Platform::Analytics {
class Library;
}

namespace Analytics {

// What the analytics service knows the product by.
struct ProductInfo {
    String server;
    String product;
    String version;
    String build;
    String dataFolder;
};

// The product record as the library takes it: fixed UTF-16 fields, each cut to its size with the
// terminating NUL.
struct PlatformInfo {
    char16_t server[64];
    char16_t product[32];
    char16_t version[32];
    char16_t build[32];
    char16_t dataFolder[128];
};

// An event: category and name.
using Event = std::pair<String, String>;

// Usage analytics when the user allows it ("EnableAnalytics", off by default): configures the
// library from the product record, starts and stops it, and tracks events. UI thread only.
class AnalyticsManager {
public:
    AnalyticsManager(const ProductInfo& product, bool enabled);
    // For tests: the library to call.
    AnalyticsManager(const ProductInfo& product, bool enabled, Platform::Analytics::Library& library);
    virtual ~AnalyticsManager();

    void SetEnabled(bool on);
    void Shutdown(bool syncFirst);
    bool IsStarted() const { return started_; }

    virtual void Start();
    virtual void Stop(bool syncFirst);
    virtual void Sync();
    virtual void TrackTextEvent(const Event& event, const String& text);
    virtual void TrackNumericEvent(const Event& event, double value);
    virtual void TrackEvent(const Event& event);

private:
    ProductInfo product_;
    bool enabled_;
    bool started_ = false;
    std::shared_ptr<PlatformInfo> platform_;
    Platform::Analytics::Library& library_;
};

} // namespace Analytics
