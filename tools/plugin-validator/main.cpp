// vesk-validate <library>: loads a plug-in library as a host does and runs every check at its
// strictest setting, ending with "N passed, N failed". Exit status 1 when any check failed.
#include "Checks.h"

#include "SampleFile.h"
#include "Session.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>

namespace {

// The sounding scene's sample: one second of 220 Hz with two overtones, in a folder of this
// run's own under the temporary folder.
bool WriteSceneSample(const std::filesystem::path& folder, Validator::Context& context, std::string& error)
{
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) {
        error = "cannot make " + folder.string() + ": " + failed.message();
        return false;
    }
    constexpr int kRate = 44100;
    std::vector<float> frames(kRate);
    for (size_t i = 0; i < frames.size(); ++i) {
        const double phase = 2.0 * std::numbers::pi * 220.0 * double(i) / kRate;
        frames[i] = float(0.4 * std::sin(phase) + 0.2 * std::sin(2.0 * phase) + 0.1 * std::sin(3.0 * phase));
    }
    context.scene.samplePath = (folder / "scene.wav").string();
    context.scene.sampleRate = kRate;
    return PluginHost::WriteWav(context.scene.samplePath, frames, 1, kRate, error);
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = Validator::ServeRepeatRender(argc, argv); status >= 0)
        return status;
    if (argc != 2) {
        std::fprintf(stderr, "usage: vesk-validate <library>\n");
        return 2;
    }
    // The editor checks open editors: in memory, never on a display.
    ::setenv("VESK_HEADLESS", "1", 1);
    PluginHost::Session session;
    std::string error;
    if (!session.Load(argv[1], error)) {
        std::fprintf(stderr, "vesk-validate: %s\n", error.c_str());
        return 2;
    }
    Validator::Context context;
    context.library = argv[1];
    context.entry = session.GetEntry();
    const char* temporary = std::getenv("TMPDIR");
    const std::filesystem::path folder = std::filesystem::path(temporary != nullptr && *temporary != '\0' ? temporary
                                                                                                          : "/tmp") /
                                         ("vesk-validate-" + std::to_string(::getpid()));
    if (!WriteSceneSample(folder, context, error)) {
        std::fprintf(stderr, "vesk-validate: the scene's sample: %s\n", error.c_str());
        return 2;
    }
    const int failures = Validator::RunChecks(context, stdout);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return failures == 0 ? 0 : 1;
}
