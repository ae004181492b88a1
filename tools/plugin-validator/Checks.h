#pragma once

#include "ValidatorHost.h"

#include "Scene.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Validator {

// What every check is given: the library's path, its entry point and a scene whose notes
// sound (a sample for pool 0; no path when there is none).
struct Context {
    std::string library;
    PluginCoreCallbackFn entry = nullptr;
    PluginHost::Scene scene;
};

// Passed, failed with a reason, or left out by the run's settings; a note says what a passing
// check saw.
struct Outcome {
    bool passed = true;
    std::string detail;
    bool leftOut = false;

    static Outcome Pass(std::string note = {}) { return {true, std::move(note)}; }
    static Outcome Fail(std::string reason) { return {false, std::move(reason)}; }
    static Outcome LeftOut(std::string reason) { return {true, std::move(reason), true}; }
};

struct Check {
    const char* name;
    Outcome (*run)(const Context&);
};

std::vector<Check> LifecycleChecks();
std::vector<Check> ProcessingChecks();
std::vector<Check> AutomationChecks();
std::vector<Check> StateChecks();
std::vector<Check> RealTimeChecks();
std::vector<Check> OpcodeChecks();
std::vector<Check> EntryPointChecks();
std::vector<Check> RepeatabilityChecks();
std::vector<Check> EditorChecks();

// The repeatability check's render process: with its arguments, renders and answers the exit
// status; otherwise -1.
int ServeRepeatRender(int argc, char** argv);

// Runs every check against the loaded library and prints one line per check and the totals.
// Answers the number of failures.
int RunChecks(const Context& context, std::FILE* out);

// Stereo buffers for blocks of up to a given size.
struct Buffers {
    explicit Buffers(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    void Clear() { std::fill(left.begin(), left.end(), 0.0f), std::fill(right.begin(), right.end(), 0.0f); }
    int32_t Run(Instance& instance, uint32_t frames) { return instance.Block(left.data(), right.data(), frames); }

    std::vector<float> left, right;
};

// Brings the context's scene in as the test host's --scene does, then starts the instance. The
// reason when the scene did not go in.
std::string StartSounding(Instance& instance, const Context& context);

// Describes the first sample that is not finite or is denormal; empty when all are clean.
std::string FindBadSample(const Buffers& buffers, uint32_t frames);
// The larger peak of the two channels over the frames, in dBFS (-inf for silence).
double PeakDecibels(const Buffers& buffers, uint32_t frames);

// MIDI words as the entry point takes them.
inline uint32_t NoteOn(uint32_t key, uint32_t velocity, uint32_t channel = 0)
{
    return (0x90u | channel) << 24 | key << 16 | velocity << 8;
}
inline uint32_t NoteOff(uint32_t key, uint32_t channel = 0)
{
    return (0x80u | channel) << 24 | key << 16;
}
inline uint32_t Controller(uint32_t number, uint32_t value, uint32_t channel = 0)
{
    return (0xB0u | channel) << 24 | number << 16 | value << 8;
}

// All notes off on every channel, then renders until a block is below -120 dBFS. False when
// no such block comes within the bound.
bool RenderTail(Instance& instance, Buffers& buffers, double seconds, double& tailSeconds);

} // namespace Validator
