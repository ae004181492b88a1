#pragma once

#include "kvbase/util/String.h"

#include <cstdint>
#include <vector>

// The test-automation bridge's event log. Until the bridge exists, an active
// session is a process-wide switch and the records it receives stay in memory
// for whoever drives the session to read. UI thread only.
namespace TestAutomation {

struct LogRecord {
    String category;
    String text;
    int32_t number = 0;

    bool operator==(const LogRecord& other) const
    {
        return category == other.category && text == other.text && number == other.number;
    }
};

// Records while automation is active; otherwise does nothing.
void Log(const String& category, const String& text, int32_t number);

// Starting or ending a session clears the records.
void SetActive(bool active);
bool IsActive();
const std::vector<LogRecord>& GetRecords();

} // namespace TestAutomation
