// Test labels: jack editor
// The standalone program run in this process on headless windows: a dummy JACK server plays what
// a held note makes, or ALSA's default device when no server answers; File > Exit ends the run
// with 0; what the run keeps in the settings store (the device, parameters) and tells analytics.
#include "HeldNote.h"
#include "StartupRun.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/analytics/AnalyticsLibrary.h"
#include "platform/midi/ScriptedMidi.h"
#include "platform/os/NamedLock.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "standalone/app/AudioHardwarePanel.h"
#include "standalone/app/MainAppWindow.h"
#include "standalone/app/VeskEditorView.h"
#include "standalone/devices/JackServer.h"
#include "support/Eventually.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/platform/DialogShell.h"
#include "ui/platform/NativeMenu.h"
#include "vesk/plugin/controllers/EditorLookups.h"
#include "vesk/views/VeskView.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The sound library's configuration of this program, in place before the library first reads
// one, never the user's: the default device is a file PCM over a sink that takes everything, so
// whatever plays on ALSA lands in the tape.
fs::path TestTemp(const std::string& leaf)
{
    const char* root = std::getenv("VESK_TEST_TMP");
    return fs::path(root != nullptr ? root : "/tmp") /
           ("standalone-startup-" + std::to_string(::getpid()) + "-" + leaf);
}
const fs::path kTape = TestTemp("tape.raw");
const bool kAlsaConfigured = [] {
    const fs::path path = TestTemp("asoundrc");
    std::ofstream(path) << "pcm.!default { type file slave.pcm \"sink\" file \"" << kTape.string()
                        << "\" format \"raw\" }\npcm.sink { type null }\n";
    ::setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    return true;
}();

// A JACK client of the test's: two inputs fed by every output port that is not the server's,
// summing the squares of what arrives once a note has had time to sound.
class OutputListener {
public:
    explicit OutputListener(const std::string& server)
    {
        jack_status_t status {};
        client_ = jack_client_open("vesk-listener", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                   &status, server.c_str());
        if (client_ == nullptr)
            return;
        for (int c = 0; c < 2; ++c)
            ports_[c] = jack_port_register(client_, c == 0 ? "in_1" : "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput,
                                           0);
        jack_set_process_callback(client_, &OutputListener::Process, this);
        jack_activate(client_);
    }
    ~OutputListener()
    {
        if (client_ != nullptr)
            jack_client_close(client_);
    }
    // Connects the program's outputs once they exist; true when two were found.
    bool Connect()
    {
        const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        int connected = 0;
        for (int i = 0; names != nullptr && names[i] != nullptr && connected < 2; ++i) {
            const std::string name = names[i];
            if (name.rfind("system:", 0) == 0 || name.rfind("vesk-listener:", 0) == 0)
                continue;
            if (jack_connect(client_, names[i], jack_port_name(ports_[connected])) == 0 || errno == EEXIST)
                ++connected;
        }
        jack_free(names);
        return connected == 2;
    }
    bool Ok() const { return client_ != nullptr; }
    void StartMeasuring() { measuring_ = true; }
    double RmsDb() const
    {
        const double frames = static_cast<double>(frames_.load());
        return frames == 0 ? -300.0 : 10.0 * std::log10(squares_.load() / (2.0 * frames) + 1e-30);
    }
    uint64_t Frames() const { return frames_.load(); }
    bool AllFinite() const { return finite_.load(); }
    float Peak() const { return peak_.load(); }

private:
    static int Process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<OutputListener*>(arg);
        if (!self->measuring_.load())
            return 0;
        double squares = 0.0;
        float peak = self->peak_.load();
        for (auto* port : self->ports_) {
            const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, frames));
            for (jack_nframes_t f = 0; f < frames; ++f) {
                if (!std::isfinite(samples[f]))
                    self->finite_ = false;
                squares += double(samples[f]) * samples[f];
                peak = std::max(peak, std::fabs(samples[f]));
            }
        }
        self->squares_ = self->squares_.load() + squares;
        self->frames_ += frames;
        self->peak_ = peak;
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* ports_[2] {};
    std::atomic<bool> measuring_ {false};
    std::atomic<double> squares_ {0.0};
    std::atomic<uint64_t> frames_ {0};
    std::atomic<bool> finite_ {true};
    std::atomic<float> peak_ {0.0f};
};

