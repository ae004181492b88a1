#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DP {

// Cheapest path through a sequence of steps, one candidate per step: choosing a
// candidate costs its local cost, and moving between candidates of neighbouring
// steps the square of the difference of their values. Steps are appended one at a
// time and scored as they come; the step lists are kept across Reset for reuse.
// Single precision throughout. One thread at a time; appending allocates only when
// a step holds more candidates than before.
class DynProg {
public:
    // What the user hands in for one candidate.
    struct Candidate {
        float value;
        float localCost;
        float payload;
    };

    struct Node {
        float value;
        float localCost;
        // Carried for the user; the search does not look at it.
        float payload;
        // Cost of the best path that ends here.
        float cumulativeCost;
        // That path's candidate in the previous step.
        int32_t backIndex;
    };

    // What a path holds for a step without candidates (a silent frame).
    static constexpr int32_t kEmptyStep = -1;
    static constexpr float kNoPath = 1e30f;

    DynProg() = default;
    virtual ~DynProg() = default;

    // Removes every step.
    void Reset() { stepCount_ = 0; }

    // Appends a step of count candidates (count may be 0) and scores it; returns the
    // number of nodes in the step.
    int32_t AddStep(const Candidate* candidates, size_t count);

    // Fills cumulative cost and back index of every node of step k; returns its node count.
    int32_t ComputeStep(uint32_t k);

    // One node index per step into path (kEmptyStep for a step without candidates)
    // and the best path's total cost: 0 with no steps, kNoPath when the last step is
    // empty. A path cut by an empty step continues before it from the best end there.
    float BestPathEnd(std::vector<int32_t>& path) const;

    uint32_t GetStepCount() const { return stepCount_; }
    // k below GetStepCount().
    const std::vector<Node>& GetStep(uint32_t k) const { return steps_[k]; }

private:
    static int32_t BestEnd(const std::vector<Node>& nodes);

    std::vector<std::vector<Node>> steps_;
    uint32_t stepCount_ = 0;
};

} // namespace DP
