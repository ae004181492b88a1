// The updater's windows headless, with the layouts and images the program packs.

#include "updater/windows/UpdaterWindows.h"
#include "ui/controls/Borders.h"
#include "updater/MarketingMessageThread.h"
#include "updater/UpdaterThread.h"
#include "updater/widgets/SimpleWidgetTable.h"
#include "updater/windows/UpdatesPanel.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/LayoutCheck.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/composite/Hyperlink.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/PngDecoder.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/Application.h"

#include "support/Eventually.h"
#include "support/PngFixture.h"
#include "support/TestHive.h"
#include "support/WebServer.h"

#include "ui/controls/Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::shared_ptr<Updater::UpdateEntry> Entry(const char* product, const char* installed, const char* available)
{
    auto entry = std::make_shared<Updater::UpdateEntry>();
    entry->productName = String(product);
    entry->installedVersion = String(installed);
    entry->availableVersion = String(available);
    entry->downloadUrl = String("https://example.com/dl");
    return entry;
}

struct UpdaterWindows : testing::Test {
    static void SetUpTestSuite() { ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"))); }
    UpdaterWindows() { Updater::InstallUpdaterWidgetCreators(canvas); }

    TestHive::Private hive;
    HeadlessWindows windows;
    UI::Canvas canvas {"Updater", 1030, 5, String("Updater/app/resources"), "UI/Layout"};
    UI::Frame frame {&canvas};
};

TEST_F(UpdaterWindows, EveryManifestImageIsPackedAtItsSize)
{
    std::ifstream manifest(VESK_UPDATER_MANIFEST);
    std::vector<std::string> seen;
    for (std::string line; std::getline(manifest, line);) {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream cells(line);
        std::string path, width, height;
        std::getline(cells, path, '\t');
        std::getline(cells, width, '\t');
        std::getline(cells, height, '\t');
        SCOPED_TRACE(path);
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(Util::ResourceManager::Instance().FindEmbedded(String(("UI/png/" + path).c_str()), data, size));
        const auto image = UI::DecodePng(data, size);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width(), std::stoi(width));
        EXPECT_EQ(image->Height(), std::stoi(height));
        seen.push_back(path);
    }
    EXPECT_EQ(seen, (std::vector<std::string> {"updater.png"})); // 446 x 100, the main window's top
}

