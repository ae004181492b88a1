#pragma once

// Console output as usual, plus the median CPU time of every run kept by
// (function, arguments), so a program can print its figures beside its peer's.

#include <benchmark/benchmark.h>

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
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[{run.run_name.function_name, run.run_name.args}] = run.GetAdjustedCPUTime();
    }

    // 0 when the run was filtered out.
    double Median(const std::string& function, const std::string& args) const
    {
        auto it = medians_.find({function, args});
        return it == medians_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::pair<std::string, std::string>, double> medians_;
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