struct CountingAnalytics : Platform::Analytics::Library {
    void SetFilePath(const char16_t*) override { calls.push_back("folder"); }
    void CreateConfig(const char16_t*, const char16_t*, const char16_t*, const char16_t*, int) override
    {
        calls.push_back("config");
    }
    void Start(int mode) override { calls.push_back("start " + std::to_string(mode)); }
    void Stop(int mode) override { calls.push_back("stop " + std::to_string(mode)); }
    void Sync(int mode) override { calls.push_back("sync " + std::to_string(mode)); }
    void EventTrack(const char16_t*, const char16_t*, int) override { calls.push_back("event"); }
    void EventTrackNum(const char16_t*, const char16_t*, double, int) override { calls.push_back("event"); }
    void EventTrackTxt(const char16_t*, const char16_t*, const char16_t*, int) override { calls.push_back("event"); }
    std::vector<std::string> calls;
};

TEST_F(StartupRun, OnTheJackServerAHeldNoteSoundsAndFileExitEndsWithZero)
{
    TestSupport::JackServer server;
    ASSERT_TRUE(server.Ready()) << "jackd did not come up";
    OutputListener listener(server.Name());
    ASSERT_TRUE(listener.Ok());
    FileTestSupport::ScratchFolder samples;
    bool loaded = false;
    options.midi = HeldNote::Midi;
    options.editor = HeldNote::LoadingEditor(HeldNote::WriteTone(samples), loaded);

    bool connected = false;
    std::chrono::steady_clock::time_point heardFrom;
    const auto started = std::chrono::steady_clock::now();
    options.started = [&](UI::MainAppWindow& window) {
        window.Tick.connect([&] {
            const auto now = std::chrono::steady_clock::now();
            if (!connected && listener.Connect()) {
                connected = true;
                heardFrom = now;
                listener.StartMeasuring();
            }
            // A second of output, or generous bounds for a machine that never gets there.
            if ((connected && listener.Frames() >= 48000) ||
                (connected && now - heardFrom > std::chrono::seconds(60)) ||
                (!connected && now - started > std::chrono::seconds(120)))
                ChooseExit(window);
        });
    };
    EXPECT_EQ(Standalone::RunApplication(options), 0);
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_TRUE(loaded) << "the pool did not take the tone";
    ASSERT_TRUE(connected) << "the program's outputs never appeared";
    EXPECT_GE(listener.Frames(), 48000u);
    EXPECT_TRUE(listener.AllFinite());
    EXPECT_LE(listener.Peak(), 1.0f);
    EXPECT_GT(listener.RmsDb(), -60.0);
    EXPECT_TRUE(Settings().GetBool("Option/AudioDevice.Saved", false));
    EXPECT_STREQ(Settings().GetString("Option/AudioDevice.Name", "").CStr(), server.Name().c_str());
}

// With no JACK server answering, a first start plays on ALSA's default device.
TEST_F(StartupRun, WithNoJackServerAHeldNoteSoundsOnAlsasDefaultDevice)
{
    ASSERT_TRUE(kAlsaConfigured);
    ::setenv("JACK_DEFAULT_SERVER", ("vesk-none-" + std::to_string(::getpid())).c_str(), 1);
    fs::remove(kTape);
    FileTestSupport::ScratchFolder samples;
    bool loaded = false;
    options.midi = HeldNote::Midi;
    options.editor = HeldNote::LoadingEditor(HeldNote::WriteTone(samples), loaded);
    // Stereo frames of 32-bit samples; the sink takes them as fast as they come.
    constexpr uintmax_t kFrameBytes = 2 * 4, kSecond = 44100;
    const auto started = std::chrono::steady_clock::now();
    options.started = [&](UI::MainAppWindow& window) {
        window.Tick.connect([&] {
            std::error_code error;
            const uintmax_t size = fs::file_size(kTape, error);
            if ((!error && size >= kSecond * kFrameBytes) ||
                std::chrono::steady_clock::now() - started > std::chrono::seconds(120))
                ChooseExit(window);
        });
    };
    EXPECT_EQ(Standalone::RunApplication(options), 0);
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_TRUE(loaded) << "the pool did not take the tone";
    EXPECT_STREQ(Settings().GetString("Option/AudioDevice.Name", "").CStr(), "Default Output Device");

    std::ifstream tape(kTape, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(tape)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), kSecond * kFrameBytes) << "ALSA's default device got too little";
    double squares = 0.0;
    for (size_t at = 0; at < kSecond * kFrameBytes; at += 4) {
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        squares += (value / 2147483648.0) * (value / 2147483648.0);
    }
    // The first second of the note.
    EXPECT_GT(10.0 * std::log10(squares / (2.0 * kSecond) + 1e-30), -60.0);
    fs::remove(kTape);
}

