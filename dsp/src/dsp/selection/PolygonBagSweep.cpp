// The set operation of PolygonBag: a plane sweep from the top (largest y) down
// that finds every crossing, labels each region by membership in the bag and in
// the drawn loops, keeps the boundary edges of the wanted region and grows them
// into chains (a left and a right side each, both starting where the chain was
// opened) that become the result's loops.

#include "dsp/selection/PolygonBag.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <set>
#include <unordered_map>

namespace Math {

namespace {

using Loop = PolygonBag::Loop;
using SetOp = PolygonBag::SetOp;

constexpr double kOrderTolerance = 1e-9;
constexpr double kCrossTolerance = 1e-8;
constexpr double kSnapTolerance = 1e-12;
constexpr int32_t kNoLoop = -100000;

enum Kind : int32_t { kCrossing = 0, kEnd = 1, kStart = 2 };
enum Tri : int8_t { kUnset = -1, kNo = 0, kYes = 1 };
enum class EdgeClass { Interior, Left, Right };
enum class Code { None, Proper, Vertex, Overlap };

struct EdgeId {
    int32_t loop = kNoLoop;
    uint32_t seg = 0;
    bool operator==(const EdgeId&) const = default;
};

bool IdLess(EdgeId a, EdgeId b)
{
    return a.loop < b.loop || (a.loop == b.loop && a.seg < b.seg);
}

// Sweep order: y descending, then x ascending.
bool SweepBefore(const FloatPoint& a, const FloatPoint& b)
{
    return a.y > b.y || (a.y == b.y && a.x < b.x);
}

double Cross(const FloatPoint& o, const FloatPoint& a, const FloatPoint& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The cross product of o->a and o->b over their lengths when either is shorter
// than 1: an edge far shorter than the tolerances would otherwise look parallel
// to every other. Zero when either vector is.
double DirectionCross(const FloatPoint& o, const FloatPoint& a, const FloatPoint& b)
{
    const double c = Cross(o, a, b);
    const double la = std::hypot(a.x - o.x, a.y - o.y);
    const double lb = std::hypot(b.x - o.x, b.y - o.y);
    if (la == 0.0 || lb == 0.0)
        return 0.0;
    return la < 1.0 || lb < 1.0 ? c / (std::min(la, 1.0) * std::min(lb, 1.0)) : c;
}

struct SweepEvent {
    FloatPoint p;
    int32_t loop = 0;
    uint32_t seg = 0;
    int32_t kind = 0;
};

struct EventLess {
    bool operator()(const SweepEvent& a, const SweepEvent& b) const
    {
        if (a.p.y != b.p.y)
            return a.p.y > b.p.y;
        if (a.p.x != b.p.x)
            return a.p.x < b.p.x;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.loop != b.loop)
            return a.loop < b.loop;
        return a.seg < b.seg;
    }
};

struct Flags {
    int8_t drawn = kUnset;
    int8_t bag = kUnset;
};

// An edge crossing the sweep line. The set orders by geometry alone; the chain
// and the flags of the region to its right ride along.
struct ActiveEdge {
    explicit ActiveEdge(EdgeId edge) : id(edge) {}
    EdgeId id;
    mutable int32_t chain = -1;
    mutable Flags flags;
};

struct Chain {
    Loop left;
    Loop right;
    EdgeId leftEnd;
    EdgeId rightEnd;
    std::vector<int32_t> holes;
    bool alive = true;
};

class Sweep;

struct EdgeLess {
    const Sweep* sweep;
    bool operator()(const ActiveEdge& a, const ActiveEdge& b) const;
};

using EdgeSet = std::set<ActiveEdge, EdgeLess>;

class Sweep {
public:
    Sweep(const PolygonBag& bag, const std::vector<Loop>& drawn, SetOp op)
        : bag_(bag), op_(op), active_(EdgeLess {this}), atE_(EdgeLess {this})
    {
        drawn_.reserve(drawn.size());
        for (const Loop& loop : drawn) {
            drawn_.push_back(loop);
            if (!loop.empty() && !(loop.back() == loop.front()))
                drawn_.back().push_back(loop.front());
        }
        uint32_t edges = 0;
        for (const Loop& loop : bag.GetEdgeLoops()) {
            bagBase_.push_back(edges);
            edges += static_cast<uint32_t>(loop.size());
        }
        for (const Loop& loop : drawn_) {
            drawnBase_.push_back(edges);
            edges += static_cast<uint32_t>(loop.size());
        }
        edges_.resize(edges);
        // Two events per edge at most: one allocation, not a doubling series.
        initial_.reserve(2 * std::size_t(edges));
    }

