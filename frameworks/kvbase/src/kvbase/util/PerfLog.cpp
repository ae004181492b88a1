#include "kvbase/util/PerfLog.h"

#include "kvbase/util/Timer.h"
#include "kvbase/util/io/ConfigFile.h"

#include <atomic>
#include <cstdio>

namespace Util {

namespace {

std::atomic<int32_t> settleThread {0};

} // namespace

PerfLog& PerfLog::Instance()
{
    static PerfLog log;
    return log;
}

PerfLog::PerfLog() : level_(LevelFromSetting(ConfigFile(String("SOFTWARE\\Tolvane")).GetInt(String("PerfLogLevel"), 0)))
{
}

checked_value<int32_t> PerfLog::LevelFromSetting(int32_t value)
{
    switch (value) {
    case 0:
        return {};
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return 2;
    }
}

std::string PerfLog::FormatLine(const char* name, double milliseconds)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "[PerfLog] %s: %f ms\n", name ? name : "", milliseconds);
    return buffer;
}

PerfLogScope::PerfLogScope(const PerfLog& log, int32_t level, const char* name) : log_(log), level_(level), name_(name)
{
    if (log_.GetLevel())
        start_ = GetPerformanceSeconds();
}

PerfLogScope::~PerfLogScope()
{
    const auto level = log_.GetLevel();
    if (!level)
        return;
    const double now = GetPerformanceSeconds();
    if (level_ > *level)
        return;
    // One write, so lines of several threads do not interleave.
    std::fputs(PerfLog::FormatLine(name_, (now - start_) * 1000.0).c_str(), stderr);
}

int32_t GetSettleThread()
{
    return settleThread.load(std::memory_order_relaxed);
}

void SetSettleThread(int32_t value)
{
    settleThread.store(value, std::memory_order_relaxed);
}

} // namespace Util
