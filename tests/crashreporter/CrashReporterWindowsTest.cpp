// Test labels: threaded
// The crash reporter's windows and start-up headless, with the layouts and images the program
// packs, against a TLS server of the test's own.

#include "crashreporter/CrashConfigFile.h"
#include "crashreporter/CrashReportUploader.h"
#include "crashreporter/CrashReporterStart.h"
#include "crashreporter/CrashWindow.h"
#include "crashreporter/NativeMultilineTextBox.h"
#include "crashreporter/ResultsWindow.h"
#include "updater/UpdaterThread.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/TestFonts.h"
#include "kvbase/util/Clipboard.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/WindowSystem.h"
#include "ui/composite/Hyperlink.h"
#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/PngDecoder.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/Application.h"
#include "ui/platform/DialogShell.h"

#include "support/Eventually.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"
#include "support/WebServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace W = Platform::Window;

// Drives the crash reporter at two levels on headless windows. Tests on CrashWindows build a
// CrashWindow over a configuration parsed from memory and look at its children, while tests on
// CrashReporter write that configuration to a scratch folder, call RunCrashReporter and act from
// the callback it makes once the window is up. Either way a send goes to the fixture's web server,
// the test polls the uploader itself, and PostedNames reads back what the server stored. Served
// answers and stored settings have to be in place before the window or the send that uses them.
std::string Record(const std::string& key, const std::string& value)
{
    // The length counts the value's bytes, so a value may itself hold line breaks: "MinidumpID"
    // with "dump-1" becomes "MinidumpID\n6\ndump-1\n".
    return key + "\n" + std::to_string(value.size()) + "\n" + value + "\n";
}

std::string ReadAll(const fs::path& path)
{
    // Binary mode keeps the posted dump byte for byte. A file that is not there reads as an empty
    // string, so a missing post shows up as a failed comparison.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Str(const String& text)
{
    // Null and empty stay distinguishable in comparisons: a null text prints as "<null>", an empty
    // one as "". The results table relies on this for the copy of a missing id.
    return text.IsNull() ? std::string("<null>") : std::string(text.CStr());
}

// Held: the keys held in the click besides the left button.
void Click(UI::Window& widget, UI::MouseModifiers held = {})
{
    // The event goes straight to the widget's frame, in the frame's own coordinates and at the
    // widget's centre, without passing through the window system's queue. The widget therefore
    // needs its final bounds before it is clicked.
    UI::Frame* frame = widget.GetFrame();
    const UI::Point p {widget.GetAbsolutePosition().x + widget.Width() / 2,
                       widget.GetAbsolutePosition().y + widget.Height() / 2};
    // The press carries the left button among its modifiers and the release does not, as the
    // button is already up by then; the other held keys are on both.
    frame->DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftDown, p, held | UI::MouseModifier::Left));
    frame->DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, p, held));
}

// The headless clock stands still, so the sender's timer never ticks: the test polls in its
// place until the one result came.
void SendAndWait(UI::CrashWindow& window, UI::MouseModifiers held = {})
{
    // A failed ASSERT leaves only this helper, not the test that called it, so callers still check
    // the outcome for themselves.
    Click(*window.GetChild(String("Submit Button")), held);
    ASSERT_NE(window.GetUploader(), nullptr);
    bool done = false;
    // Connected before the first Poll below, which is what delivers the result here; connecting
    // later could miss the single signal and wait in vain.
    window.GetUploader()->Result.connect([&](int, const String&) { done = true; });
    EXPECT_TRUE(TestSupport::Eventually([&] {
        window.GetUploader()->Poll();
        return done;
    }));
}

UI::Window& Child(UI::Window& window, const char* name)
{
    UI::Window* child = window.GetChild(String(name));
    EXPECT_NE(child, nullptr) << name;
    return *child;
}

// Left, top, width and height, in the order of the layout tables, not the four edges: the Submit
// Button reads {332, 483, 93, 33}.
std::vector<int> Box(UI::Window& window)
{
    const UI::Rect r = window.GetBounds();
    return {r.left, r.top, r.Width(), r.Height()};
}

