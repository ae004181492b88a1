#pragma once

#include "platform/rewire/ReWire.h"

#include <deque>
#include <mutex>
#include <vector>

namespace Platform::ReWire {

// A panel program inside the process, for tests: what the device sends on port 0 is kept for
// the test, what the test posts is read by the device on port 1. A mutex guards the queues;
// this backend serves tests, not a mixer's audio thread.
class LoopbackPanel : public Backend {
public:
    using Message = std::vector<uint8_t>;

    int32_t Open(int32_t version) override;
    int32_t Close() override;
    int32_t ComCreate(const char* signature, int32_t portCount, const int32_t* ports, Handle* handle) override;
    int32_t ComDestroy(Handle handle) override;
    int32_t ComCheckConnection(Handle handle) override;
    int32_t ComDoesMessageFit(Handle handle, int32_t port, int32_t size) override;
    int32_t ComSend(Handle handle, int32_t port, int32_t size, const void* bytes) override;
    int32_t ComBytesAvailable(Handle handle, int32_t port, uint16_t* count) override;
    int32_t ComRead(Handle handle, int32_t port, uint16_t* size, void* buffer) override;

    // The panel's side.
    void SetConnected(bool connected);
    void Post(Message message);
    std::vector<Message> TakeSent();
    int GetOpenCount() const;
    bool HasChannel() const;
    int32_t GetOpenVersion() const;

private:
    static constexpr Handle kHandle = 1;

    mutable std::mutex mutex_;
    int opens_ = 0;
    int32_t version_ = 0;
    bool channel_ = false;
    bool connected_ = false;
    std::deque<Message> toDevice_;
    std::vector<Message> sent_;
};

} // namespace Platform::ReWire
