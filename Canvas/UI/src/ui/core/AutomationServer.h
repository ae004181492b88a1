#pragma once

// The outside test-automation library as the program uses it. Plain C texts and numbers only,
// so that the library needs nothing of ours; the order of the operations is the library's.
namespace TestAutomation {

class AutomationRequest {
public:
    virtual bool GetBool(const char* key) = 0;
    // Null when the key is absent.
    virtual const char* GetString(const char* key) = 0;

protected:
    ~AutomationRequest() = default;
};

// A key may be set more than once: every value is kept.
class AutomationResponse {
public:
    virtual void SetBool(bool value, const char* key) = 0;
    virtual void SetInt(int value, const char* key) = 0;
    virtual void SetFloat(float value, const char* key) = 0;
    virtual void SetString(const char* text, const char* key) = 0;
    virtual void SetError(const char* message) = 0;
    virtual bool HasError() = 0;

protected:
    ~AutomationResponse() = default;
};

// The second argument is not used by our handlers.
using AutomationHandler = bool (*)(AutomationRequest& request, void* unused, AutomationResponse& response);

// What "RPCServer_Create" makes; deleted through this base, on the UI thread. Handlers are
// called on the UI thread, from Tick.
class AutomationServer {
public:
    // May throw: the holder still releases the library.
    virtual ~AutomationServer() noexcept(false) = default;
    // 0 when the server runs on the port.
    virtual int Start(const char* identifier, int port) = 0;
    virtual void Tick() = 0;
    virtual void RegisterHandler(const char* request, AutomationHandler handler) = 0;
    virtual void RecordDialog(const char* caption, const char* text, const char* buttons) = 0;
    virtual void Log(const char* category, const char* text, int number) = 0;
    virtual void RecordWindowEvent(const char* title, const char* name, const char* event) = 0;
};

// The library's exports, looked up by these names.
using VersionFunction = unsigned (*)();
using CreateFunction = AutomationServer* (*)();
inline constexpr const char* kVersionExport = "RPCServer_Version";
inline constexpr const char* kCreateExport = "RPCServer_Create";

} // namespace TestAutomation