    bool Run(PolygonBag& result);
    bool Less(EdgeId a, EdgeId b) const;

private:
    std::size_t Index(EdgeId e) const
    {
        return e.loop < 0 ? drawnBase_[static_cast<std::size_t>(-1 - e.loop)] + e.seg
                          : bagBase_[static_cast<std::size_t>(e.loop)] + e.seg;
    }
    const FloatPoint* Cached(EdgeId e) const
    {
        const EdgeData& d = edges_[Index(e)];
        return d.cached ? &d.cachePoint : nullptr;
    }
    void Cache(EdgeId e, const FloatPoint& p)
    {
        EdgeData& d = edges_[Index(e)];
        d.cachePoint = p;
        d.cached = true;
    }
    bool IsLive(EdgeId e) const { return edges_[Index(e)].live != nullptr; }
    const Loop& LoopOf(EdgeId e) const
    {
        return e.loop < 0 ? drawn_[static_cast<std::size_t>(-1 - e.loop)]
                          : bag_.GetEdgeLoops()[static_cast<std::size_t>(e.loop)];
    }
    // Upper (first in sweep order) and lower endpoint of the edge.
    void Ends(EdgeId e, FloatPoint& upper, FloatPoint& lower) const
    {
        const EdgeData& d = edges_[Index(e)];
        upper = d.upper;
        lower = d.lower;
    }
    double XAt(EdgeId e) const;
    Code Intersect(EdgeId e1, EdgeId e2, FloatPoint& point) const;
    bool Meet(EdgeId a, EdgeId b, FloatPoint& point) const { return Intersect(a, b, point) != Code::None; }
    bool Passes(EdgeId e, const FloatPoint& p) const
    {
        FloatPoint u, l;
        Ends(e, u, l);
        return std::fabs(Cross(u, l, p)) <= kCrossTolerance;
    }
    EdgeClass Classify(const ActiveEdge& e) const;
    static Flags Flip(Flags f, EdgeId e)
    {
        if (e.loop < 0)
            f.drawn = f.drawn == kYes ? kNo : kYes;
        else
            f.bag = f.bag == kYes ? kNo : kYes;
        return f;
    }

    void AddEvents(int32_t loopId, const Loop& loop);
    // Sorts the inputs' events; false when the drawing's are not all distinct.
    bool SortEvents();
    bool HasEvents() const { return next_ < initial_.size() || !events_.empty(); }
    const SweepEvent& FirstEvent() const
    {
        if (next_ >= initial_.size())
            return *events_.begin();
        if (events_.empty() || !EventLess()(*events_.begin(), initial_[next_]))
            return initial_[next_];
        return *events_.begin();
    }
    void PopFirst()
    {
        if (next_ < initial_.size() && (events_.empty() || !EventLess()(*events_.begin(), initial_[next_])))
            ++next_;
        else
            events_.erase(events_.begin());
    }
    void AddCrossing(const FloatPoint& p, EdgeId a, EdgeId b)
    {
        events_.insert(SweepEvent {p, a.loop, a.seg, kCrossing});
        events_.insert(SweepEvent {p, b.loop, b.seg, kCrossing});
    }
    EdgeSet::iterator InsertActive(EdgeId id)
    {
        auto [it, inserted] = active_.insert(ActiveEdge {id});
        if (inserted)
            edges_[Index(id)].live = &*it;
        return inserted ? it : active_.end();
    }
    void MoveToAtE(EdgeSet::iterator it)
    {
        atE_.insert(*it);
        edges_[Index(it->id)].live = nullptr;
        active_.erase(it);
    }
    const ActiveEdge* FindLive(EdgeId id) const;

    int32_t NewChain(const FloatPoint& e)
    {
        chains_.push_back(Chain {{e}, {e}, {}, {}, {}, true});
        topLevel_.push_back(static_cast<int32_t>(chains_.size() - 1));
        return static_cast<int32_t>(chains_.size() - 1);
    }
    bool CloseBand(const ActiveEdge& left, const ActiveEdge& right, const FloatPoint& e);
    bool ClosePocket(const ActiveEdge& right, const ActiveEdge& left, const FloatPoint& e,
                     EdgeSet::iterator searchFrom);
    bool Absorb(int32_t into, int32_t other, Loop Chain::*side, Loop Chain::*farSide, EdgeId Chain::*end,
                const FloatPoint& e);
    void MoveHoles(int32_t from, int32_t to)
    {
        std::vector<int32_t>& dst = chains_[static_cast<std::size_t>(to)].holes;
        std::vector<int32_t>& src = chains_[static_cast<std::size_t>(from)].holes;
        dst.insert(dst.end(), src.begin(), src.end());
        src.clear();
    }
    bool Assemble(PolygonBag& result) const;

    // The sweep at one point E: its events by kind, the edges that leave the active set to enter
    // again and those that enter. Kept from point to point, so that its lists keep their room.
    struct Stop {
        FloatPoint e;
        EdgeId probe; // the first event's edge
        std::vector<EdgeId> crossings, ends, starts, reinsert, fresh;
    };
    // The nearest active edges either side of E that do not pass through it.
    struct Neighbours {
        bool hasLeft = false, hasRight = false;
        EdgeId leftId, rightId;
        EdgeSet::iterator left, right; // found again after the edges at E entered
    };
    // The boundary edges at E whose band is still open, one of each side at most.
    struct Unmatched {
        const ActiveEdge* left = nullptr;
        const ActiveEdge* right = nullptr;
    };
    // The steps at one point, in order; false where the inputs are not as the sweep needs them.
    void AddInputEvents();
    void TakeEvents(Stop& stop);
    bool LeaveActive(Stop& stop);
    bool FindNeighbours(Stop& stop, Neighbours& around);
    bool CloseBands(const FloatPoint& e, Unmatched& open);
    bool EnterAfresh(Stop& stop);
    bool RefindNeighbours(Neighbours& around);
    bool JoinFresh(const FloatPoint& e, const Neighbours& around, Unmatched& open);
    bool ContinueOpenBands(const FloatPoint& e, const Neighbours& around, Unmatched& open);
    bool PairIntoChains(const FloatPoint& e, EdgeSet::iterator first);
    bool CloseAmongOld(const FloatPoint& e, const Neighbours& around, const Unmatched& open);