// Without a temporary folder for the clips no sample could load: the run tells so and ends with 1
// before any window.
TEST_F(StartupRun, AnUnusableTemporaryFolderShowsTheFatalErrorAndEndsWithOne)
{
    const fs::path file = scratch.path / "a-file";
    std::ofstream(file) << "x";
    const fs::path planted = scratch.path / "planted";
    fs::create_directories(planted);
    fs::create_symlink(scratch.path / "data", planted / ("Velmar-" + std::to_string(::geteuid())));
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before != nullptr ? before : "";
    std::vector<std::string> texts;
    options.boxes = [&](const UI::Native::MessageBoxRequest& request) {
        boxes.push_back(String::FromWide(request.caption.c_str()).CStr());
        texts.push_back(String::FromWide(request.text.c_str()).CStr());
        return true;
    };
    options.started = [](UI::MainAppWindow&) { FAIL() << "no window without a temporary folder"; };
    for (const fs::path& temp : {file, scratch.path / "missing" / "deeper", planted}) {
        SCOPED_TRACE(temp.string());
        boxes.clear();
        texts.clear();
        ::setenv("TMPDIR", temp.c_str(), 1);
        EXPECT_EQ(Standalone::RunApplication(options), 1);
        EXPECT_EQ(boxes, std::vector<std::string> {"Fatal Error"});
        EXPECT_EQ(texts, std::vector<std::string> {"The audio engine could not be instantiated (check temp file)."});
    }
    if (before != nullptr)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_TRUE(fs::is_empty(scratch.path / "data"));
}

TEST_F(StartupRun, AnalyticsIsCalledOnlyWhenTheUserAllowedIt)
{
    struct Case {
        const char* stored; // null: no value
        std::vector<std::string> calls;
    };
    for (const Case& c : std::vector<Case> {{nullptr, {}}, {"0", {}}, {"1", {"start 0", "stop 5"}}}) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "absent");
        if (c.stored != nullptr)
            Settings().SetBool("EnableAnalytics", c.stored[0] == '1');
        else
            Settings().DeleteValue("EnableAnalytics");
        CountingAnalytics library;
        options.analytics = &library;
        // Analytics has nothing to do with the editor: the empty frame keeps the three runs short.
        options.editor = [](UI::Frame* frame, DSP::DSPSet*, Util::ConfigFile*) {
            return new UI::EditorView(frame, nullptr);
        };
        EXPECT_EQ(RunAndExit(), 0);
        std::vector<std::string> startsAndStops;
        for (const std::string& call : library.calls)
            if (call.rfind("start", 0) == 0 || call.rfind("stop", 0) == 0)
                startsAndStops.push_back(call);
        if (c.calls.empty())
            EXPECT_TRUE(library.calls.empty());
        else
            EXPECT_EQ(startsAndStops.back(), "stop 5");
        EXPECT_EQ(std::count(library.calls.begin(), library.calls.end(), "stop 5"), c.calls.empty() ? 0 : 1);
    }
}

TEST_F(StartupRun, SettingsBackedParametersSurviveARestart)
{
    ASSERT_EQ(RunAndExit(), 0);
    std::vector<String> names;
    Settings().ListValues(names, "");
    String chosen;
    // The master panel turns the spectrum display's fill on at every start, as in the plug-in.
    for (const String& name : names)
        if (const std::string text = name.CStr(); text.rfind("Params.", 0) == 0 &&
                                                  text.find(".Bool.") != std::string::npos &&
                                                  text != "Params.Spectrum Meter Element.Bool.Spectrum Fill")
            chosen = name;
    ASSERT_FALSE(chosen.IsEmpty()) << "the closing pass wrote no boolean parameter";
    // What the store holds is loaded at start and written back at exit: a value the run did not
    // load would come back as the parameter's default.
    const bool flipped = !Settings().GetBool(chosen, false);
    Settings().SetBool(chosen, flipped);
    ASSERT_EQ(RunAndExit(), 0);
    EXPECT_EQ(Settings().GetBool(chosen, !flipped), flipped) << chosen.CStr();
}

