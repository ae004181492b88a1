#pragma once

#include "kvbase/util/CheckedValue.h"

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <string>

namespace Util {

// The developer's timing trace: scopes write "[PerfLog] <name>: <ms> ms" lines to
// standard error when the process-wide level, read once from the setting
// "PerfLogLevel" under "SOFTWARE\Tolvane", admits them. Off, a scope costs one
// test at each end and never reads the clock.
class PerfLog : private boost::noncopyable {
public:
    // The process's log, created on first use (also when threads race for it).
    static PerfLog& Instance();

    // Reads the level from the settings store.
    PerfLog();
    explicit PerfLog(checked_value<int32_t> level) : level_(level) {}

    // No value: off. 0 is the most important level.
    checked_value<int32_t> GetLevel() const { return level_; }

    // The level a "PerfLogLevel" value selects: none for 0, 0 for 1, 1 for 2,
    // 2 for anything else.
    static checked_value<int32_t> LevelFromSetting(int32_t value);

    // The line for a scope, formatted into 1024 bytes at most (truncated beyond).
    static std::string FormatLine(const char* name, double milliseconds);

private:
    checked_value<int32_t> level_;
};

// Times the enclosing block. name must outlive the scope (pass a literal).
// Any thread; real-time safe while the log is off (writing a line is not).
class PerfLogScope : private boost::noncopyable {
public:
    PerfLogScope(const PerfLog& log, int32_t level, const char* name);
    ~PerfLogScope();

private:
    const PerfLog& log_;
    int32_t level_;
    const char* name_;
    double start_ = 0.0;
};

// The thread inside the plug-in's settle call: -1 while an instance is being
// built, 0 at load and otherwise. Any thread; real-time safe.
int32_t GetSettleThread();
void SetSettleThread(int32_t value);

} // namespace Util
