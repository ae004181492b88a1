/*
 * Runs every group of checks in a fixed order and prints one line for each, followed by the
 * totals. The other functions are shared helpers for the checks: one prepares an instance to
 * sound, two judge the rendered buffers, and one measures how long the sound takes to die away.
 */
#include "Checks.h"

#include <algorithm>
#include <cmath>

namespace Validator {

std::string StartSounding(Instance& instance, const Context& context)
{
    std::string error;
    // The scene goes in before the instance is started. Without a sample path the instance starts
    // with no scene.
    if (!context.scene.samplePath.empty() && !instance.BringInScene(context.scene, error))
        return "the scene did not go in: " + error;
    instance.Start();
    return {};
}

std::string FindBadSample(const Buffers& buffers, uint32_t frames)
{
    for (const std::vector<float>* channel : {&buffers.left, &buffers.right})
        for (uint32_t i = 0; i < frames; ++i) {
            const float x = (*channel)[i];
            if (!std::isfinite(x))
                return "sample " + std::to_string(i) + " is not finite";
            if (std::fpclassify(x) == FP_SUBNORMAL)
                return "sample " + std::to_string(i) + " is denormal";
        }
    return {};
}

double PeakDecibels(const Buffers& buffers, uint32_t frames)
{
    float peak = 0.0f;
    for (uint32_t i = 0; i < frames; ++i)
        peak = std::max({peak, std::fabs(buffers.left[i]), std::fabs(buffers.right[i])});
    // Full scale gives 0 dB and 0.5 about -6. Silence is answered separately, as zero has no
    // logarithm.
    return peak > 0.0f ? 20.0 * std::log10(double(peak)) : -INFINITY;
}

bool RenderTail(Instance& instance, Buffers& buffers, double seconds, double& tailSeconds)
{
    std::vector<uint32_t> events, offsets;
    for (uint32_t channel = 0; channel < 16; ++channel) {
        // Controller 123 is MIDI's All Notes Off, sent on all 16 channels at the start of the
        // first block.
        events.push_back(Controller(123, 0, channel));
        offsets.push_back(0);
    }
    instance.Midi(events, offsets);
    const auto kFrames = static_cast<uint32_t>(buffers.left.size());
    // Rounded down plus one: one second in blocks of 512 is 86.1, so 87 blocks.
    const auto blocks = static_cast<uint32_t>(seconds * 44100.0 / kFrames) + 1;
    for (uint32_t b = 0; b < blocks; ++b) {
        buffers.Clear();
        buffers.Run(instance, kFrames);
        if (PeakDecibels(buffers, kFrames) < -120.0) {
            // The tail ends where the first quiet block begins: block 10 of 512 frames gives about
            // 0.116 s.
            tailSeconds = double(b) * kFrames / 44100.0;
            return true;
        }
    }
    return false;
}

int RunChecks(const Context& context, std::FILE* out)
{
    std::vector<Check> checks;
    for (auto group : {LifecycleChecks, ProcessingChecks, AutomationChecks, StateChecks, RealTimeChecks, OpcodeChecks,
                       EntryPointChecks, RepeatabilityChecks, EditorChecks})
        for (const Check& check : group())
            checks.push_back(check);
    int passed = 0, failed = 0, leftOut = 0;
    for (const Check& check : checks) {
        Outcome outcome;
        // A check that throws counts as failed, and the remaining ones still run.
        try {
            outcome = check.run(context);
        } catch (const std::exception& e) {
            outcome = Outcome::Fail(std::string("exception: ") + e.what());
        }
        ++(outcome.leftOut ? leftOut : outcome.passed ? passed : failed);
        std::fprintf(out, "%s %s%s%s\n",
                     outcome.leftOut  ? "LEFT OUT"
                     : outcome.passed ? "PASS"
                                      : "FAIL",
                     check.name, outcome.detail.empty() ? "" : ": ", outcome.detail.c_str());
        // Flushed after each line, so the results so far survive if a later check brings the
        // process down.
        std::fflush(out);
    }
    if (leftOut != 0)
        std::fprintf(out, "%d passed, %d failed, %d left out\n", passed, failed, leftOut);
    else
        std::fprintf(out, "%d passed, %d failed\n", passed, failed);
    return failed;
}

} // namespace Validator
