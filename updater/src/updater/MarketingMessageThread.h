#pragma once

#include "kvbase/network/HttpQuery.h"
#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "kvbase/util/threads/Thread.h"

#include "updater/UpdaterThread.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace UI {
class DIBits;
}

namespace Updater {

// The banner of the marketing page.
struct MarketingMessageData {
    String link; // empty: the banner opens nothing
    String alt;
    int32_t height = 0;
    int32_t width = 0;
    std::shared_ptr<UI::DIBits> image;
};

// Fetches the marketing page, picks its linked picture and decodes it, while the update check
// runs. Started once by the UI thread and read there once it has ended.
class MarketingMessageThread : public Util::Thread {
public:
    MarketingMessageThread(const String& name, const String& pageUrl, uint32_t priority, int com,
                           UpdateCheckTiming timing = {},
                           Platform::Http::Session::Options http = UpdaterThread::DefaultHttpOptions());
    // Cancels a fetch under way and waits for it.
    ~MarketingMessageThread() override;

    // Any thread.
    void Cancel();
    bool IsCancelled() const;
    // False while running or after a failure; else the banner.
    bool GetData(std::shared_ptr<MarketingMessageData>& data);
    String GetResultText() const { return resultText_; }

protected:
    void Run() override;

private:
    bool Fetch(const String& url, std::vector<uint8_t>& bytes);
    void SetResult(bool ok, const String& text);

    String pageUrl_;
    bool cancelled_ = false;
    bool result_ = true;
    String resultText_;
    std::shared_ptr<Network::HttpQuery> query_;
    std::shared_ptr<Atomic::CriticalSection> lock_;
    std::shared_ptr<MarketingMessageData> banner_;
    UpdateCheckTiming timing_;
    Platform::Http::Session::Options http_;
};

} // namespace Updater
