#pragma once

// Console output as usual, plus the median CPU time of every run kept by
// (function, arguments), so a program can print its figures beside its peer's. A
// benchmark registered several times with one repetition each (interleaved with its
// peers) keeps every run's time, in order, and its median is taken over them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const Key key {run.run_name.function_name, run.run_name.args};
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[key] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                samples_[key].push_back(run.GetAdjustedCPUTime());
        }
    }

    // 0 when the run was filtered out.
    double Median(const std::string& function, const std::string& args) const
    {
        if (auto it = medians_.find({function, args}); it != medians_.end())
            return it->second;
        return MedianOf(Samples(function, args));
    }

    // The times of the interleaved runs, in the order they ran.
    std::vector<double> Samples(const std::string& function, const std::string& args) const
    {
        auto it = samples_.find({function, args});
        return it == samples_.end() ? std::vector<double>() : it->second;
    }

    static double MedianOf(std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        const size_t mid = values.size() / 2;
        return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
    }

private:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, double> medians_;
    std::map<Key, std::vector<double>> samples_;
};

// One function for one set of arguments, five repetitions whose median the reporter keeps.
inline void RegisterMedianOfFive(const char* name, void (*function)(benchmark::State&),
                                 const std::vector<int64_t>& args)
{
    benchmark::RegisterBenchmark(name, function)
        ->Args(args)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.1)
        ->Unit(benchmark::kMicrosecond);
}

// Registers the functions for one argument in turns, rounds times, one short run each: a run
// of each, then again, so drift in the machine's load hits all of them alike.
template <typename Function>
void RegisterInterleaved(std::initializer_list<std::pair<const char*, Function>> functions, int64_t arg, int rounds,
                         double minTime)
{
    for (int round = 0; round < rounds; ++round)
        for (const auto& [name, function] : functions)
            benchmark::RegisterBenchmark(name, function)
                ->Arg(arg)
                ->Repetitions(1)
                ->MinTime(minTime)
                ->Unit(benchmark::kNanosecond);
}

// The median of the ratios a/b of runs of one round, and their interquartile spread.
inline std::pair<double, double> PairedRatio(const MedianReporter& r, const std::string& a, const std::string& b,
                                             const std::string& args)
{
    const std::vector<double> x = r.Samples(a, args), y = r.Samples(b, args);
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        if (y[i] > 0)
            ratios.push_back(x[i] / y[i]);
    std::sort(ratios.begin(), ratios.end());
    const double spread = ratios.size() >= 4 ? ratios[ratios.size() * 3 / 4] - ratios[ratios.size() / 4] : 0.0;
    return {MedianReporter::MedianOf(ratios), spread};
}

// Runs the registered benchmarks and then the summary.
template <typename Summary> int RunWithSummary(int argc, char** argv, Summary summary)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
