#pragma once

#include "kvbase/util/text/String.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Updater {

// What the marketing page names: the first anchor's link, the first picture after it, and the
// first width, height and alternative text anywhere in the page.
struct MarketingPage {
    String error; // empty when the page names a link and a picture
    String link;  // empty when the page's link is not one the updater opens
    String imageUrl;
    String alt;
    int32_t width = 0;
    int32_t height = 0;
};

// The page's text ends at its first zero byte.
MarketingPage ScanMarketingPage(const std::string& page);

// A banner may not make the window grow past this: larger pictures are not shown.
constexpr size_t kMaxBannerBytes = 1u << 20;
constexpr int kMaxBannerWidth = 1024;
constexpr int kMaxBannerHeight = 300;

} // namespace Updater
