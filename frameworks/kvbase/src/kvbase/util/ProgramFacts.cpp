#include "kvbase/util/ProgramFacts.h"

#include "platform/os/FloatingPointControl.h"
#include "platform/os/SpecialFolders.h"

namespace Util {

namespace {

// Longest program path taken from the system.
constexpr size_t kMaxPathBytes = 4096;

String FromStd(const std::string& text)
{
    return String(text.c_str(), static_cast<unsigned>(text.size()));
}

} // namespace

String GetVersionString(const Platform::Os::VersionRecord* record, const String& key)
{
    if (!record)
        return String("");
    for (const auto& [language, codePage] : record->translations) {
        const String query =
            String("\\StringFileInfo\\%1%2\\%3").ArgUInt(language, 16, 4u).ArgUInt(codePage, 16, 4u).Arg(key);
        const auto found = record->strings.find(std::string(query.CStr()));
        if (found != record->strings.end() && !found->second.empty())
            return FromStd(found->second);
    }
    return String("");
}

String GetModuleVersion(const Platform::Os::VersionRecord* record)
{
    if (!record)
        return String("");
    const String fileVersion = GetVersionString(record, String("FileVersion"));
    if (!fileVersion.IsEmpty())
        return fileVersion.Replace(String(", "), String("."));
    return String("%1.%2.%3.%4")
        .ArgUInt(record->fileVersionHigh >> 16)
        .ArgUInt(record->fileVersionHigh & 0xFFFF)
        .ArgUInt(record->fileVersionLow >> 16)
        .ArgUInt(record->fileVersionLow & 0xFFFF);
}

String GetVersionString(const String& key)
{
    const auto record = Platform::Os::ReadProgramVersionRecord();
    return GetVersionString(record ? &*record : nullptr, key);
}

String GetModuleVersion()
{
    const auto record = Platform::Os::ReadProgramVersionRecord();
    return GetModuleVersion(record ? &*record : nullptr);
}

String GetProcessDescription()
{
    const String description = GetVersionString(String("FileDescription"));
    return description.IsEmpty() ? GetProcessFileName() : description;
}

String GetProcessFileName()
{
    const auto path = Platform::Os::ExecutablePath(kMaxPathBytes);
    if (!path)
        return String("");
    return FromStd(path->substr(path->find_last_of('/') + 1));
}

uint32_t GetProcessId()
{
    return Platform::Os::CurrentProcessId();
}

uint32_t GetProcessorCount()
{
    // As many as a 32-bit processor mask can hold.
    const unsigned online = Platform::Os::OnlineProcessorCount();
    return online == 0 ? 1u : (online > 32 ? 32u : online);
}

bool HasSSE2()
{
    return Platform::Os::HasSse2();
}

} // namespace Util