// The surroundings of one test: a private settings hive, headless windows, a TLS server and a
// scratch folder with one dump in it. Each test gets its own set, so settings, posts and files do
// not carry over.
struct CrashReporter : testing::Test {
    static void SetUpTestSuite()
    {
        TestFonts::UseTestFontconfig(); // the inline edit's face
        // CrashWindows inherits this function and is a suite of its own, so when both suites run
        // in one process the resources are loaded twice and the second load has to succeed too.
        ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("CrashReporterResembed")));
    }
    void SetUp() override
    {
        if (!server.IsUp())
            GTEST_SKIP() << "no local web server";
        fs::create_directories(dumps);
        // The explicit length of 7 is needed because the literal holds a zero byte; without it the
        // string would end after "MDMP". The zero and the non-ASCII byte also show whether the
        // upload keeps binary data whole. The full dump is 2007 bytes.
        dump = std::string("MDMP\0\x02\xfe", 7) + std::string(2000, 'm');
        std::ofstream(dumps / "dump-1.dmp", std::ios::binary) << dump;
        Util::ConfigFile(String("SOFTWARE\\Tolvane\\Updater"))
            .SetString(String("InstalledProducts/Vesk2/CurrentVersion"), String("2.01"));
    }
    // The extra records come last, so a test can add a host name or a reference number, or give a
    // key such as BreakpadProductDisplay a second time. Without extras there is no reference
    // number, and so no update check.
    std::string Config(const std::string& extra = "") const
    {
        return Record("BreakpadProduct", "Vesk2") + Record("BreakpadVersion", "2.01b363") +
               Record("BreakpadProcessCrashTime", "1767000000") + Record("BreakpadProcStartTime", "1766990000") +
               Record("BreakpadURL", server.Url("/submit")) + Record("MinidumpDir", dumps.string()) +
               Record("MinidumpID", "dump-1") + Record("BreakpadProductDisplay", "Vesk 2") +
               Record("BreakpadServerParameterPrefix_GitHead", "0123456789abcdef") + extra;
    }
    // The default name is one the reporter accepts as its own and deletes after the run; one more
    // character, as in "Config-a1B2c3d", and it is left alone. The temporary stream closes at the
    // end of its statement, so the file is complete before a run reads it.
    fs::path WriteConfig(const std::string& bytes, const std::string& name = "Config-a1B2c3") const
    {
        const fs::path path = dumps / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    UI::CrashWindowSettings WindowSettings() const
    {
        UI::CrashWindowSettings settings;
        settings.versionsUrl = String(server.Url("/versions").c_str());
        settings.updateHttp = Updater::UpdaterThread::DefaultHttpOptions();
        // The update check and the send each have HTTP options of their own, and both talk to the
        // same TLS server. Each needs the server's CA file, or its certificate would not be
        // accepted.
        settings.updateHttp.caFile = server.CaFile();
        settings.send.dumpFolder = String(dumps.string().c_str());
        settings.send.http.caFile = server.CaFile();
        settings.send.http.secureOnly = true;
        settings.sendSettingsGiven = true;
        return settings;
    }
    Crash::CrashReporterOptions Options(std::function<void(UI::CrashWindow&)> onShown) const
    {
        Crash::CrashReporterOptions options;
        options.dumpFolder = String(dumps.string().c_str());
        options.settingsRoot = String(kSettings);
        options.window = WindowSettings();
        // RunCrashReporter does not return until the window is done, so whatever a test does to
        // the window happens inside this callback.
        options.onShown = std::move(onShown);
        return options;
    }
    // Gives the program's exit code: 0 once a window was shown, even if the send failed or the
    // user chose Ignore, and 1 when the configuration was not accepted and no window opened.
    int Run(const fs::path& config, std::function<void(UI::CrashWindow&)> onShown) const
    {
        return Crash::RunCrashReporter({String(config.string().c_str())}, Options(std::move(onShown)));
    }
    // The text parts of post n and the dump's bytes.
    std::vector<std::string> PostedNames(int n, std::string* file = nullptr) const
    {
        // The server keeps its posts in "root" beside its CA file, numbered from 1, with the
        // content type and the body in separate files.
        const fs::path root = fs::path(server.CaFile()).parent_path() / "root";
        const std::string type = ReadAll(root / ("post-" + std::to_string(n) + ".type"));
        const std::string body = ReadAll(root / ("post-" + std::to_string(n) + ".body"));
        // The 9 skips "boundary=" itself. In the body each delimiter is the boundary with two
        // dashes in front, hence the prefix.
        const std::string boundary = "--" + type.substr(type.find("boundary=") + 9);
        std::vector<std::string> names;
        // A part is what lies between two neighbouring delimiters. The closing delimiter has none
        // after it, which ends the loop, so ten delimiters give nine names. A body without any
        // gives an empty list.
        for (size_t at = body.find(boundary); at != std::string::npos;) {
            const size_t next = body.find(boundary, at + boundary.size());
            if (next == std::string::npos)
                break;
            const std::string part = body.substr(at, next - at);
            // The first match is the field's name even in the file part, where "filename=" also
            // contains this text but comes after it. The 6 is the length of the searched text.
            const size_t k = part.find("name=\"") + 6;
            names.push_back(part.substr(k, part.find('"', k) - k));
            if (file != nullptr && names.back() == "upload_file_minidump") {
                // The blank line ends the part's headers and its 4 bytes are skipped. The 2 taken
                // off the length is the line break before the next delimiter, which is not part of
                // the dump; left in, the comparison with the original would fail by two bytes.
                const size_t start = part.find("\r\n\r\n") + 4;
                *file = part.substr(start, part.size() - start - 2);
            }
            at = next;
        }
        return names;
    }

    // The one settings key shared by the full runs, the application object in CrashWindows and the
    // tests that read back what was stored.
    static constexpr const char* kSettings = "SOFTWARE\\Tolvane\\CrashReporter";
    TestHive::Private hive;
    HeadlessWindows windows;
    Testing::WebServer server {true};
    ScratchFolder scratch {"crash-reporter"};
    // Initialised from scratch.path, so it has to stay declared after scratch.
    fs::path dumps = scratch.path / "CrashReports";
    std::string dump;
};

