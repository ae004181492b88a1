// The ReWire device entry points a mixer looks for. Identity comes from the product definition
// as a ReWire host sees it.
#include "plugincore/PluginFactory.h"
#include "plugincore/rewire/ReWireDevice.h"

#include <cstring>

namespace {

// Describes a ReWire host to the plugin factory and returns the definition it picks. The record is
// a local that ends with the call, while the returned reference points at the factory's
// definition, which must outlive its use by the callers.
const PluginDefinition& Definition()
{
    KvHostRecord host {};
    // The options field needs room for 15 bytes, 14 characters and the terminator. The braces
    // above have zeroed the other fields.
    std::strcpy(host.options, "KvReWireDevice");
    host.formatCode = 12;
    return *GetPluginFactory(&host)->GetDefinition();
}

} // namespace

// Unmangled names with default visibility let a mixer find the functions by exact name, even in a
// library built with hidden symbols.
#define KV_EXPORT extern "C" __attribute__((visibility("default")))

// Looks the definition up on each call, so no state is kept here between calls.
KV_EXPORT int32_t RWDEFOpenDevice(const void* openInfo)
{
    return ReWire::Exports::OpenDevice(Definition(), openInfo);
}
KV_EXPORT void RWDEFCloseDevice()
{
    ReWire::Exports::CloseDevice();
}
KV_EXPORT void RWDEFDriveAudio(const void* in, void* out)
{
    ReWire::Exports::DriveAudio(in, out);
}
KV_EXPORT void RWDEFIdle()
{
    ReWire::Exports::Idle();
}
KV_EXPORT void RWDEFSetAudioInfo(const void* info)
{
    ReWire::Exports::SetAudioInfo(info);
}
KV_EXPORT bool RWDEFIsCloseOK()
{
    return ReWire::Exports::IsCloseOK();
}
KV_EXPORT bool RWDEFIsPanelAppLaunched()
{
    return ReWire::Exports::IsPanelAppLaunched();
}
KV_EXPORT int32_t RWDEFLaunchPanelApp()
{
    return ReWire::Exports::LaunchPanelApp();
}
KV_EXPORT int32_t RWDEFQuitPanelApp()
{
    return ReWire::Exports::QuitPanelApp();
}
KV_EXPORT void RWDEFGetEventInfo(void* info)
{
    ReWire::Exports::GetEventInfo(info);
}
KV_EXPORT void RWDEFGetEventBusInfo(int32_t a, void* info)
{
    ReWire::Exports::GetEventBusInfo(a, info);
}
KV_EXPORT void RWDEFGetEventChannelInfo(int32_t a, void* info)
{
    ReWire::Exports::GetEventChannelInfo(a, info);
}
KV_EXPORT void RWDEFGetEventControllerInfo(int32_t a, int32_t b, void* info)
{
    ReWire::Exports::GetEventControllerInfo(a, b, info);
}
KV_EXPORT void RWDEFGetEventNoteInfo(int32_t a, int32_t b, void* info)
{
    ReWire::Exports::GetEventNoteInfo(a, b, info);
}
// No buffer size comes with the name, so the caller must provide enough room.
KV_EXPORT void RWDEFGetDeviceNameAndVersion(int32_t* version, char* name)
{
    ReWire::Exports::GetDeviceNameAndVersion(Definition(), version, name);
}
KV_EXPORT void RWDEFGetDeviceSignature(char* signature)
{
    ReWire::Exports::GetDeviceSignature(Definition(), signature);
}
KV_EXPORT int32_t RWDEFGetDeviceInfo(void* info)
{
    return ReWire::Exports::GetDeviceInfo(Definition(), info);
}
