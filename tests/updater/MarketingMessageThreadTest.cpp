// Test labels: threaded
#include "updater/MarketingMessageThread.h"
#include "updater/MarketingPage.h"

#include "ui/core/DIBits.h"

#include "support/Eventually.h"
#include "support/PngFixture.h"
#include "support/WebServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Updater {
namespace {

TEST(MarketingPage, TheFirstAnchorAndThePictureAfterItMakeTheBanner)
{
    const struct {
        const char* what;
        // A std::string rather than a pointer, so that one row can carry a zero byte in the middle
        // of its page.
        std::string page;
        const char* error;
        const char* link;
        const char* image;
        // Expected from the first width and the first height on the page, whichever tag holds
        // them. In the "first wins" row the p tag's "9x" is no plain number and gives 0, its 12
        // stands, and the img tag's later 5 is not taken up.
        int width, height;
        const char* alt;
    } cases[] = {
        {"whole",
         R"(<a href="https://x.example/buy"><img src="https://x.example/b.png" width="446" height="80" alt="Buy"></a>)",
         "", "https://x.example/buy", "https://x.example/b.png", 446, 80, "Buy"},
        {"no anchor", R"(<img src="https://x/b.png">)", "Cannot locate anchor tag", "", "", 0, 0, ""},
        {"empty link", R"(<a href=""><img src="p.png"></a>)", "Cannot locate marketing url", "", "", 0, 0, ""},
        {"unclosed link", R"(<a href="https://x)", "Cannot locate marketing url", "", "", 0, 0, ""},
        {"picture before the anchor only", R"(<img src="a.png"><a href="https://x/">)", "Cannot locate img tag", "", "",
         0, 0, ""},
        {"the picture after the anchor", R"(<img src="a.png"><a href="https://x/"><img src="b.png">)", "", "https://x/",
         "b.png", 0, 0, ""},
        {"sizes anywhere, first wins", R"(<p width="9x" height="12"><a href="https://x/"><img src="b.png" width="5">)",
         "", "https://x/", "b.png", 0, 12, ""},
        {"the page ends at a zero byte", std::string(R"(<a href="https://x/">)") + '\0' + R"(<img src="b.png">)",
         "Cannot locate img tag", "", "", 0, 0, ""},
        // A link that is no plain web address leaves a banner that opens nothing.
        {"not a web address", R"(<a href="file:///etc/passwd"><img src="b.png">)", "", "", "b.png", 0, 0, ""},
        {"a blank in the link", R"(<a href="https://x/ -e"><img src="b.png">)", "", "", "b.png", 0, 0, ""},
        {"case counts", R"(<A HREF="https://x/"><img src="b.png">)", "Cannot locate anchor tag", "", "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MarketingPage page = ScanMarketingPage(c.page);
        EXPECT_STREQ(page.error.CStr(), c.error);
        // A row that expects an error ends here, so its link, picture, size and alt columns are
        // filler and are not compared.
        if (*c.error != 0)
            continue;
        EXPECT_STREQ(page.link.CStr(), c.link);
        EXPECT_STREQ(page.imageUrl.CStr(), c.image);
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
        EXPECT_STREQ(page.alt.CStr(), c.alt);
    }
}

// A whole PNG of one opaque colour, held in a string so that a test can serve it or cut it short
// with substr.
std::string Png(int width, int height)
{
    const std::vector<uint8_t> bytes = PngFixture::Write(
        PngFixture::Rgba(width, height, std::vector<uint32_t>(size_t(width) * height, 0xFF336699u)));
    return std::string(bytes.begin(), bytes.end());
}

struct Banner : testing::Test {
    // Starts from the updater's own default options, so a fetch runs under those, and changes just
    // the CA file to the test server's.
    Platform::Http::Session::Options Http() const
    {
        Platform::Http::Session::Options http = UpdaterThread::DefaultHttpOptions();
        http.caFile = server.CaFile();
        return http;
    }
    // Fetches one path to the end and hands back the finished thread for its result to be read.
    // What the path needs must be on the server before the call. A wait that runs out is a
    // non-fatal failure, so the caller's checks still run.
    std::unique_ptr<MarketingMessageThread> Run(const std::string& path)
    {
        auto thread = std::make_unique<MarketingMessageThread>(
            String("Marketing message Thread"), String(server.Url(path).c_str()), 2, 0, UpdateCheckTiming {}, Http());
        thread->Start();
        EXPECT_TRUE(thread->Wait(60000u));
        return thread;
    }
    // The picture is a path with its leading slash, made into a full address here. The stated size
    // is 446 by 40 whatever the picture really measures.
    std::string Page(const std::string& picture) const
    {
        return "<html><a href=\"https://example.com/offer\"><img src=\"" + server.Url(picture) +
               "\" alt=\"An offer\" width=\"446\" height=\"40\"></a></html>";
    }
    Testing::WebServer server {true};
};

TEST_F(Banner, APageAndItsPictureGiveTheBanner)
{
    ASSERT_TRUE(server.IsUp());
    server.Put("offer.png", Png(446, 40));
    server.Put("updater", Page("/offer.png"));
    const auto thread = Run("/updater");
    std::shared_ptr<MarketingMessageData> banner;
    ASSERT_TRUE(thread->GetData(banner)) << thread->GetResultText().CStr();
    EXPECT_STREQ(banner->link.CStr(), "https://example.com/offer");
    EXPECT_STREQ(banner->alt.CStr(), "An offer");
    // The banner's own size and the decoded picture's are separate values; here the page and the
    // PNG both say 446 by 40.
    EXPECT_EQ((std::vector<int> {banner->width, banner->height, banner->image->Width(), banner->image->Height()}),
              (std::vector<int> {446, 40, 446, 40}));
    // The page has to come first, as it holds the picture's address. Comparing the whole list also
    // rules out a repeated request.
    EXPECT_EQ(server.Requests(), (std::vector<std::string> {"/updater", "/offer.png"}));
}

TEST_F(Banner, PicturesThatAreNoBanner)
{
    ASSERT_TRUE(server.IsUp());
    server.Put("error.png", "<html>404</html>");
    server.Put("short.png", "\x89PNG");
    // A PNG opens with 8 bytes of signature and 25 of header chunk, 33 in all, so 40 bytes keep
    // the header whole and lose the pixels.
    server.Put("broken.png", Png(10, 10).substr(0, 40));
    // One pixel too wide, then one too high, then exactly 1024 by 300, which passes: both limits
    // are inclusive. The page says 446 by 40 each time, so it is the picture's real size that
    // counts.
    server.Put("wide.png", Png(1025, 10));
    server.Put("high.png", Png(10, 301));
    server.Put("largest.png", Png(1024, 300));
    server.Put("empty.png", "");
    // The missing picture was never put on the server. It and the empty one count as unread, while
    // bytes that arrive but do not decode get the parse message.
    const struct {
        const char* picture;
        const char* text;
    } cases[] = {
        {"/error.png", "Cannot parse image data as png"},
        {"/short.png", "Cannot parse image data as png"},
        {"/broken.png", "Cannot parse image data as png"},
        {"/wide.png", "Marketing image too large"},
        {"/high.png", "Marketing image too large"},
        {"/largest.png", ""},
        {"/empty.png", "Cannot read image"},
        {"/missing.png", "Cannot read image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        // The page is replaced under the same name on each pass, so just the picture it points at
        // changes.
        server.Put("updater", Page(c.picture));
        const auto thread = Run("/updater");
        std::shared_ptr<MarketingMessageData> banner;
        // An empty text in the table stands for success, so the one column gives both the expected
        // return value and the message.
        EXPECT_EQ(thread->GetData(banner), *c.text == 0);
        EXPECT_STREQ(thread->GetResultText().CStr(), c.text);
    }
    server.Put("updater", "");
    EXPECT_STREQ(Run("/updater")->GetResultText().CStr(), "Marketing message empty.");
}

TEST_F(Banner, DestroyingARunningFetchStopsItsWorker)
{
    server.Put("updater.hold", "");
    {
        // Local to this block, so it is destroyed at the closing brace while the fixture's server
        // is still up. Nothing calls Wait: the destructor alone has to end the worker.
        MarketingMessageThread thread(String("Marketing message Thread"), String(server.Url("/updater").c_str()), 2, 0,
                                      UpdateCheckTiming {}, Http());
        thread.Start();
        // Holds the test until the request has reached the server; without it the thread could be
        // destroyed before its worker had begun to fetch.
        ASSERT_TRUE(TestSupport::Eventually([&] { return !server.Requests().empty(); }));
    }
}

} // namespace
} // namespace Updater
