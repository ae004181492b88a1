/*
 * Answers every call with a fixed status and holds no state, so calls may come in any order.
 * Managing the library or a channel yields kNoLibrary; using a channel yields kNotConnected.
 */
#include "platform/rewire/AbsentBackend.h"

namespace Platform::ReWire {

int32_t AbsentBackend::Open(int32_t)
{
    return kNoLibrary;
}
int32_t AbsentBackend::Close()
{
    return kNoLibrary;
}
int32_t AbsentBackend::ComCreate(const char*, int32_t, const int32_t*, Handle* handle)
{
    // Zeroed although creation fails, so a caller that ignores the status does not go on with an
    // uninitialised handle.
    if (handle != nullptr)
        *handle = 0;
    return kNoLibrary;
}
int32_t AbsentBackend::ComDestroy(Handle)
{
    return kNoLibrary;
}
int32_t AbsentBackend::ComCheckConnection(Handle)
{
    return kNotConnected;
}
int32_t AbsentBackend::ComDoesMessageFit(Handle, int32_t, int32_t)
{
    return kNotConnected;
}
int32_t AbsentBackend::ComSend(Handle, int32_t, int32_t, const void*)
{
    return kNotConnected;
}
int32_t AbsentBackend::ComBytesAvailable(Handle, int32_t, uint16_t* count)
{
    if (count != nullptr)
        *count = 0;
    return kNotConnected;
}
int32_t AbsentBackend::ComRead(Handle, int32_t, uint16_t* size, void*)
{
    if (size != nullptr)
        *size = 0;
    return kNotConnected;
}

} // namespace Platform::ReWire