// A crash window on a host window of the program's size over a loaded configuration.
struct CrashWindows : CrashReporter {
    // Builds the window in the order its parts need each other: configuration, host window, opened
    // host, then the crash window that takes pointers to canvas, host and file. Those have to
    // outlive it. A test that calls this more than once drops the old host first.
    void Open(const std::string& config)
    {
        ASSERT_TRUE(file.LoadBytes(reinterpret_cast<const uint8_t*>(config.data()), config.size()));
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "CrashReporter Host Window",
                                                                               nullptr, nullptr);
        // The edges are inclusive and come as left, right, top, bottom: 0 to 445 and 0 to 534 make
        // 446 by 535, the size the layout test expects of "background".
        application->OpenMainHostWindow(*host, canvas, {0, 445, 0, 534}, false, "Tolvane Crash Reporter", false, {},
                                        true, true);
        window = new UI::CrashWindow(&canvas, host.get(), application, &file, WindowSettings());
    }
    // Only for a configuration with a reference number, as otherwise there is no check to wait
    // for. The timer does not tick here, so OnTimer is called by hand to let the window take up
    // the finished check and show its note.
    void WaitForTheCheck() const
    {
        ASSERT_NE(window->GetUpdateCheck(), nullptr);
        EXPECT_TRUE(window->GetUpdateCheck()->Wait(60000u));
        window->OnTimer();
    }
    // The host goes while the canvas, the configuration and the application it works with still
    // exist. Member order would give the same result, as host is declared after them; keep one of
    // the two if members are moved.
    ~CrashWindows() override { host.reset(); }

    std::shared_ptr<Application> application = std::make_shared<Application>(
        std::make_shared<Util::ConfigFile>(String(kSettings)), String("CrashReporter"));
    UI::Canvas canvas {"CrashReporter", 1000, 5, String("CrashReporter/app/resources"), "UI/Layout"};
    Crash::CrashConfigFile file;
    std::unique_ptr<UI::Native::HostWindow> host;
    UI::CrashWindow* window = nullptr;
};

TEST_F(CrashWindows, EveryManifestImageIsPackedAtItsSize)
{
    std::ifstream manifest(VESK_CRASHREPORTER_MANIFEST);
    std::vector<std::string> seen;
    // Each manifest line is path, width and height separated by tabs; empty lines and those
    // starting with # are passed over.
    for (std::string line; std::getline(manifest, line);) {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream cells(line);
        std::string path, width, height;
        std::getline(cells, path, '\t');
        std::getline(cells, width, '\t');
        std::getline(cells, height, '\t');
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(Util::ResourceManager::Instance().FindEmbedded(String(("UI/png/" + path).c_str()), data, size));
        const auto image = UI::DecodePng(data, size);
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->Width(), std::stoi(width)) << path;
        EXPECT_EQ(image->Height(), std::stoi(height)) << path;
        seen.push_back(path);
    }
    // Compares the order as well as the names, and also catches a manifest that could not be
    // opened, which would leave the loop without a single check.
    EXPECT_EQ(seen, (std::vector<std::string> {"crashreporter.png", "alert.png"}));
}

