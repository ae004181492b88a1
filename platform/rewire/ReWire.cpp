/*
 * Forwards each free function to one process-wide backend and returns its status unchanged. The
 * pointer is loaded afresh on each call, so a backend set by SetBackend takes effect from the next
 * call on.
 */
#include "platform/rewire/ReWire.h"

#include "platform/rewire/AbsentBackend.h"

#include <atomic>

namespace Platform::ReWire {

namespace {

AbsentBackend absent;
std::atomic<Backend*> current {&absent};

Backend& Current()
{
    // Acquire pairs with the release store in SetBackend: a thread that sees the new pointer also
    // sees the backend as it was set up before the store.
    return *current.load(std::memory_order_acquire);
}

} // namespace

void SetBackend(Backend* backend)
{
    // Only the pointer is kept, so the caller still owns the backend and must keep it alive until
    // it is replaced and calls in progress have returned.
    current.store(backend != nullptr ? backend : &absent, std::memory_order_release);
}

int32_t RWDOpen(int32_t version)
{
    return Current().Open(version);
}
int32_t RWDClose()
{
    return Current().Close();
}
int32_t RWDComCreate(const char* signature, int32_t portCount, const int32_t* ports, Handle* handle)
{
    return Current().ComCreate(signature, portCount, ports, handle);
}
int32_t RWDComDestroy(Handle handle)
{
    return Current().ComDestroy(handle);
}
int32_t RWDComCheckConnection(Handle handle)
{
    return Current().ComCheckConnection(handle);
}
int32_t RWDComDoesMessageFit(Handle handle, int32_t port, int32_t size)
{
    return Current().ComDoesMessageFit(handle, port, size);
}
int32_t RWDComSend(Handle handle, int32_t port, int32_t size, const void* bytes)
{
    return Current().ComSend(handle, port, size, bytes);
}
int32_t RWDComBytesAvailable(Handle handle, int32_t port, uint16_t* count)
{
    return Current().ComBytesAvailable(handle, port, count);
}
int32_t RWDComRead(Handle handle, int32_t port, uint16_t* size, void* buffer)
{
    return Current().ComRead(handle, port, size, buffer);
}

} // namespace Platform::ReWire
