#pragma once

// Console output as usual, plus the median CPU time of every run kept by
// (function, arguments), so a program can print its figures beside its peer's. A
// benchmark registered several times with one repetition each (interleaved with its
// peers) keeps every run's time, in order, and its median is taken over them.

#include <benchmark/benchmark.h>

#include <algorithm>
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
            const Key key{run.run_name.function_name, run.run_name.args};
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

// Runs the registered benchmarks and then the summary.
template <typename Summary>
int RunWithSummary(int argc, char** argv, Summary summary)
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
