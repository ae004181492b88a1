// vesk-program-gallery: the built standalone program photographed in each state of its editor that
// clicks reach, one PNG a state. Each state has a start of its own over a fresh scratch home (the
// editor remembers its drawers), on the display it is given, and ends as a user's quit ends it.
#include "program-rig/ClickedStates.h"
#include "program-rig/PngPicture.h"
#include "program-rig/ProgramHome.h"
#include "program-rig/ProgramWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kUsage = 2;
constexpr auto kQuitBound = std::chrono::seconds(60);

int Usage()
{
    std::cerr << "usage: vesk-program-gallery [--program FILE] [--state NAME]... --out DIR\n"
                 "       on the display $DISPLAY names, with the JACK server $JACK_DEFAULT_SERVER names\n"
                 "       (the default server when unset); the states:";
    for (const PluginHost::EditorState& state : ProgramRig::ClickedStates())
        std::cerr << " " << state.name;
    std::cerr << "\n";
    return kUsage;
}

// One start of the program, ended by SIGTERM when it is done with, killed when that fails.
class Run {
public:
    explicit Run(pid_t child) : child_(child) {}
    ~Run()
    {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // The program quit as the desktop asks it to at log-out, and exited with 0.
    bool Quit()
    {
        if (::kill(child_, SIGTERM) != 0)
            return false;
        const auto code = ProgramRig::EndedWithin(child_, kQuitBound);
        if (code)
            child_ = 0;
        return code == 0;
    }

private:
    pid_t child_;
};

std::string Text(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The state's picture written into the folder; false with the failure.
bool Photograph(Display* user, const std::string& program, const std::string& display, const std::string& jack,
                const PluginHost::EditorState& state, const fs::path& home, const fs::path& folder,
                std::string& failure)
{
    // The factory library shows in the patch browser, as in a fresh installation.
    const ProgramRig::ProgramHome scratch(home, ProgramRig::ProgramHome::Library::kFactory);
    // The first start's tutorial covers the editor, whatever is clicked.
    scratch.SetSetting("SimpleTutorialShowAtStart", false);
    // The windows an earlier start mapped are no answer for this one.
    XSync(user, True);
    Run run(scratch.Start(program, display, jack, home / "errors.txt"));
    const ::Window window = ProgramRig::PaintedMainWindow(user);
    if (window == 0)
        failure = "the main window was never shown and painted";
    else if (!ProgramRig::ShowsItsBand(user, window))
        failure = "the main window never showed its menu bar";
    std::vector<uint32_t> picture;
    if (failure.empty())
        picture = ProgramRig::Walk(user, window, state, failure);
    if (failure.empty() && !ProgramRig::WritePngPicture((folder / (std::string(state.name) + ".png")).string(), picture,
                                                        ProgramRig::kWindowWidth, ProgramRig::kWindowHeight))
        failure = "the picture could not be written";
    if (failure.empty() && !run.Quit())
        failure = "the program did not quit with 0";
    if (!failure.empty())
        failure.append("\n").append(Text(home / "errors.txt"));
    return failure.empty();
}

} // namespace

int main(int argc, char** argv)
{
    std::string program = VESK_DEFAULT_PROGRAM;
    std::string out;
    std::vector<PluginHost::EditorState> states;
    const std::vector<PluginHost::EditorState> clicked = ProgramRig::ClickedStates();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (arg == "--program") {
            program = value;
        } else if (arg == "--out") {
            out = value;
        } else if (arg == "--state") {
            const auto found = std::find_if(clicked.begin(), clicked.end(),
                                            [&](const auto& state) { return state.name == value; });
            if (found == clicked.end())
                return Usage();
            states.push_back(*found);
        } else {
            return Usage();
        }
    }
    if (out.empty())
        return Usage();
    if (states.empty())
        states = clicked;

    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::cerr << "vesk-program-gallery: no display (DISPLAY is not set)\n";
        return 1;
    }
    const char* jack = std::getenv("JACK_DEFAULT_SERVER");
    Display* user = XOpenDisplay(display);
    if (user == nullptr) {
        std::cerr << "vesk-program-gallery: the display " << display << " does not open\n";
        return 1;
    }
    // The program's windows may go while they are read: answers, not faults.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(user, &event, &error, &major, &minor)) {
        std::cerr << "vesk-program-gallery: the display has no XTest, so nothing can be clicked\n";
        XCloseDisplay(user);
        return 1;
    }
    XSelectInput(user, DefaultRootWindow(user), SubstructureNotifyMask);

    std::error_code failed;
    fs::create_directories(out, failed);
    const fs::path folder = fs::absolute(out).lexically_normal();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "vesk-program-gallery-XXXXXX");
    if (failed || !fs::is_directory(folder) || ::mkdtemp(pattern.data()) == nullptr) {
        std::cerr << "vesk-program-gallery: cannot make the folder " << (failed ? out : pattern) << "\n";
        XCloseDisplay(user);
        return 1;
    }
    const fs::path scratch = pattern;
    int status = 0;
    for (const PluginHost::EditorState& state : states) {
        std::string failure;
        if (!Photograph(user, program, display, jack != nullptr ? jack : "", state, scratch / state.name, folder,
                        failure)) {
            std::cerr << "vesk-program-gallery: " << state.name << ": " << failure;
            status = 1;
            break;
        }
    }
    fs::remove_all(scratch, failed);
    XCloseDisplay(user);
    if (status == 0)
        std::cout << folder.string() << "\n";
    return status;
}
