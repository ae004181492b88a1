/*
 * Appends log records to an in-memory list while a session is active and drops them otherwise.
 * SetActive empties the list both ways, so a caller has to read GetRecords before it ends the
 * session.
 */
#include "ui/platform/TestAutomationLog.h"

namespace TestAutomation {

namespace {

struct Session {
    bool active = false;
    std::vector<LogRecord> records;
};

Session& TheSession()
{
    static Session session;
    return session;
}

} // namespace

void Log(const String& category, const String& text, int32_t number)
{
    Session& session = TheSession();
    if (session.active)
        session.records.push_back(LogRecord{category, text, number});
}

void SetActive(bool active)
{
    Session& session = TheSession();
    session.active = active;
    session.records.clear();
}

bool IsActive() { return TheSession().active; }

const std::vector<LogRecord>& GetRecords() { return TheSession().records; }

} // namespace TestAutomation
