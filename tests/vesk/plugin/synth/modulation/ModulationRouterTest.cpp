/*
 * Tests the router that turns named connections into a processing order. Edits are made on the
 * router's graph, Commit sends the resulting order through the command pipe, and a chunk first
 * applies waiting commands and then runs the modules of the live list. A connection that would
 * close a loop goes through an extra delay vertex and delivers the previous chunk's value. Connect
 * needs a Commit to be heard, whereas Disconnect and DisconnectInput reach the next chunk without
 * one.
 */
#include "vesk/synth/modulation/ModulationRouter.h"

#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/threads/CriticalSection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace DSP::Vesk;

constexpr uint32_t kChunk = 32;

// The element's side of a router: the pipe, its lock, the live list and the audio
// thread's chunk (commands, then every module of the live list).
struct Graph {
    // Declaration order matters: the pipe takes the address of the lock, and the router is built
    // from the pipe and the live list. Members are destroyed in reverse, so the router goes before
    // what it uses.
    Atomic::CriticalSection processing {"Test Processing"};
    Atomic::CommandPipe pipe {"ModulationRouter Command Pipe",
                              nullptr,
                              Atomic::CommandPipe::kDefaultCapacity,
                              {},
                              &processing,
                              nullptr,
                              nullptr};
    std::shared_ptr<ModuleList> live = std::make_shared<ModuleList>();
    ModulationRouter router {pipe, live};
    std::map<String, std::shared_ptr<BasicModule>> modules;

    // A source module writing its chunk count into "Output", with inputs "Rate",
    // "Attack" and a global "Gain".
    std::shared_ptr<BasicModule> Add(const char* name)
    {
        auto module = std::make_shared<BasicModule>(name);
        auto output = std::make_shared<ModBuffer>(kChunk);
        module->AddOutput("Output", output, 1, -1.0f, 1.0f);
        module->AddInput("Rate", BasicModule::Setter {}, kChunk);
        module->AddInput("Attack", BasicModule::Setter {}, kChunk);
        // The count is shared with the process function and outlives this call. Value n in a
        // buffer means it was written in the module's nth chunk, which lets the tests tell a fresh
        // value from a delayed one.
        auto count = std::make_shared<float>(0.0f);
        module->SetProcessFunction([output, count](uint32_t) {
            *count += 1.0f;
            std::fill(output->values.begin(), output->values.end(), *count);
        });
        modules[name] = module;
        router.AddModule(module);
        return module;
    }

    // Commands run before the modules, so an order committed between chunks already applies to the
    // whole of the next one. The processing lock is held throughout.
    void Chunk()
    {
        Atomic::ScopedLock guard(processing);
        router.ProcessCommands();
        router.SetCurrentChannel(0);
        for (const auto& module : *live)
            module->Process(kChunk);
    }

    std::vector<String> LiveNames() const
    {
        std::vector<String> names;
        for (const auto& module : *live)
            names.push_back(module->GetName());
        return names;
    }

    std::vector<std::pair<String, int32_t>> Order() const
    {
        std::vector<std::pair<String, int32_t>> order;
        for (const auto* vertex : router.GetOrder())
            order.emplace_back(vertex->module->GetName(), vertex->depth);
        return order;
    }

    // Returns -1 for an input without a valid buffer. Counts start at 1, so this cannot be
    // mistaken for a module's value.
    float Input(const char* module, const char* input) const
    {
        const auto buffer = modules.at(module)->GetInputBuffer(input, 0);
        return buffer->valid ? buffer->values[0] : -1.0f;
    }
};

using Names = std::vector<String>;

