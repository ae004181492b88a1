#pragma once

// An in-process automation server for tests: it records what the bridge reports and calls the
// request handlers it was given, with requests and responses kept as plain maps.
#include "ui/core/AutomationServer.h"
#include "ui/core/TestAutomation.h"

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AutomationTesting {

struct Record {
    String kind;    // "Dialog", a window event ("Show", ...) or the log category
    String caption; // a dialog's caption or a window's title
    String text;
    String buttons; // "Buttons" for an opened dialog
    int32_t number = 0;
};

struct Request : TestAutomation::AutomationRequest {
    std::map<std::string, std::string> strings;
    std::map<std::string, bool> bools;
    bool GetBool(const char* key) override
    {
        const auto found = bools.find(key);
        return found != bools.end() && found->second;
    }
    const char* GetString(const char* key) override
    {
        const auto found = strings.find(key);
        return found != strings.end() ? found->second.c_str() : nullptr;
    }
};

// Every value set, in order, as text ("1"/"0" for bools).
struct Response : TestAutomation::AutomationResponse {
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> errors;
    void SetBool(bool value, const char* key) override { values.emplace_back(key, value ? "1" : "0"); }
    void SetInt(int value, const char* key) override { values.emplace_back(key, std::to_string(value)); }
    void SetFloat(float value, const char* key) override { values.emplace_back(key, std::to_string(value)); }
    void SetString(const char* text, const char* key) override { values.emplace_back(key, text); }
    void SetError(const char* message) override { errors.emplace_back(message); }
    bool HasError() override { return !errors.empty(); }
    // The first value under key; "<none>" when it was never set.
    std::string Get(const std::string& key) const
    {
        for (const auto& [k, v] : values)
            if (k == key)
                return v;
        return "<none>";
    }
    std::vector<std::string> All(const std::string& key) const
    {
        std::vector<std::string> all;
        for (const auto& [k, v] : values)
            if (k == key)
                all.push_back(v);
        return all;
    }
};

struct Session {
    std::vector<Record> records;
    int ticks = 0;
    std::vector<std::pair<std::string, TestAutomation::AutomationHandler>> handlers;
};

inline Session& TheSession()
{
    static Session session;
    return session;
}

class RecordingServer : public TestAutomation::AutomationServer {
public:
    int Start(const char*, int) override { return 0; }
    void Tick() override { ++TheSession().ticks; }
    void RegisterHandler(const char* request, TestAutomation::AutomationHandler handler) override
    {
        TheSession().handlers.emplace_back(request, handler);
    }
    void RecordDialog(const char* caption, const char* text, const char* buttons) override
    {
        TheSession().records.push_back({"Dialog", caption, text, buttons, 0});
    }
    void Log(const char* category, const char* text, int number) override
    {
        TheSession().records.push_back({category, String(), text, String(), number});
    }
    void RecordWindowEvent(const char* title, const char* name, const char* event) override
    {
        TheSession().records.push_back({event, title, name, String(), 0});
    }
};

// Starting or ending a session clears what was recorded.
inline void SetActive(bool active)
{
    TheSession() = Session();
    if (active)
        TestAutomation::Attach(std::make_unique<RecordingServer>());
    else
        TestAutomation::Detach();
}

inline const std::vector<Record>& GetRecords()
{
    return TheSession().records;
}
inline int GetTickCount()
{
    return TheSession().ticks;
}

// Calls the handler registered under name, as the library would.
inline Response Call(const std::string& name, Request request = {})
{
    Response response;
    for (const auto& [registered, handler] : TheSession().handlers)
        if (registered == name)
            handler(request, nullptr, response);
    return response;
}

} // namespace AutomationTesting
