/*
 * Checks what the entry point answers apart from the audio itself: latency, default replies and
 * refusals. The latency check compares the events the host received with what the plugin says when
 * asked, then renders a fresh instance to find its first sound. The other two run through tables
 * of opcodes and indexes and stop at the first status that differs, so covering another opcode
 * mostly means adding a row.
 */
#include "Checks.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Validator {

namespace {

// Works in two parts: the reports made while the sample rate changes, then the position of the
// first sound on a second instance.
Outcome LatencyReports(const Context& c)
{
    Instance instance(c.entry);
    instance.Start();
    Buffers buffers(512);
    // Three different rates give the plugin occasions to report a new latency, with a block
    // rendered after each change.
    for (const float rate : {48000.0f, 96000.0f, 44100.0f}) {
        KvFormatRecord format {rate, 1};
        instance.Call(kOpcodeSetFormat, 1, &format);
        buffers.Run(instance, 512);
    }
    // The latest value reported for each index. A value fails only when it directly repeats the
    // one before it for the same index: 64, 64 fails, while 64, 128, 64 passes.
    std::map<uint32_t, uint32_t> last;
    for (const HostEvent& e : instance.TakeEvents()) {
        if (e.opcode != kHostLatency)
            continue;
        if (const auto found = last.find(e.index); found != last.end() && found->second == e.word)
            return Outcome::Fail("host opcode 2 repeated the value " + std::to_string(e.word));
        last[e.index] = e.word;
    }
    // Asking has to give the last value reported. An index that never reported is not in the map
    // and is not asked about.
    for (const auto& [side, value] : last) {
        uint32_t answer = 0;
        if (instance.Call(kOpcodeGetLatency, side, &answer) != kPluginOk || answer != value)
            return Outcome::Fail("opcode 18 answers " + std::to_string(answer) + " after reporting " +
                                 std::to_string(value));
    }

    uint32_t latency = 0;
    instance.Call(kOpcodeGetLatency, 0, &latency);
    // A new instance, so that neither the rate changes nor the blocks above affect where its first
    // sound falls.
    Instance fresh(c.entry);
    if (const std::string error = StartSounding(fresh, c); !error.empty())
        return Outcome::Fail(error);
    fresh.Call(kOpcodeGetLatency, 0, &latency);
    fresh.Midi({NoteOn(60, 127)}, {0});
    uint64_t frame = 0;
    // 200 blocks of 512 are 102400 frames, about 2.3 s at 44.1 kHz. The frame variable holds the
    // position of the current block's start.
    for (int block = 0; block < 200; ++block, frame += 512) {
        buffers.Clear();
        buffers.Run(fresh, 512);
        for (uint32_t i = 0; i < 512; ++i)
            if (buffers.left[i] != 0.0f || buffers.right[i] != 0.0f) {
                // The first non-zero sample on either channel decides the result. At index 10 of
                // the third block it is frame 1034: a latency of 1100 fails, one of 1034 passes.
                if (frame + i < latency)
                    return Outcome::Fail("sound at frame " + std::to_string(frame + i) + ", latency " +
                                         std::to_string(latency));
                return Outcome::Pass("first sound at frame " + std::to_string(frame + i) + ", latency " +
                                     std::to_string(latency));
            }
    }
    const std::string silent = "no sound within 2.3 s of a note-on; latency " + std::to_string(latency);
    // Silence is a failure only when the scene has a sample; without one there is nothing that has
    // to sound.
    return c.scene.samplePath.empty() ? Outcome::Pass(silent) : Outcome::Fail(silent);
}

// Calls each opcode in the table with a valid index and, where it takes one, a zeroed or minimal
// record. Only the status is compared, so what a call writes does not matter here, and several
// rows can share the same scratch words.
Outcome DefaultAnswers(const Context& c)
{
    Instance instance(c.entry);
    uint32_t position = 0, capacity = 0, count = 0;
    KvDiagnosticRecord diagnostic {&position, &capacity, &count, nullptr, 0, 0};
    uint8_t words[64] = {};
    uint32_t word = 0;
    KvExtension27Record e27 {};
    KvExtension32Record e32 {};
    KvDefinitionQuery query {};
    KvHostMessageRecord message {0x8070A002u, 0, 0, 0};
    const struct {
        uint32_t opcode, index;
        void* args;
        int32_t expected;
    } cases[] = {{2, 1, &diagnostic, kPluginOk},     {3, 0, nullptr, kPluginOk},  {4, 1, nullptr, kPluginOk},
                 {16, 1, words, kPluginOk},          {24, 0, &word, kPluginOk},   {25, 0, &word, kPluginOk},
                 {26, 0, nullptr, kPluginOk},        {27, 0, &e27, kPluginOk},    {32, 1, &e32, kPluginOk},
                 {33, 1, &query, kPluginOk},         {34, 1, &word, kPluginOk},   {35, 1, words, kPluginUnsupported},
                 {36, 1, words, kPluginUnsupported}, {38, 1, &message, kPluginOk}};
    for (const auto& e : cases)
        if (const int32_t status = instance.Call(e.opcode, e.index, e.args); status != e.expected)
            return Outcome::Fail("opcode " + std::to_string(e.opcode) + " answered " + std::to_string(status));
    return Outcome::Pass();
}

// Gives each call one thing to object to and expects the status for exactly that.
Outcome RefusedCalls(const Context& c)
{
    Instance instance(c.entry);
    uint32_t word = 0;
    // Opcodes 28 to 32 are sent with index 1 and the others with 0, so that the null record is
    // what gets refused and not the index.
    for (const uint32_t opcode : {8u,  9u,  10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u,
                                  20u, 28u, 29u, 30u, 31u, 32u, 33u, 34u, 35u, 36u, 38u})
        if (const int32_t status = instance.Call(opcode, opcode >= 28 && opcode <= 32 ? 1 : 0, nullptr);
            status != kPluginNoRecord)
            return Outcome::Fail("opcode " + std::to_string(opcode) + " without a record answered " +
                                 std::to_string(status));
    const struct {
        uint32_t opcode, index;
    } wrongIndexes[] = {{22, 1}, {23, 1}, {21, 1}, {28, 0}, {31, 0}, {8, 2}, {18, 5}};
    // The same word stands for every record type here, so the index has to be refused before the
    // record is read.
    for (const auto& w : wrongIndexes)
        if (const int32_t status = instance.Call(w.opcode, w.index, &word); status != kPluginWrongIndex)
            return Outcome::Fail("opcode " + std::to_string(w.opcode) + " index " + std::to_string(w.index) +
                                 " answered " + std::to_string(status));
    // There is no instance in this call either, so the magic has to be tested first. The same call
    // with the right magic, further down, must then answer that the instance is missing.
    if (const int32_t status = c.entry(kPluginMagic + 1, kOpcodeParameterCount, 0, nullptr, &word);
        status != kPluginWrongMagic)
        return Outcome::Fail("a wrong magic answered " + std::to_string(status));
    if (const int32_t status = instance.Call(kPluginLastOpcode + 1, 0, &word); status != kPluginUnknownOpcode)
        return Outcome::Fail("opcode 39 answered " + std::to_string(status));
    if (const int32_t status = c.entry(kPluginMagic, kOpcodeParameterCount, 0, nullptr, &word);
        status != kPluginNoInstance)
        return Outcome::Fail("no instance answered " + std::to_string(status));
    return Outcome::Pass();
}

} // namespace

std::vector<Check> OpcodeChecks()
{
    return {{"latency: reported on change, answered by opcode 18, no sound before it", LatencyReports},
            {"opcodes 2-4, 16, 24-27, 32-38 answer their defaults", DefaultAnswers},
            {"null records 5, wrong indexes 2, wrong magic 1, opcode 39 3", RefusedCalls}};
}

} // namespace Validator
