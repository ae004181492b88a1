/*
 * Checks that a saved chunk restores to the same bytes and compares correctly, and that saving and
 * restoring work while blocks run. The first check works on one thread and moves a parameter
 * beforehand, so the chunk carries something a new instance lacks. The second has one thread save
 * and restore while the calling thread renders and inspects samples. StateChecks hands both to the
 * caller as named entries and runs neither.
 */
#include "Checks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace Validator {

namespace {

// Moves the first element float parameter that can move; false when there is none.
bool ChangeAParameter(Instance& instance)
{
    // The count sizes the buffer that the next call fills; the buffer holds at least one record,
    // so its pointer is valid even at count 0.
    uint32_t count = 0;
    instance.Call(kOpcodeElementParameterCount, 1, &count);
    std::vector<uint8_t> records(size_t(kElementParameterInfoBytes) * std::max<uint32_t>(count, 1));
    KvParameterInfoRequest request {count, 0, records.data()};
    if (instance.Call(kOpcodeElementParameterInfo, 1, &request) != kPluginOk)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = records.data() + size_t(i) * kElementParameterInfoBytes;
        uint32_t kind = 0;
        float minimum = 0.0f, maximum = 0.0f;
        std::memcpy(&kind, r + kParameterInfoKindOffset, 4);
        std::memcpy(&minimum, r + kElementParameterInfoRangeOffset, 4);
        std::memcpy(&maximum, r + kElementParameterInfoRangeOffset + 4, 4);
        // Only kind 0 with a real range qualifies, since equal ends leave no second value to move
        // to.
        if (kind != 0 || minimum == maximum)
            continue;
        KvParameterValue value {i, 0.0f};
        instance.Call(kOpcodeGetElementParameter, 1, &value);
        // Picks an end of the range that differs from the current value: over 0 to 1, 0.3 becomes
        // 0 and 0 becomes 1.
        value.value = value.value == minimum ? maximum : minimum;
        if (instance.Call(kOpcodeSetElementParameter, 1, &value) == kPluginOk)
            return true;
    }
    return false;
}

Outcome RoundTrips(const Context& c)
{
    Instance a(c.entry), b(c.entry);
    a.Start();
    b.Start();
    int32_t status = 0;
    if (!ChangeAParameter(a))
        return Outcome::Fail("no parameter to change");
    std::vector<uint8_t> first = a.Save(status);
    if (status != kPluginOk)
        return Outcome::Fail("sub-ops 0 and 2 answered " + std::to_string(status));
    KvStateRecord record {};
    if (a.State(kStateRestore, first, record) != kPluginOk || record.failed)
        return Outcome::Fail("sub-op 3 refused the instance's own chunk");
    if (a.Save(status) != first)
        return Outcome::Fail("sub-ops 0, 2, 3, 2 differ");
    // b never had its parameter changed, so equal bytes show that the restore carried the change
    // over. The operands run left to right, so b is saved only after its restore succeeded.
    if (b.State(kStateRestore, first, record) != kPluginOk || record.failed || b.Save(status) != first)
        return Outcome::Fail("another instance saves the chunk differently");
    // Instances start at 44100 by default, so 48000 is a real change of rate, and the chunk must
    // not depend on it.
    KvFormatRecord format {48000.0f, 1};
    a.Call(kOpcodeSetFormat, 1, &format);
    if (a.Save(status) != first)
        return Outcome::Fail("opcode 17 changed the chunk");

    if (a.State(kStateCompare, first, record) != kPluginOk || record.failed || record.match != 1)
        return Outcome::Fail("compare at tolerance 0 with the instance's own chunk: no match");
    // The parameter already sits at one end of its range, so this second call sends it to the
    // other.
    ChangeAParameter(a);
    if (a.State(kStateCompare, first, record) != kPluginOk || record.match != 0)
        return Outcome::Fail("compare after a parameter change still matches");
    return Outcome::Pass();
}

Outcome StateWhileBlocksRun(const Context& c)
{
    Instance instance(c.entry);
    if (const std::string error = StartSounding(instance, c); !error.empty())
        return Outcome::Fail(error);
    // Only done is shared while both threads run; error belongs to the ui thread until join.
    std::atomic<bool> done {false};
    std::string error;
    std::thread ui([&] {
        int32_t status = 0;
        for (int i = 0; i < 100 && error.empty(); ++i) {
            std::vector<uint8_t> chunk = instance.Save(status);
            KvStateRecord record {};
            if (status != kPluginOk || instance.State(kStateRestore, chunk, record) != kPluginOk || record.failed)
                error = "round " + std::to_string(i) + " failed";
        }
        // Set after a failed round too, as otherwise the block loop would not end.
        done = true;
    });
    Buffers buffers(256);
    std::string bad;
    instance.Midi({NoteOn(60, 100)}, {0});
    while (!done && bad.empty()) {
        buffers.Run(instance, 256);
        bad = FindBadSample(buffers, 256);
    }
    // After a bad sample the blocks stop, but the remaining rounds still finish here. Joining
    // first also makes reading error below free of a race.
    ui.join();
    if (!error.empty())
        return Outcome::Fail(error);
    return bad.empty() ? Outcome::Pass() : Outcome::Fail(bad);
}

} // namespace

std::vector<Check> StateChecks()
{
    return {{"state: sub-ops 0, 2, 3, 2, across instances and opcode 17, compare", RoundTrips},
            {"state: opcode 31 from another thread while blocks run", StateWhileBlocksRun}};
}

} // namespace Validator