TEST_F(StartupRun, TheMainFrameHoldsTheSynthesizersEditor)
{
    bool checked = false;
    int shown = 0;
    options.started = [&](UI::MainAppWindow& window) {
        checked = true;
        auto* editor = dynamic_cast<UI::VeskEditorView*>(window.GetEditorView());
        ASSERT_NE(editor, nullptr);
        UI::VeskView* root = editor->GetRootView();
        ASSERT_NE(root, nullptr);
        EXPECT_NE(root->GetPanels().global, nullptr);
        EXPECT_NE(root->GetPanels().pools[0], nullptr);
        EXPECT_EQ(root->Width(), editor->Width());
        EXPECT_EQ(root->Height(), editor->Height());
        EXPECT_GT(root->Width(), 0);
        // The automation bridge names a widget by its frame: the page's frame has its own name.
        EXPECT_EQ(window.GetAudioHardwarePanel()->GetFrame()->GetName(), String("GlobalOptionWindow Frame"));
        // The options page's "Audio Hardware Setup..." reaches the program's dialog.
        window.GetAudioSetupShell()->onShown = [&shown](UI::Native::Dialog::Shell& dialog) {
            ++shown;
            dialog.Accept();
        };
        root->RequestAudioHardwareSetup();
        ChooseExit(window);
    };
    ASSERT_EQ(Standalone::RunApplication(options), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(shown, 1);
}

TEST_F(StartupRun, TheEditorsLookupsFindWhatTheMainWindowPublished)
{
    DSP::DSPSet* given = nullptr;
    // The editor is handed the set the window published; the empty frame keeps the run short.
    options.editor = [&given](UI::Frame* frame, DSP::DSPSet* set, Util::ConfigFile*) {
        given = set;
        return new UI::EditorView(frame, nullptr);
    };
    bool checked = false;
    options.started = [&](UI::MainAppWindow& window) {
        checked = true;
        ASSERT_NE(given, nullptr);
        EditorLookups::ExpectAllFound(*window.GetCanvas(), *given);
        ChooseExit(window);
    };
    ASSERT_EQ(Standalone::RunApplication(options), 0);
    EXPECT_TRUE(checked);
}

// An editor that records what the main window asks of it.
struct RecordingEditor : UI::EditorView {
    RecordingEditor(UI::Frame* frame, std::vector<std::string>& log) : UI::EditorView(frame, nullptr), log_(log) {}
    void OnIdle() override { log_.push_back("idle"); }
    void OpenHelpResource(int action) override { log_.push_back("help " + std::to_string(action)); }
    std::vector<std::string>& log_;
};

TEST_F(StartupRun, TheMenusTheirCommandsAndTheTick)
{
    std::vector<std::string> log;
    options.editor = [&log](UI::Frame* frame, DSP::DSPSet*, Util::ConfigFile*) {
        return new RecordingEditor(frame, log);
    };
    std::vector<std::vector<std::string>> menus;
    int shown = 0;
    int ticks = 0;
    options.started = [&](UI::MainAppWindow& window) {
        for (const auto& popup : window.GetHostWindow()->GetMenuBar()->GetPopups()) {
            menus.emplace_back();
            for (const auto& item : popup->GetItems())
                menus.back().push_back(item.separator ? "-" : item.label.CStr());
        }
        UI::Native::Dialog::Shell& shell = *window.GetAudioSetupShell();
        shell.onShown = [&shown](UI::Native::Dialog::Shell& dialog) {
            ++shown;
            dialog.Accept();
        };
        // Edit > "Audio Hardware Setup..." and the editor's button open the same dialog.
        (*window.GetHostWindow()->GetMenuBar()->GetPopups().at(1)->GetItems().at(0).activated)();
        window.GetEditorView()->AudioSetupRequested();
        // The Help items in order, then ids next to the table's, which reach nothing.
        for (const auto& item : window.GetHostWindow()->GetMenuBar()->GetPopups().at(2)->GetItems())
            if (!item.separator)
                (*item.activated)();
        for (uint32_t id : {0u, 999u, 1001u, 1007u})
            window.HandleMenuCommand(id);
        log.push_back("commands done");
        window.Tick.connect([&log, &window, &ticks] {
            log.push_back("tick");
            if (++ticks == 2)
                ChooseExit(window);
        });
    };
    ASSERT_EQ(Standalone::RunApplication(options), 0);
    const std::vector<std::vector<std::string>> expected {
        {"Import Patch", "Export Patch", "-", "E&xit"},
        {"Audio &Hardware Setup..."},
        {"Launch Help", "Show Tutorial", "View Tutorial Videos", "More Sounds", "-", "About Tolvane Vesk"}};
    EXPECT_EQ(menus, expected);
    EXPECT_EQ(shown, 2);
    const std::vector<std::string> calls {"help 0",        "help 1", "help 2", "help 3", "help 4",
                                          "commands done", "idle",   "tick",   "idle",   "tick"};
    EXPECT_EQ(log, calls);
}

// Help > "Launch Help" as the user picks it, with a recording xdg-open first in PATH: without the
// manual a box says where it was looked for and nothing is opened; with it, the desktop's opener
// gets the manual's path.
TEST_F(StartupRun, LaunchHelpHandsTheManualToTheDesktopsOpener)
{
    const fs::path bin = scratch.path / "bin";
    const fs::path record = scratch.path / "opened";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$@\" > '" << record.string() << ".tmp'\nmv '"
                                    << record.string() << ".tmp' '" << record.string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const fs::path install = scratch.path / "Vesk Install";
    fs::create_directories(install);
    const fs::path manual = install / "Vesk 2 Help Documentation.pdf";
    Settings().SetString(String("InstallPath"), String(install.c_str()));
    struct PathGuard {
        std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        ~PathGuard() { ::setenv("PATH", saved.c_str(), 1); }
    } guard;
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);

    std::vector<std::string> texts;
    options.boxes = [&texts](const UI::Native::MessageBoxRequest& request) {
        texts.push_back(std::string(String::FromWide(request.caption.c_str()).CStr()) + ": " +
                        String::FromWide(request.text.c_str()).CStr());
        return true;
    };
    bool openedWithoutManual = true;
    options.started = [&](UI::MainAppWindow& window) {
        const auto& item = window.GetHostWindow()->GetMenuBar()->GetPopups().at(2)->GetItems().at(0);
        EXPECT_STREQ(item.label.CStr(), "Launch Help");
        (*item.activated)();
        // Nothing was started, so nothing can arrive late.
        openedWithoutManual = fs::exists(record);
        std::ofstream(manual) << "%PDF-1.4\n";
        (*item.activated)();
        ChooseExit(window);
    };
    ASSERT_EQ(Standalone::RunApplication(options), 0);
    Settings().DeleteValue(String("InstallPath"));
    EXPECT_FALSE(openedWithoutManual);
    const std::vector<std::string> expected {"Error: The help file could not be found."};
    EXPECT_EQ(texts, expected) << "one box, for the missing manual only";
    ASSERT_TRUE(TestSupport::Eventually([&] { return fs::exists(record); })) << "xdg-open never ran";
    std::string handed;
    std::getline(std::ifstream(record), handed);
    EXPECT_EQ(handed, manual.string());
}