TEST_F(CrashWindows, TheLayoutPlacesEveryChildAndTheNoteStartsHidden)
{
    Open(Config());
    const struct {
        const char* name;
        std::vector<int> box;
        bool visible;
    } rows[] = {
        {"Alert bitmap", {22, 101, 72, 64}, true},
        {"Program Crashed Explanation", {126, 100, 297, 90}, true},
        {"Note", {22, 195, 50, 17}, false},
        {"Update Explanation1", {53, 195, 353, 17}, false},
        {"Update Explanation2", {22, 212, 200, 17}, false},
        {"Update Link", {222, 212, 203, 17}, false},
        {"Email Address Disclaimer", {22, 440, 403, 39}, true},
        {"Describe prompt text", {22, 230, 0, 0}, true},
        {"Email field label", {22, 391, 0, 0}, true},
        {"Submit Button", {332, 483, 93, 33}, true},
        {"Ignore Button", {235, 483, 93, 33}, true},
        {"Comments Box", {22, 247, 403, 126}, true},
        {"Email Edit", {22, 405, 403, 28}, true},
        {"background", {0, 0, 446, 535}, true},
    };
    for (const auto& row : rows) {
        UI::Window& child = Child(*window, row.name);
        std::vector<int> box = Box(child);
        // A width of 0 in the table marks a label whose size follows its text and font. Its width
        // is compared with the measured text, then the box is cut to left and top, so "Email field
        // label" is compared as {22, 391} only.
        if (row.box[2] == 0) {
            // A fixed label is placed by the layout and shown whole, as wide as its text.
            auto& label = static_cast<UI::Text&>(child);
            EXPECT_EQ(Str(label.ShownText()), Str(label.GetLabelText())) << row.name;
            EXPECT_EQ(box[2], label.MeasureString(label.GetLabelText())) << row.name;
            box.resize(2);
        }
        EXPECT_EQ(box, std::vector<int>(row.box.begin(), row.box.begin() + long(box.size()))) << row.name;
        EXPECT_EQ(child.IsVisible(), row.visible) << row.name;
    }
    // The hive is fresh, so no address is stored and the field shows its placeholder.
    EXPECT_EQ(Str(window->GetEmailField()->GetText()), "(optional)");
    // No reference number: no check, so no note can come.
    EXPECT_EQ(window->GetUpdateCheck(), nullptr);
    Painted(*window).Save("crash-window.png");
}

TEST_F(CrashWindows, TheExplanationNamesTheProductAndTheHost)
{
    const std::string tail = "  This could be caused by Vesk 2 or other software currently in use.  Please submit this "
                             "report to help Tolvane understand your environment and improve our products.  This is "
                             "extremely important to us.";
    const struct {
        const char* name;
        String product, host;
        std::string text;
    } table[] = {
        {"a plug-in in a host", String("Vesk 2"), String("Studio"),
         "The plugin Vesk 2 running in Studio has detected an error." + tail},
        {"no host", String("Vesk 2"), String(), "Vesk 2 has detected an error." + tail},
        {"an empty host", String("Vesk 2"), String(""), "Vesk 2 has detected an error." + tail},
    };
    for (const auto& c : table)
        EXPECT_EQ(Str(UI::CrashWindow::Explanation(c.product, c.host)), c.text) << c.name;
    // A null product counts as empty text, so the sentence starts with the space before "has". The
    // 26 characters are the 23 up to the full stop, two spaces and the T of "This".
    EXPECT_EQ(Str(UI::CrashWindow::Explanation(String(), String())).substr(0, 26), " has detected an error.  T");
    // The window shows the configuration's names.
    Open(Config(Record("HostProgramDisplayName", "Studio")));
    EXPECT_EQ(Str(static_cast<UI::MultiText&>(Child(*window, "Program Crashed Explanation")).GetText()), table[0].text);
    // Names as long as a configuration value may be are cut to 256 bytes, whole characters kept.
    const std::string wide = "\xc3\xa9" + std::string(64 * 1024, 'W');
    // Byte 256 is the first half of the two-byte character, so the cut steps back to 255 bytes.
    // The host starts with that character instead: 2 bytes and 254 W make exactly 256, and nothing
    // is split.
    const std::string product = std::string(255, 'a') + wide; // the cut falls inside the "\xc3\xa9"
    const std::string cut = Str(UI::CrashWindow::Explanation(String(product.c_str()), String(wide.c_str())));
    // The lengths are "The plugin " with 11, the product with 255, and " running in " with 12 plus
    // the first byte of the host.
    EXPECT_EQ(cut.substr(0, 11 + 255 + 13), "The plugin " + std::string(255, 'a') + " running in \xc3");
    EXPECT_NE(cut.find(" running in \xc3\xa9" + std::string(254, 'W') + " has detected"), std::string::npos);
    // The product appears a second time in the closing text and has to be cut there as well.
    EXPECT_NE(cut.find("caused by " + std::string(255, 'a') + " or other"), std::string::npos);
}