    const PolygonBag& bag_;
    std::vector<Loop> drawn_;
    SetOp op_;
    // The inputs' events, sorted once, and the crossings found on the way.
    std::vector<SweepEvent> initial_;
    std::size_t next_ = 0;
    std::set<SweepEvent, EventLess> events_;
    EdgeSet active_;
    EdgeSet atE_;
    // Per edge, by dense index: its endpoints in sweep order, the active-set entry
    // and the crossing cache, side by side as the ordering reads them together.
    struct EdgeData {
        FloatPoint upper;
        FloatPoint lower;
        FloatPoint cachePoint;
        const ActiveEdge* live = nullptr;
        bool cached = false;
    };
    std::vector<uint32_t> bagBase_;
    std::vector<uint32_t> drawnBase_;
    std::vector<EdgeData> edges_;
    std::vector<Chain> chains_;
    std::vector<int32_t> topLevel_;
    FloatPoint position_;
    // The fresh edges at a point, left to right, and which of them a chain has taken.
    std::vector<const ActiveEdge*> group_;
    std::vector<bool> used_;
};

bool EdgeLess::operator()(const ActiveEdge& a, const ActiveEdge& b) const
{
    return sweep->Less(a.id, b.id);
}

double Sweep::XAt(EdgeId e) const
{
    const EdgeData& d = edges_[Index(e)];
    if (d.cached && d.cachePoint.y == position_.y)
        return d.cachePoint.x;
    const FloatPoint& u = d.upper;
    const FloatPoint& l = d.lower;
    if (u.y == l.y)
        return position_.x;
    return u.x + (position_.y - u.y) * (l.x - u.x) / (l.y - u.y);
}

bool Sweep::Less(EdgeId a, EdgeId b) const
{
    if (a == b)
        return false;
    const double xa = XAt(a);
    const double xb = XAt(b);
    if (std::fabs(xa - xb) > kOrderTolerance)
        return xa < xb;

    FloatPoint ua, la, ub, lb;
    Ends(a, ua, la);
    Ends(b, ub, lb);
    const bool collinear = std::fabs(DirectionCross(la, lb, ub)) <= kCrossTolerance &&
                           std::fabs(DirectionCross(la, lb, ua)) <= kCrossTolerance &&
                           std::fabs(DirectionCross(ua, ub, lb)) <= kCrossTolerance;
    if (collinear) {
        if (ua.y != ub.y)
            return ua.y > ub.y;
        if (ua.x != ub.x)
            return ua.x < ub.x;
        if (la.y != lb.y)
            return la.y > lb.y;
        if (la.x != lb.x)
            return la.x < lb.x;
        return IdLess(a, b);
    }

    FloatPoint meet;
    const FloatPoint* ca = Cached(a);
    const FloatPoint* cb = Cached(b);
    if (ca && cb && *ca == *cb) {
        meet = *ca;
    } else if (!Meet(a, b, meet)) {
        if (xa != xb)
            return xa < xb;
        return IdLess(a, b);
    }

    if (meet == la || meet == lb) {
        const double c = DirectionCross(meet, ub, ua);
        if (c > kCrossTolerance)
            return true;
        if (c < -kCrossTolerance)
            return false;
        return IdLess(a, b);
    }
    const double c = DirectionCross(meet, la, lb);
    if (std::fabs(c) <= kOrderTolerance)
        return IdLess(a, b);
    if (SweepBefore(position_, meet))
        return c < 0.0;
    return c >= 0.0;
}

Code Sweep::Intersect(EdgeId e1, EdgeId e2, FloatPoint& point) const
{
    // The same answer whichever way round the edges come.
    if (IdLess(e2, e1))
        std::swap(e1, e2);
    const Loop& l1 = LoopOf(e1);
    const Loop& l2 = LoopOf(e2);
    const FloatPoint& a = l1[e1.seg];
    const FloatPoint& b = l1[e1.seg + 1];
    const FloatPoint& c = l2[e2.seg];
    const FloatPoint& d = l2[e2.seg + 1];

    const double den = a.x * (d.y - c.y) + b.x * (c.y - d.y) + d.x * (b.y - a.y) + c.x * (a.y - b.y);
    if (den == 0.0) {
        if (std::fabs(Cross(a, b, c)) > kCrossTolerance)
            return Code::None;
        auto within = [](const FloatPoint& p, const FloatPoint& s0, const FloatPoint& s1) {
            if (s0.x != s1.x)
                return p.x >= std::min(s0.x, s1.x) && p.x <= std::max(s0.x, s1.x);
            return p.y >= std::min(s0.y, s1.y) && p.y <= std::max(s0.y, s1.y);
        };
        if (!within(c, a, b) && !within(d, a, b) && !within(a, c, d))
            return Code::None;
        bool found = false;
        for (const FloatPoint* p : {&a, &b, &c, &d}) {
            if (within(*p, a, b) && within(*p, c, d) && (!found || SweepBefore(*p, point))) {
                point = *p;
                found = true;
            }
        }
        return found ? Code::Overlap : Code::None;
    }
    if (a == c || a == d) {
        point = a;
        return Code::Vertex;
    }
    if (b == c || b == d) {
        point = b;
        return Code::Vertex;
    }
    const double sNum = a.x * (d.y - c.y) + c.x * (a.y - d.y) + d.x * (c.y - a.y);
    const double tNum = -(a.x * (c.y - b.y) + b.x * (a.y - c.y) + c.x * (b.y - a.y));
    const double s = sNum / den;
    const double t = tNum / den;
    if (s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0) {
        point.x = std::fabs(d.x - c.x) <= std::fabs(b.x - a.x) ? c.x + t * (d.x - c.x) : a.x + s * (b.x - a.x);
        point.y = std::fabs(d.y - c.y) <= std::fabs(b.y - a.y) ? c.y + t * (d.y - c.y) : a.y + s * (b.y - a.y);
        // A crossing that rounding puts next to an endpoint (an edge through a
        // vertex whose coordinates were themselves computed) is that vertex: a
        // second point a few units in the last place away would pinch the region
        // there without touching it.
        for (const FloatPoint* end : {&a, &b, &c, &d}) {
            const double reach = kSnapTolerance * std::max({1.0, std::fabs(end->x), std::fabs(end->y)});
            if (std::fabs(point.x - end->x) <= reach && std::fabs(point.y - end->y) <= reach) {
                point = *end;
                return Code::Vertex;
            }
        }
        return Code::Proper;
    }
    if (s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0)
        return Code::None;
    // A parameter at 0 or 1: the endpoint it names, whether the numerator said so
    // exactly (a vertex) or only the division did.
    if (s == 0.0)
        point = a;
    else if (s == 1.0)
        point = b;
    else if (t == 0.0)
        point = c;
    else
        point = d;
    return Code::Vertex;
}

EdgeClass Sweep::Classify(const ActiveEdge& e) const
{
    if (e.flags.drawn == kUnset || e.flags.bag == kUnset)
        return EdgeClass::Interior;
    const bool d = e.flags.drawn == kYes;
    const bool b = e.flags.bag == kYes;
    const bool drawnEdge = e.id.loop < 0;
    using C = EdgeClass;
    switch (op_) {
    case SetOp::Intersection:
        if (d && b)
            return C::Left;
        if (d)
            return drawnEdge ? C::Interior : C::Right;
        if (b)
            return drawnEdge ? C::Right : C::Interior;
        return C::Interior;
    case SetOp::Union:
        if (d && b)
            return C::Interior;
        if (d)
            return drawnEdge ? C::Left : C::Interior;
        if (b)
            return drawnEdge ? C::Interior : C::Left;
        return C::Right;
    case SetOp::Subtraction:
        if (d && b)
            return drawnEdge ? C::Right : C::Interior;
        if (d)
            return C::Interior;
        if (b)
            return C::Left;
        return drawnEdge ? C::Interior : C::Right;
    case SetOp::ExclusiveOr:
        return d == b ? C::Right : C::Left;
    }
    return C::Interior;
}

void Sweep::AddEvents(int32_t loopId, const Loop& loop)
{
    for (std::size_t k = 0; k + 1 < loop.size(); ++k) {
        const FloatPoint& p = loop[k];
        const FloatPoint& q = loop[k + 1];
        if (p == q)
            continue;
        const bool pFirst = SweepBefore(p, q);
        const uint32_t seg = static_cast<uint32_t>(k);
        EdgeData& d = edges_[Index(EdgeId {loopId, seg})];
        d.upper = pFirst ? p : q;
        d.lower = pFirst ? q : p;
        // In loop order, so that a chain of vertices monotone in sweep order gives
        // one sorted (or reversed) run of events for the sort below.
        initial_.push_back(SweepEvent {p, loopId, seg, pFirst ? kStart : kEnd});
        initial_.push_back(SweepEvent {q, loopId, seg, pFirst ? kEnd : kStart});
    }
}

// A natural merge sort: the loops' events arrive as runs along their monotone chains.
// Events the order calls equal are the same edge's same end, so any sort gives one
// sequence.
void SortInRuns(std::vector<SweepEvent>& events)
{
    EventLess less;
    const std::size_t n = events.size();
    std::vector<std::size_t> bounds {0};
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        if (j < n && less(events[j], events[i])) {
            while (j + 1 < n && less(events[j + 1], events[j]))
                ++j;
            ++j;
            std::reverse(events.begin() + std::ptrdiff_t(i), events.begin() + std::ptrdiff_t(j));
        } else {
            while (j < n && !less(events[j], events[j - 1]))
                ++j;
        }
        bounds.push_back(j);
        i = j;
    }
    if (bounds.size() <= 2)
        return;
    std::vector<SweepEvent> merged(n);
    std::vector<std::size_t> next;
    while (bounds.size() > 2) {
        next.assign(1, 0);
        std::size_t k = 0;
        for (; k + 2 < bounds.size(); k += 2) {
            const auto at = [&](std::size_t b) { return events.begin() + std::ptrdiff_t(bounds[b]); };
            std::merge(at(k), at(k + 1), at(k + 1), at(k + 2), merged.begin() + std::ptrdiff_t(bounds[k]), less);
            next.push_back(bounds[k + 2]);
        }
        if (k + 1 < bounds.size()) {
            std::copy(events.begin() + std::ptrdiff_t(bounds[k]), events.begin() + std::ptrdiff_t(bounds[k + 1]),
                      merged.begin() + std::ptrdiff_t(bounds[k]));
            next.push_back(bounds[k + 1]);
        }
        events.swap(merged);
        bounds.swap(next);
    }
}

bool Sweep::SortEvents()
{
    EventLess less;
    SortInRuns(initial_);
    auto same = [&less](const SweepEvent& a, const SweepEvent& b) { return !less(a, b) && !less(b, a); };
    for (std::size_t i = 1; i < initial_.size(); ++i) {
        if (initial_[i].loop < 0 && same(initial_[i - 1], initial_[i]))
            return false;
    }
    // A loop shared by two polygons gives its events twice.
    initial_.erase(std::unique(initial_.begin(), initial_.end(), same), initial_.end());
    return true;
}

const ActiveEdge* Sweep::FindLive(EdgeId id) const
{
    if (const ActiveEdge* live = edges_[Index(id)].live)
        return live;
    for (const ActiveEdge& e : atE_) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

// A left-boundary edge meets a right-boundary edge at the bottom of a result band.
bool Sweep::CloseBand(const ActiveEdge& left, const ActiveEdge& right, const FloatPoint& e)
{
    if (left.chain < 0 || right.chain < 0)
        return false;
    Chain& a = chains_[static_cast<std::size_t>(left.chain)];
    if (left.chain == right.chain) {
        a.left.push_back(e);
        a.right.push_back(e);
        return true;
    }
    return Absorb(left.chain, right.chain, &Chain::left, &Chain::right, &Chain::leftEnd, e);
}

// An unmatched right-boundary edge meets an unmatched left-boundary edge: the
// outside pocket between them ends here.
bool Sweep::ClosePocket(const ActiveEdge& right, const ActiveEdge& left, const FloatPoint& e,
                        EdgeSet::iterator searchFrom)
{
    if (left.chain < 0 || right.chain < 0)
        return false;
    if (left.chain == right.chain) {
        const int32_t holeIndex = left.chain;
        Chain& hole = chains_[static_cast<std::size_t>(holeIndex)];
        hole.left.push_back(e);
        hole.right.push_back(e);
        int32_t owner = -1;
        for (auto it = searchFrom; it != active_.end(); ++it) {
            if (Classify(*it) != EdgeClass::Interior) {
                owner = it->chain;
                break;
            }
        }
        for (std::size_t i = 0; i < topLevel_.size(); ++i) {
            if (topLevel_[i] == holeIndex) {
                topLevel_.erase(topLevel_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (owner < 0 || owner == holeIndex) {
            hole.alive = false;
            return true;
        }
        std::vector<int32_t>& holes = chains_[static_cast<std::size_t>(owner)].holes;
        holes.push_back(holeIndex);
        MoveHoles(holeIndex, owner);
        return true;
    }
    return Absorb(right.chain, left.chain, &Chain::right, &Chain::left, &Chain::rightEnd, e);
}

// Chain into takes over other where they meet at e: e, then other's far side back
// up to its opening vertex and its near side down again continue side of into,
// and the edge that ended other's near side now extends into.
bool Sweep::Absorb(int32_t into, int32_t other, Loop Chain::*side, Loop Chain::*farSide, EdgeId Chain::*end,
                   const FloatPoint& e)
{
    Chain& a = chains_[static_cast<std::size_t>(into)];
    Chain& b = chains_[static_cast<std::size_t>(other)];
    if (!((b.*farSide).front() == (b.*side).front()))
        return false;
    const ActiveEdge* continuing = FindLive(b.*end);
    if (!continuing)
        return false;
    Loop& grown = a.*side;
    grown.push_back(e);
    grown.insert(grown.end(), (b.*farSide).rbegin(), (b.*farSide).rend());
    grown.insert(grown.end(), std::next((b.*side).begin()), (b.*side).end());
    continuing->chain = into;
    a.*end = b.*end;
    MoveHoles(other, into);
    b.alive = false;
    return true;
}

void Sweep::AddInputEvents()
{
    for (std::size_t j = 0; j < drawn_.size(); ++j)
        AddEvents(-1 - static_cast<int32_t>(j), drawn_[j]);
    const auto& loops = bag_.GetEdgeLoops();
    for (const PolygonBag::Polygon& polygon : bag_.GetPolygons()) {
        if (polygon.outer < loops.size())
            AddEvents(static_cast<int32_t>(polygon.outer), loops[polygon.outer]);
        for (uint32_t inner : polygon.inner) {
            if (inner < loops.size())
                AddEvents(static_cast<int32_t>(inner), loops[inner]);
        }
    }
}

// 1. Every event at the first point, by kind.
void Sweep::TakeEvents(Stop& stop)
{
    stop.e = FirstEvent().p;
    stop.probe = EdgeId {FirstEvent().loop, FirstEvent().seg};
    stop.crossings.clear();
    stop.ends.clear();
    stop.starts.clear();
    while (HasEvents() && FirstEvent().p == stop.e) {
        const SweepEvent& ev = FirstEvent();
        (ev.kind == kCrossing ? stop.crossings
         : ev.kind == kEnd    ? stop.ends
                              : stop.starts)
            .push_back(EdgeId {ev.loop, ev.seg});
        PopFirst();
    }
}

// 2. Edges that end or cross here leave the active set for the at-E set.
bool Sweep::LeaveActive(Stop& stop)
{
    atE_.clear();
    stop.reinsert.clear();
    bool lookedUp = false;
    EdgeId last;
    for (const EdgeId& id : stop.ends) {
        lookedUp = true;
        last = id;
        auto it = active_.find(ActiveEdge {id});
        if (it == active_.end())
            return false;
        MoveToAtE(it);
    }
    for (const EdgeId& id : stop.crossings) {
        lookedUp = true;
        last = id;
        auto it = active_.find(ActiveEdge {id});
        if (it == active_.end())
            continue;
        MoveToAtE(it);
        stop.reinsert.push_back(id);
    }
    // 3. The sweep moves to E unless the last edge looked up was another than the first event's.
    if (!lookedUp || last == stop.probe)
        position_ = stop.e;
    return true;
}

// 4. Edges passing through E join them; the first that does not on each side is a neighbour.
bool Sweep::FindNeighbours(Stop& stop, Neighbours& around)
{
    auto at = active_.lower_bound(ActiveEdge {stop.probe});
    while (at != active_.end() && Passes(at->id, stop.e)) {
        stop.reinsert.push_back(at->id);
        auto next = std::next(at);
        MoveToAtE(at);
        at = next;
    }
    around.hasRight = at != active_.end();
    around.rightId = around.hasRight ? at->id : EdgeId {};
    while (at != active_.begin()) {
        auto prev = std::prev(at);
        if (!Passes(prev->id, stop.e))
            break;
        stop.reinsert.push_back(prev->id);
        MoveToAtE(prev);
    }
    around.hasLeft = at != active_.begin();
    around.leftId = around.hasLeft ? std::prev(at)->id : EdgeId {};
    return !(around.hasLeft && around.hasRight && !Less(around.leftId, around.rightId));
}

// 5. Boundary edges at E, left to right: bands that close here and the unmatched ends.
bool Sweep::CloseBands(const FloatPoint& e, Unmatched& open)
{
    const ActiveEdge* pending = nullptr;
    for (const ActiveEdge& edge : atE_) {
        const EdgeClass cls = Classify(edge);
        if (cls == EdgeClass::Interior)
            continue;
        if (cls == EdgeClass::Left) {
            if (pending)
                return false;
            pending = &edge;
        } else if (pending) {
            if (!CloseBand(*pending, edge, e))
                return false;
            pending = nullptr;
        } else {
            if (open.right)
                return false;
            open.right = &edge;
        }
    }
    open.left = pending;
    return true;
}

// 6, 7. Edges starting here, and those crossing or passing through, enter afresh.
bool Sweep::EnterAfresh(Stop& stop)
{
    position_ = stop.e;
    stop.fresh.clear();
    for (const EdgeId& id : stop.starts) {
        if (IsLive(id))
            return false;
        Cache(id, stop.e);
        InsertActive(id);
        stop.fresh.push_back(id);
    }
    for (const EdgeId& id : stop.reinsert) {
        FloatPoint u, l;
        Ends(id, u, l);
        if (u == stop.e || l == stop.e || IsLive(id))
            continue;
        Cache(id, stop.e);
        InsertActive(id);
        stop.fresh.push_back(id);
    }
    return true;
}

// Neighbours again by identity: iterators into the set stay valid across inserts.
bool Sweep::RefindNeighbours(Neighbours& around)
{
    around.left = around.hasLeft ? active_.find(ActiveEdge {around.leftId}) : active_.end();
    around.right = around.hasRight ? active_.find(ActiveEdge {around.rightId}) : active_.end();
    return !((around.hasLeft && around.left == active_.end()) || (around.hasRight && around.right == active_.end()));
}

// 8. The fresh edges between the neighbours: the crossings ahead with them, the inside flags left
// to right, the open bands continued, and the rest paired into new chains.
bool Sweep::JoinFresh(const FloatPoint& e, const Neighbours& around, Unmatched& open)
{
    const EdgeSet::iterator first = around.hasLeft ? std::next(around.left) : active_.begin();
    group_.clear();
    for (auto it = first; it != around.right; ++it)
        group_.push_back(&*it);
    if (group_.empty())
        return false;
    FloatPoint meet;
    if (around.hasLeft && Meet(around.leftId, group_.front()->id, meet) && SweepBefore(e, meet))
        AddCrossing(meet, around.leftId, group_.front()->id);
    if (around.hasRight && Meet(around.rightId, group_.back()->id, meet) && SweepBefore(e, meet))
        AddCrossing(meet, around.rightId, group_.back()->id);

    Flags flags = around.hasLeft ? around.left->flags : Flags {kNo, kNo};
    for (const ActiveEdge* edge : group_) {
        flags = Flip(flags, edge->id);
        edge->flags = flags;
    }
    used_.assign(group_.size(), false);
    if (!ContinueOpenBands(e, around, open))
        return false;
    if (open.right && open.left) {
        if (!ClosePocket(*open.right, *open.left, e, first))
            return false;
    } else if (open.right || open.left) {
        return false;
    }
    return PairIntoChains(e, first);
}

// An open band's right side continues in the group's first boundary edge, its left side in the
// last one not taken.
bool Sweep::ContinueOpenBands(const FloatPoint& e, const Neighbours& around, Unmatched& open)
{
    if (open.right) {
        if (!around.hasLeft)
            return false;
        for (std::size_t i = 0; i < group_.size(); ++i) {
            const EdgeClass cls = Classify(*group_[i]);
            if (cls == EdgeClass::Interior)
                continue;
            if (cls != EdgeClass::Right)
                return false;
            group_[i]->chain = open.right->chain;
            Chain& chain = chains_[static_cast<std::size_t>(open.right->chain)];
            chain.right.push_back(e);
            chain.rightEnd = group_[i]->id;
            used_[i] = true;
            open.right = nullptr;
            break;
        }
    }
    if (open.left) {
        if (!around.hasRight)
            return false;
        for (std::size_t i = group_.size(); i-- > 0;) {
            const EdgeClass cls = Classify(*group_[i]);
            if (cls == EdgeClass::Interior)
                continue;
            if (used_[i])
                break;
            if (cls != EdgeClass::Left)
                return false;
            group_[i]->chain = open.left->chain;
            Chain& chain = chains_[static_cast<std::size_t>(open.left->chain)];
            chain.left.push_back(e);
            chain.leftEnd = group_[i]->id;
            used_[i] = true;
            open.left = nullptr;
            break;
        }
    }
    return true;
}

// The group's boundary edges not taken pair up into new chains: regions (opened by a
// left-boundary edge) or pockets inside an enclosing region.
bool Sweep::PairIntoChains(const FloatPoint& e, EdgeSet::iterator first)
{
    bool openedRegion = false;
    const ActiveEdge* open = nullptr;
    EdgeClass openClass = EdgeClass::Interior;
    for (std::size_t i = 0; i < group_.size(); ++i) {
        if (used_[i])
            continue;
        const ActiveEdge* edge = group_[i];
        if (edge->chain >= 0)
            return false;
        const EdgeClass cls = Classify(*edge);
        if (cls == EdgeClass::Interior)
            continue;
        if (!open) {
            if (cls == EdgeClass::Right && !openedRegion) {
                bool enclosed = false;
                for (auto it = first; it != active_.begin();) {
                    --it;
                    const EdgeClass outer = Classify(*it);
                    if (outer == EdgeClass::Interior)
                        continue;
                    enclosed = outer == EdgeClass::Left;
                    break;
                }
                if (!enclosed)
                    return false;
            }
            const int32_t chain = NewChain(e);
            edge->chain = chain;
            (cls == EdgeClass::Left ? chains_[chain].leftEnd : chains_[chain].rightEnd) = edge->id;
            openedRegion = openedRegion || cls == EdgeClass::Left;
            open = edge;
            openClass = cls;
        } else {
            if (cls == openClass)
                return false;
            edge->chain = open->chain;
            Chain& chain = chains_[static_cast<std::size_t>(open->chain)];
            (cls == EdgeClass::Left ? chain.leftEnd : chain.rightEnd) = edge->id;
            open = nullptr;
        }
    }
    return open == nullptr;
}

// 9. Nothing enters at E: the neighbours may cross ahead, and an open band of each side closes a
// pocket.
bool Sweep::CloseAmongOld(const FloatPoint& e, const Neighbours& around, const Unmatched& open)
{
    FloatPoint meet;
    if (around.hasLeft && around.hasRight && Meet(around.leftId, around.rightId, meet) && SweepBefore(e, meet))
        AddCrossing(meet, around.leftId, around.rightId);
    if (atE_.size() < 2)
        return false;
    if (open.right && open.left)
        return ClosePocket(*open.right, *open.left, e, around.right);
    return !open.right && !open.left;
}

bool Sweep::Run(PolygonBag& result)
{
    AddInputEvents();
    if (!SortEvents())
        return false;
    if (HasEvents())
        position_ = FirstEvent().p;

    Stop stop;
    while (HasEvents()) {
        TakeEvents(stop);
        if (!LeaveActive(stop))
            return false;
        Neighbours around;
        if (!FindNeighbours(stop, around))
            return false;
        Unmatched open;
        if (!CloseBands(stop.e, open))
            return false;
        if (!EnterAfresh(stop) || !RefindNeighbours(around))
            return false;
        const bool joined = stop.fresh.empty() ? CloseAmongOld(stop.e, around, open) : JoinFresh(stop.e, around, open);
        if (!joined)
            return false;
        // 10. The edges that ended here drop their crossing caches.
        for (const EdgeId& id : stop.ends)
            edges_[Index(id)].cached = false;
    }
    return Assemble(result);
}

struct PointHash {
    std::size_t operator()(const FloatPoint& p) const
    {
        return std::hash<double>()(p.x) * 31u + std::hash<double>()(p.y);
    }
};

double SignedArea(const Loop& loop)
{
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        area += loop[i].x * loop[i + 1].y - loop[i + 1].x * loop[i].y;
    return area * 0.5;
}

bool Contains(const Loop& loop, const FloatPoint& p)
{
    bool inside = false;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
        const FloatPoint& a = loop[i];
        const FloatPoint& b = loop[i + 1];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// A closed loop that passes through one vertex twice (two pieces that touch at a
// corner, a pocket touching its region's boundary, a spike) is cut there into
// simple closed pieces. The first piece keeps the start vertex.
// Whether the loop's vertices (all but the closing one) hold one twice: one open-addressed
// table of their indices instead of a node per vertex, for the usual loop with no repeat.
bool HasRepeat(const Loop& loop)
{
    const std::size_t n = loop.size() - 1;
    std::size_t capacity = 16;
    while (capacity < 2 * n)
        capacity *= 2;
    std::vector<uint32_t> table(capacity, UINT32_MAX);
    const auto hash = [](const FloatPoint& p) {
        // +0.0 makes -0 and 0, which compare equal, hash alike.
        const auto x = std::bit_cast<uint64_t>(p.x + 0.0), y = std::bit_cast<uint64_t>(p.y + 0.0);
        uint64_t h = x * 0x9E3779B97F4A7C15ull ^ (y + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        return h ^ (h >> 31);
    };
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t slot = hash(loop[i]) & (capacity - 1);
        for (; table[slot] != UINT32_MAX; slot = (slot + 1) & (capacity - 1))
            if (loop[table[slot]] == loop[i])
                return true;
        table[slot] = uint32_t(i);
    }
    return false;
}

void SplitAtRepeats(Loop&& loop, std::vector<Loop>& pieces)
{
    pieces.clear();
    if (loop.size() >= 2 && loop.size() < UINT32_MAX && !HasRepeat(loop)) {
        // One piece: the vertices, closed at the start vertex.
        loop.back() = loop.front();
        pieces.push_back(std::move(loop));
        return;
    }
    Loop stack;
    std::unordered_map<FloatPoint, std::size_t, PointHash> where;
    where.reserve(loop.size());
    stack.reserve(loop.size());
    for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
        const FloatPoint& p = loop[i];
        auto found = where.find(p);
        if (found == where.end()) {
            where.emplace(p, stack.size());
            stack.push_back(p);
            continue;
        }
        const std::size_t j = found->second;
        Loop piece(stack.begin() + static_cast<std::ptrdiff_t>(j), stack.end());
        piece.push_back(p);
        for (std::size_t k = j + 1; k < stack.size(); ++k)
            where.erase(stack[k]);
        stack.resize(j + 1);
        pieces.push_back(std::move(piece));
    }
    if (!stack.empty()) {
        stack.push_back(stack.front());
        pieces.insert(pieces.begin(), std::move(stack));
    }
}

bool Sweep::Assemble(PolygonBag& result) const
{
    auto closed = [](const Chain& c) { return c.left.front() == c.right.front() && c.left.back() == c.right.back(); };
    auto sliver = [](const Chain& c) { return c.left.size() == 2 && c.right.size() == 2; };
    auto ring = [](const Chain& c) {
        Loop loop(c.left);
        loop.insert(loop.end(), std::next(c.right.rbegin()), c.right.rend());
        return loop;
    };
    PolygonBag out;
    std::vector<Loop> pieces;
    std::vector<Loop> outers;
    std::vector<Loop> holes;
    for (int32_t index : topLevel_) {
        const Chain& chain = chains_[static_cast<std::size_t>(index)];
        if (!chain.alive)
            continue;
        if (!closed(chain))
            return false;
        if (sliver(chain))
            continue;
        outers.clear();
        holes.clear();
        // Pieces turning the other way are holes of an outer loop or islands in a hole.
        auto sort = [&](Loop&& loop) {
            SplitAtRepeats(std::move(loop), pieces);
            for (Loop& piece : pieces) {
                const double area = SignedArea(piece);
                if (area > 0.0)
                    outers.push_back(std::move(piece));
                else if (area < 0.0)
                    holes.push_back(std::move(piece));
            }
        };
        sort(ring(chain));
        for (int32_t holeIndex : chain.holes) {
            const Chain& hole = chains_[static_cast<std::size_t>(holeIndex)];
            if (!closed(hole))
                return false;
            if (!sliver(hole))
                sort(ring(hole));
        }
        if (outers.empty())
            continue;
        const uint32_t first = out.GetPolygonCount();
        for (const Loop& outer : outers)
            out.AddPolygon(outer);
        std::unordered_map<FloatPoint, int, PointHash> outerVertices;
        if (outers.size() > 1) {
            for (const Loop& outer : outers) {
                for (const FloatPoint& p : outer)
                    outerVertices.emplace(p, 0);
            }
        }
        for (const Loop& hole : holes) {
            uint32_t owner = first;
            if (outers.size() > 1) {
                // A vertex of the hole that no outer loop shares lies strictly inside its owner.
                for (const FloatPoint& p : hole) {
                    if (outerVertices.count(p))
                        continue;
                    for (uint32_t k = 0; k < outers.size(); ++k) {
                        if (Contains(outers[k], p)) {
                            owner = first + k;
                            break;
                        }
                    }
                    break;
                }
            }
            out.AddInnerLoop(owner, hole.begin(), hole.end(), hole.rend(), hole.rend());
        }
    }
    result.Swap(out);
    return true;
}

bool AllFinite(const Loop& loop)
{
    for (const FloatPoint& p : loop) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    return true;
}

} // namespace

bool PolygonBag::SimplifyAndApplyOperation(const std::vector<Loop>& drawnLoops, SetOp op, PolygonBag& result) const
{
    if (drawnLoops.empty() || drawnLoops.back().size() < 3) {
        if (op == SetOp::Union || op == SetOp::Subtraction) {
            if (&result != this)
                result = *this;
        } else {
            result.Clear();
        }
        return true;
    }
    // Stored selections come from outside; a non-finite coordinate has no place in the order.
    for (const Loop& loop : drawnLoops) {
        if (!AllFinite(loop))
            return false;
    }
    for (const Polygon& polygon : polygons_) {
        if (polygon.outer < loops_.size() && !AllFinite(loops_[polygon.outer]))
            return false;
        for (uint32_t inner : polygon.inner) {
            if (inner < loops_.size() && !AllFinite(loops_[inner]))
                return false;
        }
    }
    Sweep sweep(*this, drawnLoops, op);
    return sweep.Run(result);
}

} // namespace Math