TEST(SignalProcessingSelfTest, PassesOnThisMachine)
{
    EXPECT_EQ(Standalone::CheckSignalProcessing(), 0);
}

TEST(NamedLock, OneExclusiveHolderManySharedOnesAndNothingPlanted)
{
    ScratchFolder scratch {"named-lock"};
    ::setenv("XDG_RUNTIME_DIR", scratch.path.c_str(), 1);
    using R = Platform::Os::NamedLockResult;
    // Every acquisition opens the file anew, so a second one in this process meets the first.
    EXPECT_EQ(Platform::Os::AcquireNamedLock("App", true), R::Held);
    EXPECT_EQ(Platform::Os::AcquireNamedLock("App", true), R::HeldElsewhere);
    EXPECT_EQ(Platform::Os::AcquireNamedLock("App", false), R::HeldElsewhere);
    EXPECT_EQ(Platform::Os::AcquireNamedLock("Shared", false), R::Held);
    EXPECT_EQ(Platform::Os::AcquireNamedLock("Shared", false), R::Held);
    struct stat facts {};
    ASSERT_EQ(::stat((scratch.path / "App").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0600u);

    // A link planted under the name is never followed, nor a folder taken for the file.
    fs::create_symlink(scratch.path / "elsewhere", scratch.path / "Planted");
    fs::create_directory(scratch.path / "Folder");
    for (const char* name : {"Planted", "Folder", "a/b", ""})
        EXPECT_EQ(Platform::Os::AcquireNamedLock(name, true), R::Failed) << name;
    EXPECT_FALSE(fs::exists(scratch.path / "elsewhere"));
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Platform::Os::AcquireNamedLock("App2", true), R::Failed);
}

} // namespace