// Only the lines that show are laid out, whatever the text's length.
TEST_F(CrashWindows, AVeryLongProductNameLaysOutOnlyTheLinesThatShow)
{
    Open(Config(Record("BreakpadProductDisplay", std::string(60 * 1024, 'W'))));
    auto& explanation = static_cast<UI::MultiText&>(Child(*window, "Program Crashed Explanation"));
    ASSERT_FALSE(explanation.GetLines().empty());
    // The top of the last line is compared, not its bottom: a line that is partly cut off still
    // shows, while one starting below the box should not have been laid out.
    const int bottom = explanation.GetLines().back()->GetBounds().top;
    EXPECT_LT(bottom, explanation.Height());
    EXPECT_LE(explanation.GetLines().size(), 10u);
}

// Which of the versions list's entries for this product the note offers.
TEST_F(CrashWindows, TheNoteOffersTheEntryOfTheLicenceWithTheShortestList)
{
    // An entry is product, version, address, reference numbers and licence. Entries without the
    // configuration's 7 drop out; among those of its licence the one with fewest numbers wins, so
    // "7,8" beats "1,7,9", and equal lengths keep the earlier one. If no licence fits, the last
    // entry is expected.
    const struct {
        const char* name;
        std::string licence, list;
        const char* offered; // the version in the link, empty: no note
    } table[] = {
        {"both of the licence: the shorter list", "Pro",
         "Vesk2|2.10|https://e.x/a|1,7,9|Pro\nVesk2|2.20|https://e.x/b|7,8|Pro\n", "2.20"},
        {"only the first of the licence", "Pro",
         "Vesk2|2.10|https://e.x/a|1,7,9|Pro\nVesk2|2.20|https://e.x/b|7,8|Lite\n", "2.10"},
        {"none of the licence: the last", "Pro",
         "Vesk2|2.10|https://e.x/a|1,7,9|Lite\nVesk2|2.20|https://e.x/b|7,8|Lite\n", "2.20"},
        {"a tie keeps the first", "Pro", "Vesk2|2.10|https://e.x/a|7,9|Pro\nVesk2|2.20|https://e.x/b|7,8|Pro\n",
         "2.10"},
        {"another reference number", "Pro", "Vesk2|2.10|https://e.x/a|1,9|Pro\n", ""},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        // The check already exists when Open returns, so the list has to be served before that.
        server.Put("versions", c.list);
        // The fixture's one configuration object is used for each row; a new one keeps the
        // previous row's records out of this load.
        file = Crash::CrashConfigFile();
        Open(Config(Record("BreakpadServerParameterPrefix_REFCON_ID", "7") +
                    Record("BreakpadServerParameterPrefix_LICENSE_TYPE", c.licence)));
        WaitForTheCheck();
        auto& link = static_cast<UI::Hyperlink&>(Child(*window, "Update Link"));
        EXPECT_EQ(link.IsVisible(), *c.offered != '\0');
        EXPECT_EQ(Child(*window, "Note").IsVisible(), *c.offered != '\0');
        if (*c.offered != '\0') {
            EXPECT_EQ(Str(link.GetLinkText()), std::string("download version ") + c.offered + " here.");
            UI::Window& second = Child(*window, "Update Explanation2");
            // Edges are inclusive, so the next free row is bottom + 1: the first line covers 195
            // to 211 and the second starts at 212.
            EXPECT_EQ(second.GetBounds().top, Child(*window, "Update Explanation1").GetBounds().bottom + 1);
            // The link follows the end of the text before it, not the fixed place the layout gives
            // it, so that the two read as one sentence.
            EXPECT_EQ(link.GetBounds().left, second.GetBounds().right + 6);
            if (std::string(c.offered) == "2.20")
                Painted(*window).Save("crash-window-note.png");
        }
        // Once shown, later ticks leave it.
        window->OnTimer();
        // Closes this row's window before the next Open. Assigning a new host alone would drop the
        // old one only after the new one had been made.
        host.reset();
    }
}

