/*
 * Scores a growing chain of candidate lists and reads the cheapest path back out. Each appended
 * step is scored against the one before it, so every node holds its best total cost and a link to
 * its predecessor. BestPathEnd then starts at the cheapest node of the last step and follows those
 * links backwards.
 */
#include "dsp/blocks/DynProg.h"

namespace DP {

int32_t DynProg::AddStep(const Candidate* candidates, size_t count)
{
    const uint32_t k = stepCount_;
    stepCount_ = k + 1;
    // After Reset the list can be longer than stepCount_, so old steps are overwritten in place
    // and their storage is reused.
    if (steps_.size() < stepCount_)
        steps_.resize(stepCount_);
    std::vector<Node>& nodes = steps_[k];
    nodes.resize(count);
    for (size_t i = 0; i < count; ++i)
        nodes[i] = Node {candidates[i].value, candidates[i].localCost, candidates[i].payload, 0.0f, 0};
    return ComputeStep(k);
}

int32_t DynProg::ComputeStep(uint32_t k)
{
    std::vector<Node>& nodes = steps_[k];
    if (k == 0) {
        for (Node& q : nodes)
            q.cumulativeCost = q.localCost;
        return static_cast<int32_t>(nodes.size());
    }
    const std::vector<Node>& previous = steps_[k - 1];
    for (Node& q : nodes) {
        float best = kNoPath;
        int32_t back = 0;
        for (size_t p = 0; p < previous.size(); ++p) {
            const float d = previous[p].value - q.value;
            // For value 3 and local cost 1, predecessors of value 1, cost 0 and value 4, cost 2
            // give 5 and 4, so the second is linked.
            const float c = d * d + previous[p].cumulativeCost + q.localCost;
            // The strict comparison keeps the lowest index on a tie.
            if (c < best) {
                best = c;
                back = static_cast<int32_t>(p);
            }
        }
        q.cumulativeCost = best;
        q.backIndex = back;
    }
    return static_cast<int32_t>(nodes.size());
}

int32_t DynProg::BestEnd(const std::vector<Node>& nodes)
{
    if (nodes.empty())
        return kEmptyStep;
    int32_t best = 0;
    for (size_t i = 1; i < nodes.size(); ++i) {
        if (nodes[i].cumulativeCost < nodes[static_cast<size_t>(best)].cumulativeCost)
            best = static_cast<int32_t>(i);
    }
    return best;
}

float DynProg::BestPathEnd(std::vector<int32_t>& path) const
{
    path.resize(stepCount_);
    if (stepCount_ == 0)
        return 0.0f;
    const std::vector<Node>& last = steps_[stepCount_ - 1];
    // An empty last step yields kEmptyStep here, which is not used as a subscript because the loop
    // takes its empty branch first.
    int32_t index = BestEnd(last);
    const float cost = index == kEmptyStep ? kNoPath : last[static_cast<size_t>(index)].cumulativeCost;
    for (uint32_t i = stepCount_; i-- > 0;) {
        const std::vector<Node>& nodes = steps_[i];
        if (nodes.empty()) {
            // A silent frame cuts the path: the part before it starts again from its best end.
            path[i] = kEmptyStep;
            index = i > 0 ? BestEnd(steps_[i - 1]) : kEmptyStep;
            continue;
        }
        path[i] = index;
        index = nodes[static_cast<size_t>(index)].backIndex;
    }
    return cost;
}

} // namespace DP
