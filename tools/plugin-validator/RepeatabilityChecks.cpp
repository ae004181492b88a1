// Renders repeat: the same scene rendered by three fresh processes over one empty FFT wisdom
// cache comes out bit for bit alike.
// Each process is this program again in its render mode (ServeRepeatRender), so that nothing
// the checks before did in this process (plans, caches, wisdom) carries over.
#include "Checks.h"

#include "Scene.h"
#include "Score.h"
#include "Session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

extern char** environ;

namespace Validator {

namespace {

constexpr const char* kRenderMode = "--repeat-render";
constexpr double kRate = 44100.0;
// Two notes over the selected part of the sample, on the 32-frame grid.
constexpr const char* kScore = "0f on 48 100\n11008f on 55 90\n33024f off 48\n44032f off 55\nend 55040f\n";
const PluginHost::Selection kSelection {0.0, 1.2, 80.0, 4000.0};

// A 1.5 s stereo 16-bit sample of decaying partials, the same every time.
bool WriteSample(const std::string& path)
{
    const uint32_t frames = 66150, bytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    auto word = [&](uint32_t v, int size) { out.write(reinterpret_cast<const char*>(&v), size); };
    out.write("RIFF", 4), word(36 + bytes, 4), out.write("WAVEfmt ", 8), word(16, 4), word(1, 2), word(2, 2);
    word(uint32_t(kRate), 4), word(uint32_t(kRate) * 4, 4), word(4, 2), word(16, 2), out.write("data", 4);
    word(bytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = i / kRate;
        double v = 0.0;
        for (int k = 1; k <= 6; ++k)
            v += 0.4 / k * std::exp(-t * k) * std::sin(2.0 * std::numbers::pi * 220.0 * k * t);
        const auto left = int16_t(std::lround(v * 32000.0)), right = int16_t(std::lround(v * 30000.0));
        word(uint16_t(left), 2), word(uint16_t(right), 2);
    }
    return bool(out);
}

// Runs this program in render mode with the wisdom file given, its output into rendered.
bool RenderInChild(const Context& c, const std::string& sample, const std::string& wisdom, std::string& rendered,
                   std::string& error)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = "no pipe";
        return false;
    }
    std::vector<std::string> env {"VESK_FFT_WISDOM=" + wisdom};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VESK_FFT_WISDOM=", 16) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", mode = kRenderMode, library = c.library, samplePath = sample;
    char* argv[] = {self.data(), mode.data(), library.data(), samplePath.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        error = "cannot start a render process";
        return false;
    }
    rendered.clear();
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        rendered.append(chunk, size_t(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the render process failed (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

Outcome TwoProcessesRenderAlike(const Context& c)
{
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "vesk-validate-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return Outcome::Fail("no temporary folder");
    struct Remove {
        std::string path;
        ~Remove()
        {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } remove {folder};
    const std::string sample = folder + "/sample.wav";
    if (!WriteSample(sample))
        return Outcome::Fail("cannot write the scene's sample");
    // Wisdom of the check's own: the first process measures the FFT sizes and writes it, the
    // others import it. All of them must make the same plans; a third process tells a measuring
    // process that plans apart from a render that does not repeat at all.
    const std::string wisdom = folder + "/cache/fftw3f.wisdom";
    std::string renders[3], error;
    for (std::string& render : renders)
        if (!RenderInChild(c, sample, wisdom, render, error))
            return Outcome::Fail(error);
    const size_t floats = renders[0].size() / sizeof(float);
    if (floats == 0)
        return Outcome::Fail("the render process gave no sound");
    std::vector<float> first(floats);
    std::memcpy(first.data(), renders[0].data(), floats * sizeof(float));
    float peak = 0.0f;
    for (float x : first)
        peak = std::max(peak, std::fabs(x));
    if (peak < 1e-3f)
        return Outcome::Fail("the scene renders silence");
    auto firstDifference = [](const std::string& a, const std::string& b) {
        size_t at = 0;
        while (at < std::min(a.size(), b.size()) && a[at] == b[at])
            ++at;
        return std::to_string(at / 8);
    };
    if (renders[1] != renders[2])
        return Outcome::Fail("two processes importing the FFT wisdom render differently from frame " +
                             firstDifference(renders[1], renders[2]));
    if (renders[0] != renders[1])
        return Outcome::Fail("the process that measured the FFT wisdom renders otherwise than those importing it, "
                             "from frame " +
                             firstDifference(renders[0], renders[1]));
    return Outcome::Pass(std::to_string(floats / 2) + " frames alike in three processes, peak " +
                         std::to_string(20.0 * std::log10(double(peak))) + " dBFS");
}

} // namespace

int ServeRepeatRender(int argc, char** argv)
{
    if (argc != 4 || std::strcmp(argv[1], kRenderMode) != 0)
        return -1;
    PluginHost::Session session;
    std::string error;
    if (!session.Load(argv[2], error)) {
        std::fprintf(stderr, "vesk-validate: %s\n", error.c_str());
        return 1;
    }
    PluginHost::Scene scene;
    scene.samplePath = argv[3];
    scene.sampleRate = kRate;
    scene.selection = kSelection;
    const auto score = std::get<PluginHost::Score>(PluginHost::ParseScore(kScore, kRate));
    std::vector<float> frames;
    if (!session.Render(score, float(kRate), 64, frames, error, &scene)) {
        std::fprintf(stderr, "vesk-validate: %s\n", error.c_str());
        return 1;
    }
    return std::fwrite(frames.data(), sizeof(float), frames.size(), stdout) == frames.size() && std::fflush(stdout) == 0
               ? 0
               : 1;
}

std::vector<Check> RepeatabilityChecks()
{
    return {{"repeatability: one scene rendered in three processes is bit for bit alike", TwoProcessesRenderAlike}};
}

} // namespace Validator