// The results window's three outcomes, and the copy of the id. Its buttons are pressed through
// their signals: the frame has no window to click in here.
TEST_F(CrashWindows, TheResultsNameTheIdOrTheError)
{
    UI::Frame frame {&canvas};
    Open(Config()); // enters the button colours
    const struct {
        const char* name;
        String id, error;
        std::string message;
        bool copy;
        std::string copied;
    } table[] = {
        {"an id", String("bp-42"), String(""),
         "The crash report was posted successfully.\n\nThe server ID for this crash is bp-42.", true, "bp-42"},
        {"no id", String(), String(""),
         "The crash report was posted successfully.\n\nThe server ID for this crash is .", true, "<null>"},
        {"a failure", String(), String("A network failure occurred."),
         "There was an error posting the crash report.  A network failure occurred.\n\nThe crash dump file is in your "
         "crash reports folder.",
         false, ""},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        // A known text is put on the clipboard first, so the later comparison proves that Copy
        // wrote to it, even for the missing id, where the result is null and not "before".
        Util::Clipboard::SetData(nullptr, {}, {}, String("before"));
        auto* results = new UI::ResultsWindow(&frame, nullptr, String("Results"), c.id, c.error);
        results->SetBounds(0, 0, 446, 271);
        frame.SetRootWindow(results);
        EXPECT_EQ(Str(results->GetMessage()->GetText()), c.message);
        EXPECT_EQ(results->GetCopyButton()->IsVisible(), c.copy);
        EXPECT_EQ(Box(*results->GetCopyButton()), (std::vector<int> {38, 230, 137, 33}));
        EXPECT_EQ(Box(*results->GetQuitButton()), (std::vector<int> {277, 230, 93, 33}));
        if (c.copy) {
            results->GetCopyButton()->Clicked();
            EXPECT_EQ(Str(Util::Clipboard::GetText(nullptr, 1024)), c.copied);
        }
        int closes = 0;
        // Counts the signals, so that a Quit which asked twice to close would fail too.
        results->CloseRequested.connect([&] { ++closes; });
        results->GetQuitButton()->Clicked();
        EXPECT_EQ(closes, 1);
        Painted(*results).Save(
            (std::string("crash-results-") + (c.copy ? (c.id.IsNull() ? "no-id" : "id") : "failure") + ".png").c_str());
        // The frame lets go of the window before it is deleted; otherwise it would be left with a
        // pointer to freed memory. The delete is needed because the test made the window itself.
        frame.SetRootWindow(nullptr);
        delete results;
    }
}

// An address typed into the field and sent with one quick click (press and release queued
// together, as a scripted click comes) is the address sent: the click that ends the field's edit
// reaches Send only after the field has stored what was typed.
TEST_F(CrashWindows, ATypedAddressIsSentByAQuickClickOnSend)
{
    server.Put("submit", "CrashID=bp-44\n");
    Open(Config());
    host->Show(true); // the click lands on it
    UI::Window& send = Child(*window, "Submit Button");
    // Scripted clicks go through the window system in screen coordinates, so the frame's origin is
    // added to the button's place. Click() hands its event to the frame and needs no such shift.
    const UI::Point origin = window->GetFrame()->GetScreenOrigin();
    const UI::Point centre {origin.x + send.GetAbsolutePosition().x + send.Width() / 2,
                            origin.y + send.GetAbsolutePosition().y + send.Height() / 2};
    for (const char c : std::string("me@example.com")) {
        // A key event carries both a key code and the character it types. Letters use the code of
        // their capital, so 'm' is sent as key 'M' with the text "m"; '@' goes as the 2 key and
        // the full stop as its own code.
        uint32_t key = c >= 'a' && c <= 'z' ? uint32_t('A' + (c - 'a')) : uint32_t(c);
        if (c == '@')
            key = '2';
        else if (c == '.')
            key = W::VK_OEM_PERIOD;
        windows->Script({W::DeviceEvent::KeyDown(key, std::u16string(1, char16_t(c)))});
        windows->Script({W::DeviceEvent::KeyUp(key)});
    }
    // Queued behind the keys and before the field is even clicked, so the whole sequence is
    // waiting when the edit starts and is played in this order.
    windows->Script({W::DeviceEvent::MoveTo({centre.x, centre.y})});
    windows->Script({W::DeviceEvent::Press(1)});
    windows->Script({W::DeviceEvent::Release(1)});
    Click(*window->GetEmailField()); // the edit takes the keys; the click on Send ends it
    windows->PumpPending();
    EXPECT_TRUE(windows->ScriptDone());
    EXPECT_EQ(Str(window->GetEmailField()->GetText()), "me@example.com");
    ASSERT_NE(window->GetUploader(), nullptr) << "the click reached Send";
    // Checked before the uploader is polled: the address is stored by the click on Send, not by
    // the result of the upload.
    EXPECT_EQ(Str(application->GetSettings()->GetString(String("UserEmail"), String("none"))), "me@example.com");
    bool done = false;
    // SendAndWait cannot be used here, since it would click Send itself; the scripted click has
    // already started the upload.
    window->GetUploader()->Result.connect([&](int, const String&) { done = true; });
    ASSERT_TRUE(TestSupport::Eventually([&] {
        window->GetUploader()->Poll();
        return done;
    }));
    const std::vector<std::string> names = PostedNames(1);
    EXPECT_NE(std::find(names.begin(), names.end(), "Email"), names.end());
}

