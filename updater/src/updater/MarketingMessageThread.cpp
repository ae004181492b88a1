/*
 * Downloads a page, takes the picture's address from it, downloads that picture through the same
 * query and decodes it as PNG. Each step runs only if the one before succeeded, and the banner is
 * stored at the very end, so a reader finds a complete one or none. The lock guards only the
 * cancel flag; the result fields are plain members, which is why GetData refuses while the thread
 * runs.
 */
#include "updater/MarketingMessageThread.h"

#include "updater/MarketingPage.h"

#include "ui/controls/PngDecoder.h"
#include "ui/core/DIBits.h"

#include <algorithm>
#include <string>

namespace Updater {

MarketingMessageThread::MarketingMessageThread(const String& name, const String& pageUrl, uint32_t priority, int com,
                                               UpdateCheckTiming timing, Platform::Http::Session::Options http)
    : Util::Thread(name, priority, com != 0), pageUrl_(pageUrl),
      lock_(std::make_shared<Atomic::CriticalSection>(String("MarketingMessageThread Critical Section"))),
      timing_(timing), http_(std::move(http))
{
}

MarketingMessageThread::~MarketingMessageThread()
{
    // Cancel comes first so that Wait lasts about one poll interval rather than the rest of a
    // fetch. Both must finish before the members go, since Run still uses them.
    Cancel();
    Wait();
}

void MarketingMessageThread::Cancel()
{
    Atomic::ScopedLock guard(*lock_);
    cancelled_ = true;
}

bool MarketingMessageThread::IsCancelled() const
{
    Atomic::ScopedLock guard(*lock_);
    return cancelled_;
}

bool MarketingMessageThread::GetData(std::shared_ptr<MarketingMessageData>& data)
{
    // The result starts out true and a cancelled page fetch leaves it so; the banner test is what
    // turns those cases away.
    if (IsRunning() || !result_ || !banner_)
        return false;
    data = banner_;
    return true;
}

void MarketingMessageThread::SetResult(bool ok, const String& text)
{
    result_ = ok;
    resultText_ = text;
}

bool MarketingMessageThread::Fetch(const String& url, std::vector<uint8_t>& bytes)
{
    // Created by the first fetch and kept for the second; FetchBytes stops the earlier request
    // before it starts another.
    if (!query_)
        query_ = std::make_shared<Network::HttpQuery>();
    String error;
    switch (FetchBytes(
        *query_, url, timing_, http_, [this] { return IsCancelled(); }, bytes, error)) {
    case FetchEnd::Cancelled:
        return false;
    case FetchEnd::Failed:
        SetResult(false, error);
        return false;
    case FetchEnd::Done:
        break;
    }
    if (bytes.empty()) {
        SetResult(false, String("Marketing message empty."));
        return false;
    }
    return true;
}

void MarketingMessageThread::Run()
{
    std::vector<uint8_t> bytes;
    if (!Fetch(pageUrl_, bytes))
        return;
    const MarketingPage page = ScanMarketingPage(std::string(bytes.begin(), bytes.end()));
    if (!page.error.IsEmpty()) {
        SetResult(false, page.error);
        return;
    }
    std::vector<uint8_t> picture;
    if (!Fetch(page.imageUrl, picture)) {
        // Replaces the more detailed text that Fetch has just stored; a cancel is not recorded as
        // a failure.
        if (!IsCancelled())
            SetResult(false, String("Cannot read image"));
        return;
    }
    static constexpr uint8_t kSignature[] = {137, 80, 78, 71, 13, 10, 26, 10};
    // The size test must stay first: with a 5-byte picture, comparing eight signature bytes would
    // read past the end.
    if (picture.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), picture.begin())) {
        SetResult(false, String("Cannot parse image data as png"));
        return;
    }
    // The window grows by the banner's height: a picture beyond these bounds is not shown.
    if (picture.size() > kMaxBannerBytes) {
        SetResult(false, String("Marketing image too large"));
        return;
    }
    const std::shared_ptr<UI::DIBits> image = UI::DecodePng(picture.data(), picture.size());
    if (!image || image->Width() == 0 || image->Height() == 0) {
        SetResult(false, String("Cannot parse image data as png"));
        return;
    }
    // Measured on the decoded picture, not on the width and height the page states. The limits
    // themselves pass: 1024 x 300 is accepted, 1025 x 300 is not.
    if (image->Width() > kMaxBannerWidth || image->Height() > kMaxBannerHeight) {
        SetResult(false, String("Marketing image too large"));
        return;
    }
    auto banner = std::make_shared<MarketingMessageData>();
    banner->link = page.link;
    banner->alt = page.alt;
    banner->height = page.height;
    banner->width = page.width;
    banner->image = image;
    banner_ = std::move(banner);
    SetResult(true, String(""));
}

} // namespace Updater