TEST_F(UpdaterWindows, RowsStackThirtyHighWithTheLinkAtTheRightEdge)
{
    UI::UpdatesPanel panel(&frame, nullptr, "Updates Panel");
    panel.SetBounds(0, 0, 404, 130);
    for (const auto& entry : {Entry("Vesk2", "2.01", "2.02"), Entry("Other", "1", "1.5"), Entry("Third", "3", "4")})
        panel.AddItem(*entry);
    const auto& rows = panel.GetScrollView()->GetEntries();
    ASSERT_EQ(rows.size(), 3u);
    // The list's frame: grey 143 in the shadow falling from the top, two pixels deep.
    EXPECT_EQ(panel.GetScrollView()->GetBorder().GetStyle(), UI::Borders::kShadowFromTop);
    EXPECT_EQ(panel.GetScrollView()->GetBorder().GetColor(), std::optional<uint32_t>(0xFF8F8F8Fu));
    EXPECT_EQ(panel.GetScrollView()->GetInset(), 2);
    const char* names[] = {"Program Item: Vesk2", "Program Item: Other", "Program Item: Third"};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(names[i]);
        UI::Window* row = rows[i].window;
        EXPECT_STREQ(row->GetName().CStr(), names[i]);
        EXPECT_EQ(row->Height(), UI::ProgramItem::kHeight);
        EXPECT_EQ(row->GetBounds().top - rows[0].window->GetBounds().top, int(i) * 30);
    }
    // The row's own layout, then the link kept eight pixels inside the right edge: placed when the
    // row is first sized to the list's whole width, and left there when the list makes it as wide
    // as its inside, which keeps it within eight pixels of the edge.
    auto* row = static_cast<UI::ProgramItem*>(rows[0].window);
    EXPECT_EQ(row->Width(), 404 - 2 * panel.GetScrollView()->GetInset());
    const int width = 404;
    ExpectLayoutRows(*row, {
                               {"Product Name Text", "UI::Text", 9, 3, 188, 17, {}},
                               {"Installed Version Text", "UI::Text", 153, 3, 28, 17, {}},
                               {"Available Version Text", "UI::Text", 262, 3, 28, 17, {}},
                               {"Update Link", "UI::Hyperlink", width - 8 - 77, 1, 78, 20, {}},
                           });
    EXPECT_STREQ(row->GetLink()->GetTarget().CStr(), "https://example.com/dl");
    // Moved only when it sticks out, or lies more than eight pixels inside.
    const struct {
        int width, right;
    } resizes[] = {{300, 292}, {500, 492}, {409, 401}, {410, 401}, {411, 403}, {404, 403}, {402, 394}};
    for (const auto& r : resizes) {
        row->SetWidth(r.width); // as the list sets it
        EXPECT_EQ(row->GetLink()->GetBounds().right, r.right) << r.width;
        EXPECT_EQ(row->GetLink()->Width(), 78);
    }
    // A download address that is no plain web address opens nothing.
    auto odd = Entry("Odd", "1", "2");
    odd->downloadUrl = String("file:///etc/passwd");
    panel.AddItem(*odd);
    EXPECT_TRUE(static_cast<UI::ProgramItem*>(panel.GetScrollView()->GetEntries().back().window)
                    ->GetLink()
                    ->GetTarget()
                    .IsEmpty());
}

struct MainWindows : UpdaterWindows {
    MainWindows()
    {
        server.Put("versions.txt", "");
        Util::ConfigFile(String("SOFTWARE\\Tolvane\\Updater"))
            .SetString(String("InstalledProducts/Vesk2/CurrentVersion"), String("2.01"));
    }
    Platform::Http::Session::Options Http() const
    {
        Platform::Http::Session::Options options = Updater::UpdaterThread::DefaultHttpOptions();
        options.caFile = server.CaFile();
        return options;
    }
    // A main window over a finished check of the served list and a finished banner fetch.
    std::unique_ptr<UI::Native::HostWindow> Open(const std::string& list, bool silent)
    {
        server.Put("versions.txt", list);
        check = std::make_unique<Updater::UpdaterThread>(String("Updater Thread"),
                                                         String(server.Url("/versions.txt").c_str()), true, 2, 0,
                                                         Updater::UpdateCheckTiming {}, Http());
        banner = std::make_unique<Updater::MarketingMessageThread>(String("Marketing message Thread"),
                                                                   String(server.Url("/updater").c_str()), 2, 0,
                                                                   Updater::UpdateCheckTiming {}, Http());
        check->Start();
        banner->Start();
        EXPECT_TRUE(check->Wait(60000u));
        EXPECT_TRUE(banner->Wait(60000u));
        auto host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "Updater Host Window",
                                                                                    nullptr, nullptr);
        application->OpenMainHostWindow(*host, canvas, {0, 445, 0, 357}, false, "Tolvane Updater", false, {}, true,
                                        true);
        main = new UI::UpdaterMainWindow(&canvas, host.get(), check.get(), banner.get(), application, silent,
                                         String("https://example.com"));
        return host;
    }

    Testing::WebServer server {true};
    std::shared_ptr<Application> application = std::make_shared<Application>(
        std::make_shared<Util::ConfigFile>(String("SOFTWARE\\Tolvane\\Updater")));
    std::unique_ptr<Updater::UpdaterThread> check;
    std::unique_ptr<Updater::MarketingMessageThread> banner;
    UI::UpdaterMainWindow* main = nullptr;
};

