#include "Checks.h"

#include <chrono>
#include <thread>

namespace Validator {

namespace {

// Every opcode that takes channel arrays refuses a null channel pointer inside them as a
// missing buffer, before any of the call runs.
Outcome NullChannelPointers(const Context& c)
{
    Instance instance(c.entry);
    if (!instance.IsValid())
        return Outcome::Fail("no instance");
    instance.Start();
    Buffers buffers(256);
    KvTransport transport {};
    for (int missing = 0; missing < 2; ++missing) {
        float* channels[2] = {buffers.left.data(), buffers.right.data()};
        channels[missing] = nullptr;
        KvBlockRecord block {};
        block.frames = 256;
        block.channels = channels;
        block.transport = &transport;
        if (const int32_t status = instance.Call(kOpcodeProcessBlock, 0, &block); status != kPluginNoRecord)
            return Outcome::Fail("opcode 22 without channel " + std::to_string(missing) + " answered " +
                                 std::to_string(status));
    }
    // Still whole afterwards.
    if (buffers.Run(instance, 256) != kPluginOk || !FindBadSample(buffers, 256).empty())
        return Outcome::Fail("the next block failed");
    return Outcome::Pass();
}

// The UI timer ticks with no host pumping anything: one entry into UI code (host opcode 5) and
// one exit (4) about every 100 ms.
Outcome TimerTicks(const Context& c)
{
    Instance instance(c.entry);
    if (!instance.IsValid())
        return Outcome::Fail("no instance");
    instance.Start();
    instance.TakeEvents();
    using Clock = std::chrono::steady_clock;
    constexpr int kTicks = 11;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    int enters = 0, leaves = 0;
    Clock::time_point first {}, last {};
    while (enters < kTicks && Clock::now() < deadline) {
        for (const HostEvent& e : instance.TakeEvents()) {
            if (e.opcode == kHostEnterUI) {
                if (enters != leaves)
                    return Outcome::Fail("UI code entered twice without leaving");
                last = e.when;
                if (enters++ == 0)
                    first = last;
            } else if (e.opcode == kHostLeaveUI) {
                if (++leaves != enters)
                    return Outcome::Fail("UI code left without being entered");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (enters < kTicks)
        return Outcome::Fail(std::to_string(enters) + " ticks in 30 s");
    const double seconds = std::chrono::duration<double>(last - first).count();
    const double perSecond = (kTicks - 1) / seconds;
    // Never faster than the interval, slower only on a loaded machine. A first tick that such a
    // machine delayed may be followed by one that catches up: one interval of slack.
    if (seconds < (kTicks - 2) * 0.1)
        return Outcome::Fail(std::to_string(perSecond) + " ticks a second");
    return Outcome::Pass(std::to_string(perSecond).substr(0, 4) + " ticks a second");
}

} // namespace

std::vector<Check> EntryPointChecks()
{
    return {{"entry point: a null channel pointer in a block answers 5", NullChannelPointers},
            {"entry point: the UI timer ticks with no host pumping", TimerTicks}};
}

} // namespace Validator