// The whole program: Alt+Send shows the results naming the server's id, Copy puts it on the
// clipboard, Quit ends with the configuration gone and the dump kept.
TEST_F(CrashReporter, AltSendPostsTheReportAndShowsItsId)
{
    // The id is not on the first line, so the answer has to be searched line by line for it.
    server.Put("submit", "x\nCrashID=bp-42\n");
    const fs::path config = WriteConfig(Config());
    std::string message, copied, frameName;
    W::Rect dialog {};
    bool quitClosed = false;
    // The callback fills the locals above while Run is still going, and they are checked once it
    // has returned.
    const int code = Run(config, [&](UI::CrashWindow& window) {
        PaintAlone(*window.GetComments());
        for (const char16_t c : std::u16string(u"It froze"))
            windows->Send(window.GetComments()->GetControl(), W::WM_CHAR, c, 0);
        window.GetEmailField()->SetText(String("me@example.com"));
        // Set before the send, because the results window opens while the result is being
        // delivered, inside SendAndWait.
        window.onResultsShown = [&](UI::ResultsWindow& results, UI::Native::Dialog::Shell& shell) {
            message = Str(results.GetMessage()->GetText());
            frameName = Str(results.GetFrame()->GetName());
            // The dialog is as large as its layout, so the buttons take clicks.
            dialog = W::WindowSystem::Current().GetClientRect(results.GetFrame()->GetNativeWindow());
            Click(*results.GetCopyButton());
            copied = Str(Util::Clipboard::GetText(nullptr, 1024));
            Click(*results.GetQuitButton());
            // Read right after the click: Quit has to stop the dialog at once, not at some later
            // event.
            quitClosed = !shell.IsRunning();
        };
        // Alt is what brings up the results window after a successful send; the same send without
        // it ends silently, as the next test shows.
        SendAndWait(window, UI::MouseModifier::Alt);
    });
    EXPECT_EQ(code, 0);
    EXPECT_NE(message.find("The server ID for this crash is bp-42."), std::string::npos) << message;
    EXPECT_EQ(copied, "bp-42");
    EXPECT_EQ(frameName, "Results Frame");
    EXPECT_EQ(dialog.Width(), 446);
    EXPECT_EQ(dialog.Height(), 271);
    EXPECT_TRUE(quitClosed);
    std::string sent;
    // Text fields come in this order and the dump last. "GitHead" is the configuration's key
    // without its BreakpadServerParameterPrefix_ part, and "REFCON_ID" is posted although this
    // configuration has none.
    EXPECT_EQ(PostedNames(1, &sent),
              (std::vector<std::string> {"CrashTime", "StartupTime", "Version", "ProductName", "GitHead", "REFCON_ID",
                                         "Comments", "Email", "upload_file_minidump"}));
    EXPECT_EQ(sent, dump);
    EXPECT_FALSE(fs::exists(config));
    EXPECT_TRUE(fs::exists(dumps / "dump-1.dmp"));
    Util::ConfigFile settings {String(kSettings)};
    EXPECT_EQ(Str(settings.GetString(String("UserEmail"), String("none"))), "me@example.com");
    // The machine id is made once and kept; the next run finds no file and touches nothing.
    const std::string id = Str(settings.GetString(String("CrashReportMachineID"), String("")));
    EXPECT_EQ(id.size(), 36u);
    // The first run deleted the configuration, so this one finds nothing, returns 1 and must not
    // call back.
    EXPECT_EQ(Run(config, [](UI::CrashWindow&) { FAIL() << "no window without a file"; }), 1);
    EXPECT_EQ(Str(settings.GetString(String("CrashReportMachineID"), String(""))), id);
}

