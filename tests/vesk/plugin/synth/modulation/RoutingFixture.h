/*
 * Rig sets up a router and a routing controller, registers a fixed set of modules with both-way
 * access to them, and lets a test compare what the controller reports with what the router has
 * stored. Routes go in through the controller, Chunk applies them on the processing side, and
 * Source, Type and SlotValues read the controller's slots while Records reads the router's saved
 * form. Block builds the bytes of a routing block by hand, using the same field order that Records
 * reads back.
 */
#pragma once

// A routing controller over a router whose modules have the synthesizer element's
// names, outputs and inputs (one channel each), registered with the element's
// source numbers in the element's order, and a processing side that runs the
// router's commands and the live modules as the element does.

#include "vesk/synth/modulation/ModRoutingController.h"

#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace RoutingTest {

using namespace DSP::Vesk;

inline constexpr uint32_t kChunk = 32;

struct Rig {
    // Declared ahead of the pipe, which takes its address; the router in turn needs the pipe and
    // the live list to be built already.
    Atomic::CriticalSection processing {"Test Processing"};
    Atomic::CommandPipe pipe {"ModulationRouter Command Pipe",
                              nullptr,
                              Atomic::CommandPipe::kDefaultCapacity,
                              {},
                              &processing,
                              nullptr,
                              nullptr};
    std::shared_ptr<ModuleList> live = std::make_shared<ModuleList>();
    std::shared_ptr<ModulationRouter> router = std::make_shared<ModulationRouter>(pipe, live);
    ModRoutingController routing;
    // Handles in order of registration: LFO0 is at index 0, Filter at 5, ENV0 at 6 and Master last
    // at 27.
    std::vector<ModuleHandle> modules;

    explicit Rig(bool withDefaultRoute = true)
    {
        // Set before the first module is registered and before the default route is connected.
        routing.SetRouter(router);
        const char* const lfoInputs[] = {"Shape", "Rate", "Depth", "Phase", "Attack"};
        const char* const envInputs[] = {"Attack", "Decay", "Sustain", "Release"};
        const char* const poolInputs[] = {"Gain",      "Pan",        "DistortionSend", "ChorusSend",
                                          "DelaySend", "ReverbSend", "CoarseTune",     "FineTune"};
        // Source numbers follow their own order, not that of registration: LFOs take 1 to 5,
        // envelopes 6 to 10, macros 11 to 18, then Velocity 19, KeyTracking 20, Aftertouch 21 and
        // ModWheel 22. Modules that are only targets pass 0.
        for (uint32_t n = 0; n < 5; ++n)
            Add(String("LFO%1").ArgUInt(n), 1, lfoInputs, 1 + n);
        Add("Filter", -1, {"Cutoff", "Resonance"}, 0);
        for (uint32_t n = 0; n < 5; ++n)
            Add(String("ENV%1").ArgUInt(n), 0, envInputs, 6 + n);
        for (uint32_t n = 0; n < 4; ++n)
            Add(String("Pool%1").ArgUInt(n), -1, poolInputs, 0);
        Add("ModWheel", 6, {}, 22);
        Add("Velocity", 3, {}, 19);
        Add("KeyTracking", 4, {}, 20);
        Add("Aftertouch", 5, {}, 21);
        // The names count from 1 while the source numbers start at 11, so Macro1 is 11 and Macro8
        // is 18.
        for (uint32_t n = 0; n < 8; ++n)
            Add(String("Macro%1").ArgUInt(n + 1), 2, {}, 11 + n);
        Add("Master", -1, {"Gain", "Pan"}, 0);
        if (withDefaultRoute)
            routing.Connect("ENV4", "Output", "Master", "Gain", 2);
    }

    // sourceType < 0: a module that is only a target.
    void Add(const String& name, int32_t sourceType, std::initializer_list<const char*> inputs, uint32_t source)
    {
        // A braced list cannot be deduced by the template below, so this overload accepts it and
        // passes it on as a vector, which selects the template. The named arrays in the
        // constructor go to the template directly.
        Add(name, sourceType, std::vector<const char*>(inputs), source);
    }
    template <typename Inputs> void Add(const String& name, int32_t sourceType, const Inputs& inputs, uint32_t source)
    {
        auto module = std::make_shared<BasicModule>(name);
        // The source type doubles as the type of the output, so a negative one leaves the module
        // without an output.
        if (sourceType >= 0)
            module->AddOutput("Output", std::make_shared<ModBuffer>(kChunk), sourceType, -1.0f, 1.0f);
        for (const char* input : inputs)
            module->AddInput(input, BasicModule::Setter {}, kChunk);
        modules.push_back(module);
        routing.RegisterModule(module, source);
    }

    // The audio side's share of one chunk.
    void Chunk()
    {
        Atomic::ScopedLock guard(processing);
        router->ProcessCommands();
        for (const auto& module : *live)
            module->Process(kChunk);
    }

    uint32_t Source(const char* target, const char* input, uint32_t slot) const
    {
        return routing.GetSlotSource(target, input, slot);
    }
    uint32_t Type(const char* target, const char* input, uint32_t slot) const
    {
        // The key joins target and input with an underscore: "Master" and "Gain" give
        // "Master_Gain".
        const auto* slots = &routing.GetTargets().at(String(target) + "_" + input);
        return (*slots)[slot].type->GetValue();
    }
    // Every slot's (source, type), in target order.
    std::vector<std::pair<uint32_t, uint32_t>> SlotValues() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> values;
        for (const auto& [key, slots] : routing.GetTargets())
            for (const auto& slot : slots)
                values.emplace_back(slot.source->GetValue(), slot.type->GetValue());
        return values;
    }
    // The router's records as one sorted list of texts.
    std::vector<std::string> Records() const
    {
        Util::ByteStream stream;
        router->Save(stream);
        // Save leaves the position behind the written data, so the stream is rewound before it is
        // read.
        stream.SetPosition(0);
        std::vector<std::string> records;
        while (!stream.AtEnd()) {
            String s, o, t, i;
            int32_t slot = 0;
            // The fields must be read in the order they were saved, the slot last. The default
            // route comes out as "ENV4:Output>Master:Gain@2".
            stream.ReadString(s).ReadString(o).ReadString(t).ReadString(i) >> slot;
            records.push_back(std::string(s.CStr()) + ":" + o.CStr() + ">" + t.CStr() + ":" + i.CStr() + "@" +
                              std::to_string(slot));
        }
        // Sorting lets two lists be compared without regard to the order in which the router saves
        // its connections.
        std::sort(records.begin(), records.end());
        return records;
    }
};

// A block with the given records (source, output, target, input, slot), both markers
// unless the end is left off.
struct Record {
    const char* source;
    const char* output;
    const char* target;
    const char* input;
    int32_t slot;
};

inline std::vector<uint8_t> Block(std::initializer_list<Record> records, bool withEnd = true)
{
    Util::ByteStream stream;
    // Set before the first write, so that the markers and the slot numbers all go out in the same
    // byte order.
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    stream << ModRoutingController::kStartMarker;
    for (const Record& r : records) {
        stream.WriteString(String(r.source)).WriteString(String(r.output)).WriteString(String(r.target));
        stream.WriteString(String(r.input)) << r.slot;
    }
    if (withEnd)
        stream << ModRoutingController::kEndMarker;
    return stream.GetBytes();
}

} // namespace RoutingTest
