/*
 * Finds the banner's details by plain substring search, without parsing HTML, so markers match
 * only in this exact spelling and spacing. A missing anchor, link or img tag ends the scan with an
 * error text, while missing sizes or alternative text just leave their defaults.
 */
#include "updater/MarketingPage.h"

#include "updater/VersionsList.h"

#include <cstring>

namespace Updater {

namespace {

// The text between the first two double quotes after the marker; none without both.
bool QuotedAfter(const std::string& text, size_t marker, size_t markerLength, std::string& value)
{
    const size_t open = text.find('"', marker + markerLength);
    if (open == std::string::npos)
        return false;
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    // For <a href="x/y"> the marker is 8 long, the quotes stand at 8 and 12, and substr(9, 3)
    // gives x/y.
    value = text.substr(open + 1, close - open - 1);
    return true;
}

String ToString(const std::string& text)
{
    return String(text.c_str(), unsigned(text.size()));
}

// Gives 0 when the marker, its quotes or the digits are missing, and when the value does not
// convert.
int32_t NumberAfter(const std::string& text, const char* marker)
{
    const size_t at = text.find(marker);
    std::string value;
    if (at == std::string::npos || !QuotedAfter(text, at, std::strlen(marker), value) || value.empty())
        return 0;
    return ToString(value).ToInt(10).ValueOr(0);
}

} // namespace

MarketingPage ScanMarketingPage(const std::string& bytes)
{
    // Without a zero byte find returns npos, and substr then keeps the whole input.
    const std::string text = bytes.substr(0, bytes.find('\0'));
    MarketingPage page;
    const char* const anchorMarker = "<a href=";
    const size_t anchor = text.find(anchorMarker);
    if (anchor == std::string::npos) {
        page.error = String("Cannot locate anchor tag");
        return page;
    }
    std::string link;
    if (!QuotedAfter(text, anchor, std::strlen(anchorMarker), link) || link.empty()) {
        page.error = String("Cannot locate marketing url");
        return page;
    }
    const char* const imageMarker = "<img src=";
    // Starts behind the anchor, so a picture placed before the link is passed over.
    const size_t image = text.find(imageMarker, anchor + 1);
    if (image == std::string::npos) {
        page.error = String("Cannot locate img tag");
        return page;
    }
    std::string imageUrl;
    QuotedAfter(text, image, std::strlen(imageMarker), imageUrl);
    page.imageUrl = ToString(imageUrl);
    page.width = NumberAfter(text, "width=");
    page.height = NumberAfter(text, "height=");
    const size_t alt = text.find("alt=");
    std::string altText;
    if (alt != std::string::npos && QuotedAfter(text, alt, 4, altText))
        page.alt = ToString(altText);
    // The page is outside input: a link that is not a plain web address is not offered.
    const String address = ToString(link);
    // A refused link sets no error: the banner can still be shown, only without a target.
    if (IsOpenableLink(address))
        page.link = address;
    return page;
}

} // namespace Updater
