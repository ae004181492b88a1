#pragma once

#include "plugincore/PluginRecords.h"

#include <cstdint>
#include <optional>

// The C++ names of what PluginRecords.h carries as bare words: the side an entry-point index
// stands for, and the sub-operations of the editor (28), definition-query (33) and instance
// information (37) records. The numbers are the binary interface and never change; a host
// writes OperationCode(...) into a record's subOperation word.

// Index 0 of a call is the audio (processing) side, index 1 the UI side.
enum class PluginSide : uint32_t {
    Processing = 0,
    UI = 1,
};

// Host opcode 14's index: the flag the instance forwards, normalised to 0 or 1. It names no side.
enum class HostCallFlag : uint32_t {
    Clear = 0,
    Set = 1,
};

constexpr HostCallFlag HostCallFlagOf(bool set)
{
    return set ? HostCallFlag::Set : HostCallFlag::Clear;
}

// Opcode 28.
enum class EditorOperation : uint32_t {
    Open = 0,
    Close = 1,
    // Kept by the interface; they do nothing in this product.
    Hook2 = 2,
    Hook3 = 3,
    Hook4 = 4,
    CanClose = 5,
    NativeWindow = 6,
    NativeMessage = 7,
    SetFrameSize = 8,
    SetHostSize = 9,
    ClampHostSize = 10,
    CloseQuery = 11,
};

// Opcode 33, on the definition's host list.
enum class DefinitionQueryOperation : uint32_t {
    HostListCount = 0,
    HostListValue = 1,
    HostListValue2 = 2,
    HostListEntry = 3,
    HostListCurrent = 4,
    HostListName = 5,
};

// Opcode 37.
enum class InstanceInfoOperation : uint32_t {
    ElementCount = 0,
    Element = 1,
    SettleHook = 2,
    RedrawFlashMode = 3,
    RedrawFlashTextOnly = 4,
    TextDrawHook = 5,
};

// The side as the records' index and the element parameters' side number.
constexpr uint32_t IndexOfSide(PluginSide side)
{
    return static_cast<uint32_t>(side);
}

template <typename Operation> constexpr uint32_t OperationCode(Operation operation)
{
    return static_cast<uint32_t>(operation);
}

// The side an index names; none for an index past the UI side.
constexpr std::optional<PluginSide> SideOfIndex(uint32_t index)
{
    if (index > OperationCode(PluginSide::UI))
        return std::nullopt;
    return static_cast<PluginSide>(index);
}
