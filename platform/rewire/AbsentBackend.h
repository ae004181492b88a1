/*
 * Declares a backend without data members whose calls all report failure, so callers use the same
 * Backend interface whether or not a panel can be reached.
 */
#pragma once

#include "platform/rewire/ReWire.h"

namespace Platform::ReWire {

// No ReWire library: opening fails with kNoLibrary, and there is never a panel.
class AbsentBackend : public Backend {
public:
    int32_t Open(int32_t version) override;
    int32_t Close() override;
    int32_t ComCreate(const char* signature, int32_t portCount, const int32_t* ports, Handle* handle) override;
    int32_t ComDestroy(Handle handle) override;
    int32_t ComCheckConnection(Handle handle) override;
    int32_t ComDoesMessageFit(Handle handle, int32_t port, int32_t size) override;
    int32_t ComSend(Handle handle, int32_t port, int32_t size, const void* bytes) override;
    // Sets a non-null count to 0, so a loop that polls on the count alone finds nothing to read.
    int32_t ComBytesAvailable(Handle handle, int32_t port, uint16_t* count) override;
    int32_t ComRead(Handle handle, int32_t port, uint16_t* size, void* buffer) override;
};

} // namespace Platform::ReWire
