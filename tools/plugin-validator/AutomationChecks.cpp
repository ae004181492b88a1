/*
 * Writes parameters into a running instance and checks what can be read back, what the audio does
 * meanwhile and what the host is told. Describe fetches the parameter list, ValueFor picks a value
 * for each step, and WriteAndRead compares the answer with what Expected works out. The first two
 * checks go through that path, one between blocks and one from a second thread; the third writes
 * directly and then inspects the collected host events. Each check has an instance of its own, and
 * the random generators start from fixed seeds, so a failure can be repeated.
 */
#include "Checks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

namespace Validator {

namespace {

struct ParameterInfo {
    uint32_t kind;
    float minimum, maximum, defaultValue;
};

// The list as the records describe it; empty when the instance refuses.
std::vector<ParameterInfo> Describe(Instance& instance, bool elementList)
{
    uint32_t count = 0;
    if (instance.Call(elementList ? kOpcodeElementParameterCount : kOpcodeParameterCount, 1, &count) != kPluginOk)
        return {};
    const size_t size = elementList ? kElementParameterInfoBytes : kParameterInfoBytes;
    // Room for at least one record, so the request carries a real buffer even when the count is
    // zero.
    std::vector<uint8_t> records(size * std::max<uint32_t>(count, 1));
    KvParameterInfoRequest request {count, 0, records.data()};
    if (instance.Call(elementList ? kOpcodeElementParameterInfo : kOpcodeParameterInfo, 1, &request) != kPluginOk)
        return {};
    std::vector<ParameterInfo> infos(count);
    const size_t values = elementList ? kElementParameterInfoRangeOffset : kParameterInfoRangeOffset;
    for (uint32_t i = 0; i < count; ++i) {
        // The fields are copied out of the byte buffer, as a record's offsets need not suit the
        // alignment of a float. The range is three floats in a row: minimum, maximum, default.
        const uint8_t* r = records.data() + i * size;
        std::memcpy(&infos[i].kind, r + kParameterInfoKindOffset, 4);
        std::memcpy(&infos[i].minimum, r + values, 4);
        std::memcpy(&infos[i].maximum, r + values + 4, 4);
        std::memcpy(&infos[i].defaultValue, r + values + 8, 4);
    }
    return infos;
}

// What a host should read back after writing the value.
float Expected(const ParameterInfo& p, float value)
{
    // The ends are sorted because std::clamp requires the low one first.
    const float low = std::min(p.minimum, p.maximum), high = std::max(p.minimum, p.maximum);
    switch (p.kind) {
    case 1:
        return value >= 0.5f ? 1.0f : 0.0f;
    case 2: {
        // Rounds halves away from zero, 2.5 to 3 and -2.5 to -3, then clamps: in a range of 0 to
        // 4, 4.6 becomes 5 and then 4. The sum is taken in double because in float the largest
        // value below 0.5 plus 0.5 would round up to 1.
        const double rounded = std::trunc(value >= 0 ? double(value) + 0.5 : double(value) - 0.5);
        return float(std::clamp(rounded, double(low), double(high)));
    }
    default:
        return std::clamp(value, low, high);
    }
}

// Modes repeat every seven: a random value reaching up to one unit past either end, the three
// values from the record, then NaN and both infinities, which the instance has to refuse.
float ValueFor(const ParameterInfo& p, int mode, std::mt19937& random)
{
    switch (mode % 7) {
    case 0:
        return std::uniform_real_distribution<float>(p.minimum - 1.0f, p.maximum + 1.0f)(random);
    case 1:
        return p.minimum;
    case 2:
        return p.maximum;
    case 3:
        return p.defaultValue;
    case 4:
        return std::numeric_limits<float>::quiet_NaN();
    case 5:
        return std::numeric_limits<float>::infinity();
    default:
        return -std::numeric_limits<float>::infinity();
    }
}

// One write and its read-back; empty when the instance answered as it should.
std::string WriteAndRead(Instance& instance, uint32_t side, bool elementList, uint32_t index, const ParameterInfo& p,
                         float value)
{
    // Read first because a refused write must leave the old value in place, and that is what the
    // read-back is then compared with.
    KvParameterValue before {index, 0.0f};
    instance.Call(elementList ? kOpcodeGetElementParameter : kOpcodeGetParameter, side, &before);
    KvParameterValue write {index, value};
    const int32_t status = instance.Call(elementList ? kOpcodeSetElementParameter : kOpcodeSetParameter, side, &write);
    KvParameterValue after {index, 0.0f};
    instance.Call(elementList ? kOpcodeGetElementParameter : kOpcodeGetParameter, side, &after);
    const bool finite = std::isfinite(value);
    const std::string where = "opcode " + std::to_string(elementList ? 15 : 11) + " side " + std::to_string(side) +
                              " index " + std::to_string(index) + " value " + std::to_string(value);
    if (status != (finite ? kPluginOk : kPluginUnsupported))
        return where + " answered " + std::to_string(status);
    const float expected = finite ? Expected(p, value) : before.value;
    // The comparison is exact, so the instance has to clamp and round as Expected does. A NaN read
    // back fails too, since it equals nothing.
    if (after.value != expected)
        return where + " read back " + std::to_string(after.value) + ", expected " + std::to_string(expected);
    return {};
}

Outcome ValuesEvery32Frames(const Context& c)
{
    Instance instance(c.entry);
    instance.Start();
    std::mt19937 random(3);
    Buffers buffers(32);
    size_t writes = 0;
    for (const bool elementList : {false, true}) {
        const std::vector<ParameterInfo> infos = Describe(instance, elementList);
        // Walks the whole list once per mode: with 10 parameters, steps 0 to 9 use mode 0 and
        // steps 10 to 19 the minimum. The cap of 3000 steps cuts long lists short, so 1000
        // parameters get only the first three modes. An empty list gives no steps, so the
        // divisions by its size are never reached.
        for (size_t step = 0; step < std::min<size_t>(infos.size() * 7, 3000); ++step) {
            const auto index = static_cast<uint32_t>(step % infos.size());
            const std::string error = WriteAndRead(instance, 0, elementList, index, infos[index],
                                                   ValueFor(infos[index], int(step / infos.size()), random));
            if (!error.empty())
                return Outcome::Fail(error);
            ++writes;
            buffers.Run(instance, 32);
            if (const std::string bad = FindBadSample(buffers, 32); !bad.empty())
                return Outcome::Fail(bad);
        }
    }
    return Outcome::Pass(std::to_string(writes) + " side-0 writes");
}

Outcome UISideWhileBlocksRun(const Context& c)
{
    Instance instance(c.entry);
    instance.Start();
    const std::vector<ParameterInfo> infos = Describe(instance, true);
    if (infos.empty())
        return Outcome::Pass("no element parameters");
    std::atomic<bool> done {false};
    std::string error;
    // The writer thread alone touches error until the join, after which this thread may read it;
    // done is the only variable both use while blocks run. A bad sample ends the audio loop early,
    // but the join still waits for the writer to finish.
    std::thread ui([&] {
        std::mt19937 random(5);
        for (size_t step = 0; step < 2000 && error.empty(); ++step) {
            const auto index = static_cast<uint32_t>(random() % infos.size());
            error = WriteAndRead(instance, 1, true, index, infos[index], ValueFor(infos[index], int(step), random));
        }
        done = true;
    });
    Buffers buffers(128);
    std::string bad;
    while (!done && bad.empty()) {
        buffers.Run(instance, 128);
        bad = FindBadSample(buffers, 128);
    }
    ui.join();
    if (!error.empty())
        return Outcome::Fail(error);
    return bad.empty() ? Outcome::Pass() : Outcome::Fail(bad);
}

Outcome GestureRecords(const Context& c)
{
    Instance instance(c.entry);
    instance.Start();
    uint32_t count = 0;
    // Writes go to the element list, while the parameter index in a gesture is checked against
    // this count, that of the ordinary list.
    instance.Call(kOpcodeParameterCount, 1, &count);
    const std::vector<ParameterInfo> infos = Describe(instance, true);
    std::mt19937 random(9);
    Buffers buffers(64);
    for (size_t step = 0; step < std::min<size_t>(infos.size() * 2, 1000); ++step) {
        const auto index = static_cast<uint32_t>(step % infos.size());
        KvParameterValue write {index, ValueFor(infos[index], int(step), random)};
        instance.Call(kOpcodeSetElementParameter, 1, &write);
        buffers.Run(instance, 64);
    }
    size_t gestures = 0;
    for (const HostEvent& e : instance.TakeEvents()) {
        if (e.opcode != kHostParameter)
            continue;
        ++gestures;
        // Gestures must arrive with index 1, a kind from 0 to 2, a known parameter and a finite
        // value, although some of the writes above were NaN or infinite. No gestures at all still
        // passes, with a count of 0 in the detail.
        if (e.index != 1 || e.gesture.kind < 0 || e.gesture.kind > 2 || e.gesture.index >= count ||
            !std::isfinite(e.gesture.value))
            return Outcome::Fail("malformed gesture: index " + std::to_string(e.index) + " kind " +
                                 std::to_string(e.gesture.kind) + " parameter " + std::to_string(e.gesture.index));
    }
    return Outcome::Pass(std::to_string(gestures) + " gestures");
}

} // namespace

std::vector<Check> AutomationChecks()
{
    std::vector<Check> checks {
        {"automation: opcodes 11 and 15 every 32 frames, read back through 10 and 14", ValuesEvery32Frames},
        {"automation: side 1 from another thread while blocks run", UISideWhileBlocksRun},
        {"automation: host opcode 1 records", GestureRecords}};
    return checks;
}

} // namespace Validator