TEST(ModulationRouter, AFeedbackConnectionRunsThroughItsOwnDelayVertex)
{
    Graph g;
    g.Add("ENV1");
    g.Add("LFO1");
    g.router.Connect("ENV1", "Output", "LFO1", "Rate", 0);
    g.router.Connect("LFO1", "Output", "ENV1", "Attack", 1);
    // The second connection would close the loop ENV1 to LFO1 to ENV1. LFO1's output therefore
    // gets a delay vertex at depth 0, which puts ENV1 at 1 and LFO1 at 2.
    EXPECT_EQ(g.Order(), (std::vector<std::pair<String, int32_t>> {{"LFO1:delay", 0}, {"ENV1", 1}, {"LFO1", 2}}));
    const auto order = g.router.GetOrder();
    EXPECT_EQ(order[0]->kind, ModulationRouter::kDelayVertex);
    EXPECT_EQ(order[0]->name, String("LFO1"));
    EXPECT_TRUE(g.LiveNames().empty()); // nothing reaches the audio side before a commit

    g.router.Commit();
    g.Chunk();
    EXPECT_EQ(g.LiveNames(), (Names {"LFO1:delay", "ENV1", "LFO1"}));
    // ENV1 runs before LFO1 and so reads what LFO1 wrote a chunk earlier.
    EXPECT_EQ(g.Input("ENV1", "Attack"), -1.0f);
    EXPECT_EQ(g.Input("LFO1", "Rate"), 1.0f);
    // In the second chunk ENV1 gets the 1 that LFO1 wrote in the first, while LFO1 already gets
    // ENV1's new 2.
    g.Chunk();
    EXPECT_EQ(g.Input("ENV1", "Attack"), 1.0f);
    EXPECT_EQ(g.Input("LFO1", "Rate"), 2.0f);

    // Queries see through the delay vertex and name the real source, LFO1.
    EXPECT_EQ(g.router.GetSources("ENV1"), (Names {"LFO1"}));
    const auto records = g.router.GetConnections("LFO1", "ENV1");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (ModulationRouter::Connection {"Attack", 1, "Output"}));

    // The slot's label leads back to the delay vertex.
    g.router.DisconnectInput("ENV1", "Attack", 1);
    // The remaining vertices keep depths 1 and 2; depth gives a relative order and need not start
    // at 0.
    EXPECT_EQ(g.Order(), (std::vector<std::pair<String, int32_t>> {{"ENV1", 1}, {"LFO1", 2}}));
    EXPECT_EQ(g.router.GetVertices().size(), 2u);
    // No Commit comes before this chunk: the disconnect has sent the shorter order itself.
    g.Chunk();
    EXPECT_EQ(g.LiveNames(), (Names {"ENV1", "LFO1"}));
    EXPECT_EQ(g.Input("ENV1", "Attack"), -1.0f);
}

TEST(ModulationRouter, QueriesNameSourcesOnceAndDestinationsInGraphOrder)
{
    Graph g;
    g.Add("LFO2");
    g.Add("Master");
    g.Add("ENV0");
    g.router.Connect("LFO2", "Output", "Master", "Rate", 0);
    g.router.Connect("LFO2", "Output", "Master", "Attack", 0);
    g.router.Connect("ENV0", "Output", "Master", "Attack", 1);
    g.router.Connect("LFO2", "Output", "ENV0", "Rate", 2);
    // LFO2 feeds two inputs of Master but is named once, while GetConnections below lists a record
    // for each input.
    EXPECT_EQ(g.router.GetSources("Master"), (Names {"ENV0", "LFO2"}));
    EXPECT_EQ(g.router.GetDestinations("LFO2"), (Names {"Master", "ENV0"}));
    EXPECT_EQ(g.router.GetConnections("LFO2", "Master").size(), 2u);
    EXPECT_TRUE(g.router.GetConnections("LFO2", "Nope").empty());
    EXPECT_EQ(g.router.GetOutputType("LFO2", "Output"), 1);
    // An unknown module gives 7, which differs from the type 1 that Add() registers for its
    // outputs.
    EXPECT_EQ(g.router.GetOutputType("Nope", "Output"), 7);
    EXPECT_EQ(g.modules["Master"]->GetSlotLabel("Attack", 1), String("ENV0:Output"));
}

TEST(ModulationRouter, MissingModulesPortsAndSlotsChangeNothing)
{
    Graph g;
    g.Add("LFO1");
    g.Add("Master");
    // Each call has one wrong part: the output, the input, the source module, then a slot on
    // either side of 0 to 2. The order stays empty, which also shows that a module without
    // connections is not part of it.
    g.router.Connect("LFO1", "Nope", "Master", "Rate", 0);
    g.router.Connect("LFO1", "Output", "Master", "Nope", 0);
    g.router.Connect("Nope", "Output", "Master", "Rate", 0);
    g.router.Connect("LFO1", "Output", "Master", "Rate", 3);
    g.router.Connect("LFO1", "Output", "Master", "Rate", -1);
    EXPECT_TRUE(g.router.GetOrder().empty());
    g.router.Connect("LFO1", "Output", "Master", "Rate", 0);
    g.router.Disconnect("LFO1", "Output", "Master", "Rate", 1); // no such record
    g.router.DisconnectInput("Master", "Attack", 0);            // empty slot
    EXPECT_EQ(g.router.GetOrder().size(), 2u);
}

TEST(ModulationRouter, CombineOperationsOutsideZeroToThreeAreIgnored)
{
    Graph g;
    g.Add("Master");
    // 4 and -1 are refused and leave the earlier 2 in place; 3 is the highest code accepted.
    const int32_t codes[] = {2, 4, -1, 3};
    const int32_t expected[] = {2, 2, 2, 3};
    for (size_t i = 0; i < 4; ++i) {
        g.router.SetCombineOperation("Master", "Rate", 1, codes[i]);
        EXPECT_EQ(g.router.GetCombineOperation("Master", "Rate", 1), expected[i]) << codes[i];
    }
    EXPECT_EQ(g.router.GetCombineOperation("Nope", "Rate", 1), 0);
    // Has no expectation: setting a code on an unknown module just has to return.
    g.router.SetCombineOperation("Nope", "Rate", 1, 1);
}

TEST(ModulationRouter, DisconnectAllThenCommitEvaluatesNothingAndClearsOnTheAudioSide)
{
    Graph g;
    g.Add("LFO1");
    g.Add("ENV1");
    g.Add("Master");
    g.router.Connect("LFO1", "Output", "Master", "Rate", 0);
    g.router.Connect("ENV1", "Output", "LFO1", "Rate", 0);
    g.router.Connect("LFO1", "Output", "ENV1", "Attack", 0);
    g.router.Commit();
    g.Chunk();
    g.Chunk();
    // LFO1 runs before Master, so after two chunks Master holds the count 2 of the same chunk, not
    // a delayed 1.
    ASSERT_EQ(g.Input("Master", "Rate"), 2.0f);

    g.router.DisconnectAll();
    g.router.Commit();
    // The three added modules remain as vertices without any connection, ready to be connected
    // again.
    EXPECT_EQ(g.router.GetVertices().size(), 3u); // the delay vertex is gone
    // The inputs left the order, yet the audio side clears them in the same chunk.
    g.Chunk();
    EXPECT_TRUE(g.LiveNames().empty());
    EXPECT_EQ(g.Input("Master", "Rate"), -1.0f);
    // Reads the buffer directly because Input() hides the value once it is invalid. The old 2 must
    // be overwritten with 0 as well.
    EXPECT_EQ(g.modules["Master"]->GetInputBuffer("Rate", 0)->values[0], 0.0f);
    EXPECT_EQ(g.Input("ENV1", "Attack"), -1.0f);
    g.pipe.ProcessLow(); // the previous order is released here, on the UI side
}

TEST(ModulationRouter, TheLastDisconnectClearsAnInputThatLeavesTheOrder)
{
    Graph g;
    g.Add("LFO1");
    g.Add("Master");
    g.router.ConnectAndCommit("LFO1", "Output", "Master", "Gain", 0);
    g.router.ConnectAndCommit("LFO1", "Output", "Master", "Rate", 0);
    g.Chunk();
    ASSERT_EQ(g.Input("Master", "Rate"), 1.0f);
    // Gain still links both modules, so they stay in the order while Rate alone is cleared. The
    // disconnect of Gain then empties the order.
    g.router.Disconnect("LFO1", "Output", "Master", "Rate", 0);
    g.Chunk();
    EXPECT_EQ(g.Input("Master", "Rate"), -1.0f);
    g.router.DisconnectInput("Master", "Gain", 0);
    EXPECT_TRUE(g.router.GetOrder().empty());
    g.Chunk();
    EXPECT_TRUE(g.LiveNames().empty());
}

TEST(ModulationRouter, SavedConnectionsNameTheSourceAndReloadWithANewDelay)
{
    Graph g;
    g.Add("ENV1");
    g.Add("LFO1");
    g.router.Connect("ENV1", "Output", "LFO1", "Rate", 0);
    g.router.Connect("LFO1", "Output", "ENV1", "Attack", 2);
    Util::ByteStream stream;
    // Set before saving, so the strings and slot numbers are written and read back in the same
    // byte order.
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    ASSERT_TRUE(g.router.Save(stream));

    struct Record {
        String source, output, destination, input;
        int32_t slot = 0;
    };
    std::vector<Record> records;
    stream.SetPosition(0);
    // The saved data has no count or end marker here, so records are read up to the end of the
    // stream. The fields have to be read in the order Save wrote them.
    while (!stream.AtEnd()) {
        Record r;
        stream.ReadString(r.source).ReadString(r.output).ReadString(r.destination).ReadString(r.input) >> r.slot;
        records.push_back(r);
    }
    ASSERT_EQ(records.size(), 2u);
    // The record must name LFO1 and not its delay vertex, as Connect looks the source up by module
    // name on reload.
    EXPECT_EQ(records[1].source, String("LFO1"));
    EXPECT_EQ(records[1].destination, String("ENV1"));
    EXPECT_EQ(records[1].slot, 2);

    g.router.DisconnectAll();
    // Replaying in saved order closes the loop with the same connection again, so the delay vertex
    // is rebuilt in the same place.
    for (const Record& r : records)
        g.router.Connect(r.source, r.output, r.destination, r.input, r.slot);
    EXPECT_EQ(g.Order(), (std::vector<std::pair<String, int32_t>> {{"LFO1:delay", 0}, {"ENV1", 1}, {"LFO1", 2}}));
}

TEST(ModulationRouter, ADelayedConnectionBesideADirectEdgeCanStillBeRemoved)
{
    Graph g;
    g.Add("A");
    g.Add("B");
    g.router.Connect("B", "Output", "A", "Rate", 0);
    g.router.Connect("A", "Output", "B", "Rate", 0); // delayed: B reaches A
    g.router.Disconnect("B", "Output", "A", "Rate", 0);
    g.router.Connect("A", "Output", "B", "Attack", 0); // direct now
    // A now reaches B twice: Rate through the delay vertex, Attack by a direct edge. Finding the
    // direct edge must not hide the delayed record, which is the one to remove here.
    g.router.Disconnect("A", "Output", "B", "Rate", 0);
    EXPECT_EQ(g.router.GetConnections("A", "B"), (std::vector<ModulationRouter::Connection> {{"Attack", 0, "Output"}}));
    // The delay vertex goes with its last connection and leaves just A and B.
    EXPECT_EQ(g.router.GetVertices().size(), 2u);
}

TEST(ModulationRouter, TheGateReachesEveryModule)
{
    Graph g;
    // Set before any module is added, so the router has to pass the gate on to modules that arrive
    // later.
    g.router.SetChannelGate([](uint32_t c) { return c == 0; });
    g.Add("LFO1");
    auto module = std::make_shared<BasicModule>("Voices");
    // Two setters for two channels. They do nothing because the test looks at the input buffers,
    // where the one LFO output may reach channel 0 but is held back from channel 1.
    std::vector<BasicModule::Setter> setters(2, [](const ModBufferHandle&) {});
    module->AddInput("Rate", setters, 2, kChunk);
    g.modules["Voices"] = module;
    g.router.AddModule(module);
    g.router.ConnectAndCommit("LFO1", "Output", "Voices", "Rate", 0);
    g.Chunk();
    EXPECT_TRUE(module->GetInputBuffer("Rate", 0)->valid);
    EXPECT_FALSE(module->GetInputBuffer("Rate", 1)->valid);
}

} // namespace
