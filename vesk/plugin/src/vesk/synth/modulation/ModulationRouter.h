#pragma once

#include "vesk/synth/modulation/BasicModule.h"

#include "kvbase/util/text/String.h"
#include "kvbase/util/threads/CommandPipe.h"
#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Util {
class DataStream;
}

namespace DSP::Vesk {

using ModuleHandle = std::shared_ptr<BasicModule>;
using ModuleList = std::vector<ModuleHandle>;

// Hands a new evaluation order to the audio thread: the step there exchanges the
// contents of the two lists, so the previous order goes back inside the command and
// is released with it on the UI side. It also lets every module of the graph take
// up its pending slot changes, so an input that leaves the order is cleared on the
// audio side at once.
class ModulationTraversalCommand : public Atomic::Command {
public:
    ModulationTraversalCommand(std::shared_ptr<ModuleList> newList, std::shared_ptr<ModuleList> liveList,
                               ModuleList graphModules);

    // Audio thread, real-time safe.
    bool ExecuteHigh() KV_REALTIME override;

private:
    std::shared_ptr<ModuleList> newList_;
    std::shared_ptr<ModuleList> liveList_;
    ModuleList graphModules_;
};

// The modulation graph of one synthesizer element: which module output feeds which
// input slot, kept free of cycles by a pass-through delay module on every feedback
// connection, and the order (every module after those feeding it) that the audio
// thread walks. Editing, queries and Save run on the UI thread; ProcessCommands and
// SetCurrentChannel on the audio thread (real-time safe).
class ModulationRouter {
public:
    enum VertexKind : int32_t { kModuleVertex = 0, kDelayVertex = 1 };

    struct Connection {
        String input;
        int32_t slot = 0;
        String output;
        bool operator==(const Connection&) const = default;
    };

    struct Vertex {
        ModuleHandle module;
        int32_t kind = kModuleVertex;
        String name;
        int32_t depth = 0;
    };

    // The pipe ("ModulationRouter Command Pipe") and the live list belong to the
    // element; the audio thread walks the live list.
    ModulationRouter(Atomic::CommandPipe& pipe, std::shared_ptr<ModuleList> liveList);
    ModulationRouter(const ModulationRouter&) = delete;
    ModulationRouter& operator=(const ModulationRouter&) = delete;
    ~ModulationRouter();

    // UI thread.
    const Vertex* AddModule(const ModuleHandle& module);
    void Connect(const String& source, const String& output, const String& destination, const String& input,
                 int32_t slot);
    void ConnectAndCommit(const String& source, const String& output, const String& destination, const String& input,
                          int32_t slot);
    void Disconnect(const String& source, const String& output, const String& destination, const String& input,
                    int32_t slot);
    void DisconnectInput(const String& module, const String& input, int32_t slot);
    void DisconnectAll();
    void Commit();
    void SetCombineOperation(const String& module, const String& input, int32_t slot, int32_t operation);
    void SetChannelGate(BasicModule::Gate gate);

    // UI thread.
    int32_t GetCombineOperation(const String& module, const String& input, int32_t slot) const;
    int32_t GetOutputType(const String& module, const String& output) const;
    std::vector<String> GetSources(const String& module) const;
    std::vector<String> GetDestinations(const String& module) const;
    std::vector<Connection> GetConnections(const String& source, const String& destination) const;
    // The evaluation order as the UI side keeps it (committed or not).
    std::vector<const Vertex*> GetOrder() const;
    std::vector<const Vertex*> GetVertices() const;

    // UI thread: source, output, destination, input and slot of every connection.
    bool Save(Util::DataStream& stream) const;

    // Audio thread, real-time safe.
    void ProcessCommands() KV_REALTIME;
    void SetCurrentChannel(uint32_t index) KV_REALTIME;

    const std::shared_ptr<ModuleList>& GetLiveList() const { return liveList_; }

private:
    struct Edge {
        Vertex* from = nullptr;
        Vertex* to = nullptr;
        std::vector<Connection> records;
    };

    Vertex* FindVertex(const String& name) const;
    Edge* FindEdge(const Vertex* from, const Vertex* to);
    const Edge* FindEdge(const Vertex* from, const Vertex* to) const;
    bool Reaches(const Vertex* from, const Vertex* target) const;
    bool TakesPart(const Vertex* vertex) const;
    void AppendToOrder(Vertex* vertex);
    void RemoveFromOrder(const Vertex* vertex);
    void RaiseDepths(Vertex* from);
    void RemoveVertex(const Vertex* vertex);

    Atomic::CommandPipe& pipe_;
    std::shared_ptr<ModuleList> liveList_;
    std::vector<std::unique_ptr<Vertex>> vertices_;
    std::vector<Edge> edges_;
    std::vector<Vertex*> order_;
    BasicModule::Gate gate_;
};

} // namespace DSP::Vesk
