#pragma once

#include <cstdint>

// The ReWire communication layer a device speaks to its mixer's panel program through. Linux
// has no ReWire library, so the default backend is "absent": RWDOpen answers kNoLibrary and
// nothing else is reached. Tests put an in-process panel in its place (LoopbackPanel.h).
// Every call may come from the mixer's audio or main thread.
namespace Platform::ReWire {

using Handle = uint64_t;

inline constexpr int32_t kSuccess = 1;
// RWDOpen's answer when no ReWire library is present.
inline constexpr int32_t kNoLibrary = 3;
inline constexpr int32_t kConnected = 111;
inline constexpr int32_t kNotConnected = 110;

// One way of reaching the panel. Status values as the free functions below.
class Backend {
public:
    virtual ~Backend() = default;
    virtual int32_t Open(int32_t version) = 0;
    virtual int32_t Close() = 0;
    virtual int32_t ComCreate(const char* signature, int32_t portCount, const int32_t* ports, Handle* handle) = 0;
    virtual int32_t ComDestroy(Handle handle) = 0;
    virtual int32_t ComCheckConnection(Handle handle) = 0;
    virtual int32_t ComDoesMessageFit(Handle handle, int32_t port, int32_t size) = 0;
    virtual int32_t ComSend(Handle handle, int32_t port, int32_t size, const void* bytes) = 0;
    virtual int32_t ComBytesAvailable(Handle handle, int32_t port, uint16_t* count) = 0;
    virtual int32_t ComRead(Handle handle, int32_t port, uint16_t* size, void* buffer) = 0;
};

// The backend the calls reach; null restores the absent one. Not while a device is open.
void SetBackend(Backend* backend);

int32_t RWDOpen(int32_t version);
int32_t RWDClose();
// Each port is described by three values (record size, then two buffer sizes).
int32_t RWDComCreate(const char* signature, int32_t portCount, const int32_t* ports, Handle* handle);
int32_t RWDComDestroy(Handle handle);
// kConnected or kNotConnected.
int32_t RWDComCheckConnection(Handle handle);
// kSuccess when it fits, kNotConnected without a panel.
int32_t RWDComDoesMessageFit(Handle handle, int32_t port, int32_t size);
int32_t RWDComSend(Handle handle, int32_t port, int32_t size, const void* bytes);
// The size of the next message on the port, 0 for none.
int32_t RWDComBytesAvailable(Handle handle, int32_t port, uint16_t* count);
// Reads the next message into a buffer of at least its size.
int32_t RWDComRead(Handle handle, int32_t port, uint16_t* size, void* buffer);

} // namespace Platform::ReWire