// A plain Send with the address left as offered: no results window, no "Email", the stored
// address erased.
TEST_F(CrashReporter, APlainSendEndsWithoutAWindowAndForgetsTheAddress)
{
    server.Put("submit", "CrashID=bp-43\n");
    Util::ConfigFile(String(kSettings)).SetString(String("UserEmail"), String("old@example.com"));
    const fs::path config = WriteConfig(Config());
    bool shown = false;
    const int code = Run(config, [&](UI::CrashWindow& window) {
        EXPECT_EQ(Str(window.GetEmailField()->GetText()), "old@example.com");
        // Putting the placeholder back counts as giving no address, which is what makes the
        // reporter forget the stored one.
        window.GetEmailField()->SetText(String("(optional)"));
        // Not expected to run. If a results window did open, Cancel ends its loop, so the test
        // fails on the flag below instead of hanging.
        window.onResultsShown = [&](UI::ResultsWindow&, UI::Native::Dialog::Shell& shell) {
            shown = true;
            shell.Cancel();
        };
        SendAndWait(window);
        Click(Child(window, "Submit Button")); // one upload per run
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(shown);
    // An ASSERT, as the loop below reads post 1 and would pass without checking a single name if
    // there were none.
    ASSERT_EQ(server.Requests().size(), 1u);
    for (const std::string& name : PostedNames(1))
        EXPECT_TRUE(name != "Email" && name != "Comments") << name;
    // "none" is the default for a missing value, so this shows the entry was removed; one merely
    // emptied would read as "".
    EXPECT_EQ(Str(Util::ConfigFile(String(kSettings)).GetString(String("UserEmail"), String("none"))), "none");
    EXPECT_FALSE(fs::exists(config));
}

// A failed send is always told; the report is offered once, so its configuration goes too.
TEST_F(CrashReporter, AFailedSendShowsTheErrorAndTheConfigurationGoes)
{
    const fs::path config = WriteConfig(Config()); // nothing served: a 404
    std::string message;
    // Both start at the value that fails the checks below, so a results window that never opened
    // cannot pass unnoticed.
    bool copyVisible = true, quitClosed = false;
    const int code = Run(config, [&](UI::CrashWindow& window) {
        window.onResultsShown = [&](UI::ResultsWindow& results, UI::Native::Dialog::Shell& shell) {
            message = Str(results.GetMessage()->GetText());
            copyVisible = results.GetCopyButton()->IsVisible();
            Click(*results.GetQuitButton());
            quitClosed = !shell.IsRunning();
        };
        SendAndWait(window);
    });
    EXPECT_EQ(code, 0);
    EXPECT_NE(message.find("A network failure occurred."), std::string::npos) << message;
    EXPECT_FALSE(copyVisible);
    EXPECT_TRUE(quitClosed);
    EXPECT_FALSE(fs::exists(config));
    EXPECT_TRUE(fs::exists(dumps / "dump-1.dmp")) << "the dump is not the reporter's to delete";
}

// Only a configuration of the crash reports folder is ever deleted.
TEST_F(CrashReporter, OnlyItsOwnConfigurationIsDeleted)
{
    const fs::path elsewhere = scratch.path / "Documents";
    fs::create_directories(elsewhere);
    const std::string valid = Config();
    const fs::path outside = elsewhere / "Config-a1B2c3";
    // Same name and same valid content as a configuration the reporter would accept, so only the
    // folder can be the reason it is refused.
    std::ofstream(outside, std::ios::binary) << valid;
    const fs::path document = elsewhere / "letter.txt";
    std::ofstream(document) << "Dear";
    // The link's name fits the pattern and it lies in the right folder, so it is refused for being
    // a link. Following it would put the user's document at risk.
    fs::create_symlink(document, dumps / "Config-link00");
    // Each row breaks a single condition. The last one meets them all, but its record claims 99
    // bytes where only 9 follow, so it cannot be loaded: no window opens, yet the file goes,
    // because it is the reporter's own.
    const struct {
        const char* name;
        fs::path path;
        bool kept;
    } table[] = {
        {"a document", WriteConfig(valid, "notes.txt"), true},
        {"a longer name", WriteConfig(valid, "Config-a1B2c3d"), true},
        {"outside the folder", outside, true},
        {"a link in the folder", dumps / "Config-link00", true},
        {"a folder", dumps / "Config-dir000", true},
        {"ours but unreadable", WriteConfig("BreakpadURL\n99\nhttps://e\n"), false},
    };
    fs::create_directories(dumps / "Config-dir000");
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.path, [](UI::CrashWindow&) { FAIL() << "no window"; }), 1);
        // Asks about the link itself and not the document it points to; whether that is intact is
        // checked after the loop.
        EXPECT_EQ(fs::exists(fs::symlink_status(c.path)), c.kept);
    }
    EXPECT_EQ(ReadAll(document), "Dear");
    EXPECT_EQ(Crash::RunCrashReporter({}, Options(nullptr)), 1);
    // Slashes doubled and a "." are normalised before the check.
    const fs::path config = WriteConfig(valid);
    EXPECT_EQ(Run(dumps.string() + "//./Config-a1B2c3", [](UI::CrashWindow& window) { window.OnIgnore(); }), 0);
    EXPECT_FALSE(fs::exists(config));
    // Covers the whole test: neither the refused paths nor the run ended with Ignore sent
    // anything.
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace
