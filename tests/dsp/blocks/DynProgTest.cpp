/*
 * Tests a search that picks one candidate per step so that the sum of local costs and squared
 * value jumps is smallest. Search drives it in the required order: Reset, one AddStep per step,
 * then BestPathEnd, which returns the cost and fills the path with candidate indices. Hand-made
 * cases fix ties and stored node data, random cases are compared with full enumeration, and the
 * last test covers steps without candidates.
 */
#include "dsp/blocks/DynProg.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Candidate = DP::DynProg::Candidate;
using Steps = std::vector<std::vector<Candidate>>;

float Search(DP::DynProg& search, const Steps& steps, std::vector<int32_t>& path)
{
    search.Reset();
    for (const auto& step : steps)
        search.AddStep(step.data(), step.size());
    return search.BestPathEnd(path);
}

// Every path, costed directly.
double BruteForce(const Steps& steps, std::vector<int32_t>& bestPath)
{
    double best = 1e300;
    std::vector<int32_t> path(steps.size(), 0);
    while (true) {
        double cost = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            const Candidate& q = steps[i][size_t(path[i])];
            cost += q.localCost;
            if (i > 0) {
                const double d = steps[i - 1][size_t(path[i - 1])].value - q.value;
                cost += d * d;
            }
        }
        // Strictly less, so among equal costs the path enumerated first is kept.
        if (cost < best) {
            best = cost;
            bestPath = path;
        }
        size_t i = 0;
        // Counts like an odometer with step 0 turning fastest: sizes 2 and 2 give 00, 10, 01, 11.
        // When every position has wrapped to 0, all paths have been costed.
        while (i < steps.size() && ++path[i] == int32_t(steps[i].size()))
            path[i++] = 0;
        if (i == steps.size())
            return best;
    }
}

TEST(DynProgTest, SmallCases)
{
    DP::DynProg search;
    // Starts with stale entries to show that a search without steps empties the path.
    std::vector<int32_t> path = {9, 9};
    EXPECT_EQ(search.BestPathEnd(path), 0.0f);
    EXPECT_TRUE(path.empty());

    // A candidate is value, local cost, payload. In the last case staying at 0 costs 10, while
    // going to 2 and back costs 4 + 4 = 8, so the detour wins.
    const struct {
        const char* name;
        Steps steps;
        std::vector<int32_t> path;
        float cost;
    } cases[] = {
        {"first of a tied minimum", {{{0, 3, 0}, {0, 1, 0}, {0, 1, 0}}}, {1}, 1.0f},
        {"nearest predecessor", {{{0, 0, 0}, {10, 0, 0}}, {{9, 0, 0}}}, {1, 0}, 1.0f},
        {"tied predecessors pick the lower index", {{{4, 0, 0}, {6, 0, 0}}, {{5, 0, 0}}}, {0, 0}, 1.0f},
        {"local cost outweighs a jump", {{{0, 0, 0}}, {{0, 10, 0}, {2, 0, 0}}, {{0, 0, 0}}}, {0, 1, 0}, 8.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Search(search, c.steps, path), c.cost) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
    }
    EXPECT_EQ(search.GetStep(0).size(), 1u) << "Reset and refill reuse the steps";
}

TEST(DynProgTest, NodesKeepTheUsersRecordAndTheirScores)
{
    DP::DynProg search;
    const std::vector<Candidate> first = {{0, 0, 11}, {10, 0, 12}}, second = {{9, 0.5f, 13}};
    EXPECT_EQ(search.AddStep(first.data(), first.size()), 2);
    EXPECT_EQ(search.AddStep(second.data(), second.size()), 1);
    const DP::DynProg::Node& node = search.GetStep(1)[0];
    EXPECT_EQ(node.payload, 13.0f);
    // Reaching 9 from 10 costs 1, from 0 it would cost 81; adding the local cost of 0.5 gives 1.5
    // with predecessor 1.
    EXPECT_EQ(node.cumulativeCost, 1.5f);
    EXPECT_EQ(node.backIndex, 1);
}

TEST(DynProgTest, AgreesWithEveryPathCostedDirectly)
{
    // The fixed seed repeats the same trials in each run.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> value(0, 20), cost(0, 5);
    std::uniform_int_distribution<int> count(1, 4);
    DP::DynProg search;
    for (int trial = 0; trial < 50; ++trial) {
        // Three to six steps of one to four candidates keep the enumeration at 4^6 = 4096 paths or
        // fewer.
        Steps steps(size_t(count(rng) + 2));
        for (auto& step : steps) {
            step.resize(size_t(count(rng)));
            for (Candidate& c : step)
                c = {value(rng), cost(rng), 0};
        }
        std::vector<int32_t> path, expectedPath;
        const double expected = BruteForce(steps, expectedPath);
        // The tolerance grows with the cost because the search returns a float while the
        // enumeration sums in double.
        EXPECT_NEAR(Search(search, steps, path), expected, 1e-3 * (1 + expected)) << trial;
        EXPECT_EQ(path, expectedPath) << trial;
    }
}

// A silent frame gives a step without candidates; nothing may read a node of it.
TEST(DynProgTest, EmptyStepsAreMarkedAndNeverRead)
{
    DP::DynProg search;
    std::vector<int32_t> path;
    const Steps lastEmpty = {{{1, 0, 0}, {5, 1, 0}}, {{4, 0, 0}}, {}};
    EXPECT_EQ(Search(search, lastEmpty, path), DP::DynProg::kNoPath);
    // The steps before the empty one are still traced: 5 to 4 costs 1 + 1 = 2, against 9 for 1 to
    // 4, so step 0 gives index 1.
    EXPECT_EQ(path, (std::vector<int32_t> {1, 0, DP::DynProg::kEmptyStep}));

    const Steps gap = {{{1, 0, 0}, {5, 0, 0}}, {{5, 0, 0}}, {}, {{2, 3, 0}, {7, 1, 0}}};
    EXPECT_EQ(Search(search, gap, path), DP::DynProg::kNoPath) << "the cut leaves no path of finite cost";
    for (const DP::DynProg::Node& node : search.GetStep(3)) {
        EXPECT_EQ(node.cumulativeCost, DP::DynProg::kNoPath) << "local cost not added";
        EXPECT_EQ(node.backIndex, 0);
    }
    // Both nodes of the last step tie at kNoPath, so index 0 is chosen although its local cost is
    // the higher one.
    EXPECT_EQ(path, (std::vector<int32_t> {1, 0, DP::DynProg::kEmptyStep, 0}));

    EXPECT_EQ(Search(search, {{}}, path), DP::DynProg::kNoPath);
    EXPECT_EQ(path, (std::vector<int32_t> {DP::DynProg::kEmptyStep}));
}

} // namespace
