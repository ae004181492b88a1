// The one file of the validator that replaces the allocator and the blocking mutex entry, so
// that what the loaded library does on the audio thread is counted too.
#include "support/RealTimeProbe.h"

#include "Checks.h"

#include <functional>
#include <set>

namespace Validator {

namespace {

// Counts allocations and lock entries during each audio call. The processing lock is recognised by
// its address, learned from a call that takes nothing else; other locks are tolerated only once
// that one has been entered.
Outcome AudioOpcodesAllocateAndWaitForNothingElse(const Context& c)
{
    Instance instance(c.entry, 44100.0f, true);
    if (const std::string error = StartSounding(instance, c); !error.empty())
        return Outcome::Fail(error);
    // Buffers and event lists are built before anything is counted, so the check's own allocations
    // stay out of the totals.
    Buffers buffers(4096);
    const std::vector<uint32_t> on = {NoteOn(60, 100)}, off = {NoteOff(60)}, at0 = {0}, at5 = {5};
    // Two uncounted rounds let work that happens only on first use finish before the measuring
    // starts.
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        instance.Midi(on, at5);
        buffers.Run(instance, 4096);
    }
    // Opcode 3 takes the processing lock and does nothing else.
    const RealTimeProbe::Counts lockOnly = RealTimeProbe::CountDuring(
        [&] { instance.Call(kOpcodeLockOnlyA, 0, nullptr); });
    // Exactly one entry is needed, or its address could not be taken as that of the processing
    // lock.
    if (lockOnly.locked.size() != 1)
        return Outcome::Fail("opcode 3 entered " + std::to_string(lockOnly.locked.size()) + " locks");
    const void* processingLock = lockOnly.locked[0];
    const struct {
        const char* name;
        std::function<int32_t()> call;
    } calls[] = {{"note on", [&] { return instance.Midi(on, at5); }},
                 {"block of 4096", [&] { return buffers.Run(instance, 4096); }},
                 {"block of 17", [&] { return buffers.Run(instance, 17); }},
                 {"note off", [&] { return instance.Midi(off, at0); }},
                 {"block of 1", [&] { return buffers.Run(instance, 1); }},
                 {"block of 333", [&] { return buffers.Run(instance, 333); }}};
    size_t others = 0;
    for (const auto& call : calls) {
        // Starts as a failure, so only a call that really answered kPluginOk gets past the test.
        int32_t status = -1;
        const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring([&] { status = call.call(); });
        if (status != kPluginOk)
            return Outcome::Fail(std::string(call.name) + " answered " + std::to_string(status));
        if (counts.allocations != 0)
            return Outcome::Fail(std::string(call.name) + ": " + std::to_string(counts.allocations) + " allocations");
        // A call that enters no lock at all passes; otherwise the first one has to be the
        // processing lock.
        if (!counts.locked.empty() && counts.locked.front() != processingLock)
            return Outcome::Fail(std::string(call.name) + ": a lock entered before the processing lock");
        // Built after counting has ended. Entries P, A, B, A, with P the processing lock, leave A
        // and B, so 2. The note reports the largest such number for a single call, not the sum.
        std::set<const void*> under(counts.locked.begin(), counts.locked.end());
        under.erase(processingLock);
        others = std::max(others, under.size());
    }
    return Outcome::Pass(std::to_string(others) + " further locks under the processing lock");
}

} // namespace

std::vector<Check> RealTimeChecks()
{
    return {{"real time: opcodes 22 and 23 allocate nothing and wait only for the processing lock",
             AudioOpcodesAllocateAndWaitForNothingElse}};
}

} // namespace Validator