TEST_F(MainWindows, TheLayoutPlacesTheChildrenAndABannerAddsItsHeight)
{
    ASSERT_TRUE(server.IsUp());
    const std::vector<uint32_t> pixels(446 * 40, 0xFF336699u);
    const std::vector<uint8_t> png = PngFixture::Write(PngFixture::Rgba(446, 40, pixels));
    server.Put("offer.png", std::string(png.begin(), png.end()));
    server.Put("updater",
               "<a href=\"https://example.com/offer\"><img src=\"" + server.Url("/offer.png") + "\" alt=\"\">");
    auto host = Open("Vesk2|2.02|https://example.com/dl\n", false);
    ExpectLayoutRows(*main, {
                                {"Information for user", "UI::MultiText", 21, 104, 404, 40, {}},
                                {"Product Name Header", "UI::Text", 31, 156, 46, 17, {}},
                                {"Installed Version Header", "UI::Text", 135, 156, 98, 17, {}},
                                {"Available Version Header", "UI::Text", 269, 156, 101, 17, {}},
                                {"Updates Panel", "UI::UpdatesPanel", 21, 175, 404, 130, {}},
                                {"Close Button", "UI::SimplePushButton", 176, 315, 93, 33, {}},
                                {"background", "UI::SimpleBannerBG", 0, 0, 446, 358, {}},
                            });
    main->SetCheckFinished();
    main->OnUpdateCheckFinished();
    EXPECT_EQ(main->Height(), 358 + 40);
    ASSERT_NE(main->GetBannerButton(), nullptr);
    const UI::Rect button = main->GetBannerButton()->GetBounds();
    EXPECT_EQ((std::vector<int> {button.left, button.top, button.Width(), button.Height()}),
              (std::vector<int> {0, 358, 446, 40}));
    EXPECT_TRUE(main->GetBannerButton()->GetToolTip().IsEmpty()); // no alternative text
    EXPECT_EQ(main->GetUpdatesPanel()->GetScrollView()->GetEntries().size(), 1u);
    Painted(*main).Save("updater-main-window.png");
}

// The column headers and a row's versions are drawn whole in the updater's own font, inside the
// boxes the layouts give them.
TEST_F(MainWindows, HeadersAndVersionsFitTheirBoxes)
{
    auto host = Open("Vesk2|2.02|https://example.com/dl\n", false);
    main->SetCheckFinished();
    main->OnUpdateCheckFinished();
    const auto fits = [](const UI::Window* window, const char* name) {
        const auto* text = dynamic_cast<const UI::Text*>(window);
        ASSERT_NE(text, nullptr) << name;
        EXPECT_FALSE(text->GetLabelText().IsEmpty()) << name;
        EXPECT_LE(text->MeasureString(text->GetLabelText()), text->Width())
            << name << ": " << text->GetLabelText().CStr();
    };
    for (const char* name : {"Product Name Header", "Installed Version Header", "Available Version Header"})
        fits(main->GetChild(String(name)), name);
    const auto& rows = main->GetUpdatesPanel()->GetScrollView()->GetEntries();
    ASSERT_EQ(rows.size(), 1u);
    for (const char* name : {"Installed Version Text", "Available Version Text"})
        fits(rows[0].window->GetChild(String(name)), name);
}

TEST_F(MainWindows, AFailedCheckShowsTheErrorTextWithoutHeaders)
{
    auto host = Open("", false); // an empty list is a failed check
    main->SetCheckFinished();
    main->OnUpdateCheckFinished();
    UI::Window* text = main->GetChild(String("No Updates Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(main->GetChild(String("Product Name Header"))->IsVisible());
    EXPECT_EQ(text->Width(), 446 * 2 / 3);
    EXPECT_EQ(text->Height(), 358 / 4);
    EXPECT_EQ(main->GetBannerButton(), nullptr); // no page served
    EXPECT_EQ(text->GetBounds().left + text->Width() / 2, 21 + 404 / 2);
    EXPECT_TRUE(main->GetUpdatesPanel()->GetScrollView()->GetEntries().empty());
}

} // namespace
