/*
 * Holds the modulation graph on the UI thread and publishes it to the audio side as an ordered
 * list of modules. Connecting sets the target module's input slot, records an edge and sorts the
 * connected vertices by depth, so that a source stands before what it feeds. A connection that
 * would close a loop starts from a new delay vertex instead, which keeps the graph free of cycles.
 * Connect and DisconnectAll need a following Commit, whose command swaps the list in and lets the
 * modules apply their pending changes; Disconnect commits by itself.
 */
#include "vesk/synth/modulation/ModulationRouter.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/DataStream.h"

#include <algorithm>
#include <deque>

namespace DSP::Vesk {

namespace {

// Given for a module that is not in the graph; the routing controller compares against the same
// number.
constexpr int32_t kNoSourceType = 7;
constexpr int32_t kHighestOperation = 3;

bool IsSlot(int32_t slot)
{
    return slot >= 0 && uint32_t(slot) < ModuleInput::kSlotCount;
}

} // namespace

ModulationTraversalCommand::ModulationTraversalCommand(std::shared_ptr<ModuleList> newList,
                                                       std::shared_ptr<ModuleList> liveList, ModuleList graphModules)
    : newList_(std::move(newList)), liveList_(std::move(liveList)), graphModules_(std::move(graphModules))
{
}

bool ModulationTraversalCommand::ExecuteHigh() KV_REALTIME
{
    // Swapping the vectors' contents neither allocates nor frees, and the old list stays in the
    // command. The shared list object itself remains the same, which SetCurrentChannel relies on.
    if (newList_ && liveList_ && newList_ != liveList_)
        newList_->swap(*liveList_);
    // Covers the whole graph and not just the ordered list, because a module that has lost its
    // last connection has left the list but still has that change to apply.
    for (const ModuleHandle& module : graphModules_)
        module->ApplyPendingChanges();
    return false;
}

// The live list is shared with the caller. The router only reads it or passes it on; its contents
// change when a posted command runs.
ModulationRouter::ModulationRouter(Atomic::CommandPipe& pipe, std::shared_ptr<ModuleList> liveList)
    : pipe_(pipe), liveList_(std::move(liveList))
{
}

ModulationRouter::~ModulationRouter() = default;

const ModulationRouter::Vertex* ModulationRouter::AddModule(const ModuleHandle& module)
{
    if (!module)
        return nullptr;
    // A gate set before the module was added is handed on here.
    if (gate_)
        module->SetChannelGate(gate_);
    // Each vertex is allocated on its own, so the raw pointers in edges_ and order_ stay valid
    // when the vector grows.
    vertices_.push_back(std::make_unique<Vertex>(Vertex {module, kModuleVertex, module->GetName(), 0}));
    return vertices_.back().get();
}

ModulationRouter::Vertex* ModulationRouter::FindVertex(const String& name) const
{
    // Delay modules carry ":delay" in their own names, so only module vertices match.
    for (const auto& vertex : vertices_)
        if (vertex->module && vertex->module->GetName() == name)
            return vertex.get();
    return nullptr;
}

ModulationRouter::Edge* ModulationRouter::FindEdge(const Vertex* from, const Vertex* to)
{
    for (Edge& edge : edges_)
        if (edge.from == from && edge.to == to)
            return &edge;
    return nullptr;
}

const ModulationRouter::Edge* ModulationRouter::FindEdge(const Vertex* from, const Vertex* to) const
{
    // Const is cast away only to share the search, which changes nothing.
    return const_cast<ModulationRouter*>(this)->FindEdge(from, to);
}

// A breadth-first search along the edges, with seen keeping a vertex from being queued twice. A
// vertex reaches itself, so routing a module into itself also counts as a loop.
bool ModulationRouter::Reaches(const Vertex* from, const Vertex* target) const
{
    std::vector<const Vertex*> seen {from};
    std::deque<const Vertex*> queue {from};
    while (!queue.empty()) {
        const Vertex* at = queue.front();
        queue.pop_front();
        if (at == target)
            return true;
        for (const Edge& edge : edges_) {
            if (edge.from != at || std::find(seen.begin(), seen.end(), edge.to) != seen.end())
                continue;
            seen.push_back(edge.to);
            queue.push_back(edge.to);
        }
    }
    return false;
}

// Tells whether a vertex belongs in order_, which holds only vertices with at least one edge, each
// of them once.
bool ModulationRouter::TakesPart(const Vertex* vertex) const
{
    return std::any_of(edges_.begin(), edges_.end(),
                       [&](const Edge& edge) { return edge.from == vertex || edge.to == vertex; });
}

void ModulationRouter::AppendToOrder(Vertex* vertex)
{
    if (std::find(order_.begin(), order_.end(), vertex) == order_.end())
        order_.push_back(vertex);
}

void ModulationRouter::RemoveFromOrder(const Vertex* vertex)
{
    auto it = std::find(order_.begin(), order_.end(), vertex);
    if (it != order_.end())
        order_.erase(it);
}

void ModulationRouter::RaiseDepths(Vertex* from)
{
    // The graph has no cycle (feedback runs through delay vertices), so this ends.
    std::vector<Vertex*> work {from};
    while (!work.empty()) {
        Vertex* at = work.back();
        work.pop_back();
        for (const Edge& edge : edges_) {
            // Moves a target below its feeder and carries the change onward: if a vertex at depth
            // 2 starts to feed one at depth 1, that one goes to 3, and what it feeds at 3 or less
            // goes to 4. Depths are not lowered on a disconnect, and the order stays valid because
            // each remaining edge still leads to a greater depth.
            if (edge.from == at && edge.to->depth <= at->depth) {
                edge.to->depth = at->depth + 1;
                work.push_back(edge.to);
            }
        }
    }
}

void ModulationRouter::RemoveVertex(const Vertex* vertex)
{
    // Edges and order_ hold raw pointers to the vertex, so they are cleared before it is
    // destroyed. The caller's pointer is dead afterwards.
    edges_.erase(std::remove_if(edges_.begin(), edges_.end(),
                                [&](const Edge& edge) { return edge.from == vertex || edge.to == vertex; }),
                 edges_.end());
    RemoveFromOrder(vertex);
    vertices_.erase(std::remove_if(vertices_.begin(), vertices_.end(),
                                   [&](const std::unique_ptr<Vertex>& v) { return v.get() == vertex; }),
                    vertices_.end());
}

void ModulationRouter::Connect(const String& source, const String& output, const String& destination,
                               const String& input, int32_t slot)
{
    Vertex* s = FindVertex(source);
    Vertex* d = FindVertex(destination);
    if (!s || !d || !IsSlot(slot))
        return;
    // The checks stand before the first change, so a refused connection leaves the graph and the
    // module as they were.
    if (!s->module->HasOutput(output) || !d->module->HasInput(input))
        return;
    Vertex* feeding = s;
    // If the destination already leads to the source, a direct edge would close a loop and
    // RaiseDepths would not end. The delay vertex gets no incoming edge, which breaks the loop. It
    // carries the source's name, so that saving and disconnecting can trace it back.
    if (Reaches(d, s)) {
        auto delay = std::make_shared<DelayModule>(s->name + ":delay", s->module->GetOutputChannels(output));
        vertices_.push_back(std::make_unique<Vertex>(Vertex {delay, kDelayVertex, s->name, 0}));
        feeding = vertices_.back().get();
    }
    ModuleInput::ConnectionMessage message;
    // DisconnectInput later splits the slot's label at the colon, so it names the real source even
    // when a delay vertex feeds the input.
    message.label = source + ":" + output;
    message.sourceChannels = s->module->GetOutputChannels(output);
    message.sourceMonitor = s->module->GetOutputMonitor(output);
    const auto [low, high] = s->module->GetOutputRange(output);
    message.min = low;
    message.max = high;
    d->module->ConnectInput(input, uint32_t(slot), message);

    Edge* edge = FindEdge(feeding, d);
    // Two vertices share one edge with a record per connection, so a source feeding two inputs of
    // one module has one edge with two records.
    if (!edge) {
        edges_.push_back(Edge {feeding, d, {}});
        edge = &edges_.back();
    }
    edge->records.push_back(Connection {input, slot, output});
    AppendToOrder(feeding);
    AppendToOrder(d);
    // RaiseDepths walks edges_, so the new edge has to be stored before this call, and the sort
    // below needs the depths it sets.
    RaiseDepths(feeding);
    // Insertion sort: stable and without a temporary buffer, over a few dozen vertices.
    for (size_t i = 1; i < order_.size(); ++i)
        for (size_t j = i; j > 0 && order_[j]->depth < order_[j - 1]->depth; --j)
            std::swap(order_[j], order_[j - 1]);
}

void ModulationRouter::ConnectAndCommit(const String& source, const String& output, const String& destination,
                                        const String& input, int32_t slot)
{
    Connect(source, output, destination, input, slot);
    Commit();
}

void ModulationRouter::Disconnect(const String& source, const String& output, const String& destination,
                                  const String& input, int32_t slot)
{
    Vertex* s = FindVertex(source);
    Vertex* d = FindVertex(destination);
    if (!s || !d)
        return;
    const Connection record {input, slot, output};
    auto holds = [&](const Edge* edge) {
        return edge && std::find(edge->records.begin(), edge->records.end(), record) != edge->records.end();
    };
    Vertex* feeding = nullptr;
    if (holds(FindEdge(s, d))) {
        feeding = s;
    } else {
        // A feedback connection runs from a delay vertex named after the source.
        // It is looked for even beside a direct edge that lacks the record, so that
        // a delayed connection can always be removed.
        for (const auto& vertex : vertices_) {
            if (vertex->kind == kDelayVertex && vertex->name == source && holds(FindEdge(vertex.get(), d))) {
                feeding = vertex.get();
                break;
            }
        }
    }
    if (!feeding)
        return;
    d->module->DisconnectInput(input, uint32_t(slot));
    Edge* edge = FindEdge(feeding, d);
    // Only this record goes; the edge stays as long as it has others.
    edge->records.erase(std::remove(edge->records.begin(), edge->records.end(), record), edge->records.end());
    // The edge pointer points into the vector's own storage, so its distance from the start is the
    // index to erase.
    if (edge->records.empty())
        edges_.erase(edges_.begin() + (edge - edges_.data()));
    // A delay vertex is made for a single connection and goes with it. A module vertex stays in
    // the graph for later connections and only leaves the order once it has no edge.
    if (feeding->kind == kDelayVertex) {
        RemoveVertex(feeding);
    } else if (!TakesPart(feeding)) {
        RemoveFromOrder(feeding);
    }
    if (!TakesPart(d))
        RemoveFromOrder(d);
    // Reached only when a connection was removed; the early returns post nothing.
    Commit();
}

void ModulationRouter::DisconnectInput(const String& module, const String& input, int32_t slot)
{
    const Vertex* vertex = FindVertex(module);
    if (!vertex || !IsSlot(slot))
        return;
    // The label leads back to the source: for "ENV4:Output" the colon is at index 4, so Left gives
    // "ENV4" and Mid from 5 gives "Output". An empty label means the slot is free and there is
    // nothing to do.
    const String label = vertex->module->GetSlotLabel(input, uint32_t(slot));
    if (label.IsEmpty())
        return;
    const checked_value<unsigned> colon = label.IndexOf(':');
    if (!colon.IsValid())
        return;
    Disconnect(label.Left(*colon), label.Mid(*colon + 1), module, input, slot);
}

void ModulationRouter::DisconnectAll()
{
    // The modules are told first, while the records still say which slots were in use.
    for (Edge& edge : edges_) {
        for (const Connection& record : edge.records)
            edge.to->module->DisconnectInput(record.input, uint32_t(record.slot));
        edge.records.clear();
    }
    // Edges may start at delay vertices, so they go before those are destroyed. Module vertices
    // stay and can be connected again.
    edges_.clear();
    vertices_.erase(std::remove_if(vertices_.begin(), vertices_.end(),
                                   [](const std::unique_ptr<Vertex>& v) { return v->kind == kDelayVertex; }),
                    vertices_.end());
    order_.clear();
}

void ModulationRouter::Commit()
{
    // Both lists are allocated and filled here, which leaves the command a swap and a walk over
    // the modules.
    auto list = std::make_shared<ModuleList>();
    list->reserve(order_.size());
    for (const Vertex* vertex : order_)
        list->push_back(vertex->module);
    ModuleList graph;
    graph.reserve(vertices_.size());
    for (const auto& vertex : vertices_) {
        vertex->module->ReleaseRetiredSources();
        graph.push_back(vertex->module);
    }
    pipe_.PostToHigh(new ModulationTraversalCommand(std::move(list), liveList_, std::move(graph)));
}

void ModulationRouter::SetCombineOperation(const String& module, const String& input, int32_t slot, int32_t operation)
{
    // The cast turns a negative number into a very large one, so one comparison guards both ends:
    // 0 to 3 pass, -1 and 4 do not.
    if (uint32_t(operation) > uint32_t(kHighestOperation))
        return;
    const Vertex* vertex = FindVertex(module);
    if (vertex && IsSlot(slot))
        vertex->module->SetSlotOperation(input, uint32_t(slot), operation);
}

void ModulationRouter::SetChannelGate(BasicModule::Gate gate)
{
    gate_ = std::move(gate);
    for (const auto& vertex : vertices_)
        vertex->module->SetChannelGate(gate_);
}

int32_t ModulationRouter::GetCombineOperation(const String& module, const String& input, int32_t slot) const
{
    const Vertex* vertex = FindVertex(module);
    return vertex && IsSlot(slot) ? vertex->module->GetSlotOperation(input, uint32_t(slot)) : 0;
}

int32_t ModulationRouter::GetOutputType(const String& module, const String& output) const
{
    const Vertex* vertex = FindVertex(module);
    return vertex ? vertex->module->GetOutputType(output) : kNoSourceType;
}

std::vector<String> ModulationRouter::GetSources(const String& module) const
{
    std::vector<String> names;
    const Vertex* target = FindVertex(module);
    if (!target)
        return names;
    for (const Edge& edge : edges_)
        if (edge.to == target)
            names.push_back(edge.from->name);
    // std::unique drops only neighbouring duplicates, so the names are sorted first. A source with
    // both a direct and a delayed edge then appears once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<String> ModulationRouter::GetDestinations(const String& module) const
{
    std::vector<String> names;
    for (const Edge& edge : edges_)
        if (edge.from->name == module)
            names.push_back(edge.to->name);
    return names;
}

std::vector<ModulationRouter::Connection> ModulationRouter::GetConnections(const String& source,
                                                                           const String& destination) const
{
    std::vector<Connection> records;
    const Vertex* s = FindVertex(source);
    const Vertex* d = FindVertex(destination);
    if (!s || !d)
        return records;
    // Direct records come first, then those running through delay vertices. The result is a copy,
    // so a caller may disconnect while going through it.
    if (const Edge* edge = FindEdge(s, d))
        records = edge->records;
    for (const Edge& edge : edges_)
        if (edge.to == d && edge.from->kind == kDelayVertex && edge.from->name == source)
            records.insert(records.end(), edge.records.begin(), edge.records.end());
    return records;
}

std::vector<const ModulationRouter::Vertex*> ModulationRouter::GetOrder() const
{
    // A snapshot of pointers the router still owns; those to delay vertices end when their
    // connection is removed.
    return std::vector<const Vertex*>(order_.begin(), order_.end());
}

std::vector<const ModulationRouter::Vertex*> ModulationRouter::GetVertices() const
{
    std::vector<const Vertex*> list;
    for (const auto& vertex : vertices_)
        list.push_back(vertex.get());
    return list;
}

bool ModulationRouter::Save(Util::DataStream& stream) const
{
    try {
        for (const Edge& edge : edges_) {
            for (const Connection& record : edge.records) {
                // A delayed connection is written under its real source. On loading, Connect works
                // out afresh whether a delay is needed.
                stream.WriteString(edge.from->name);
                stream.WriteString(record.output);
                stream.WriteString(edge.to->name);
                stream.WriteString(record.input);
                stream << record.slot;
            }
        }
    } catch (const Util::Exception::DataStreamIO&) {
        // Records written before the failure remain in the stream.
        return false;
    }
    return true;
}

void ModulationRouter::ProcessCommands() KV_REALTIME
{
    pipe_.Suspend();
}

void ModulationRouter::SetCurrentChannel(uint32_t index) KV_REALTIME
{
    // The audio side walks its own list: the vertices belong to the UI thread.
    for (const ModuleHandle& module : *liveList_)
        module->SetCurrentChannel(index);
}

} // namespace DSP::Vesk
