/*
 * Turns a wavetable name into a shared table, reading the file only when the cache does not have
 * it. A new name passes IsSafeName, is joined to the resolver's folder and is decoded by
 * Wavetable::FromFileBytes. Tables stay cached while someone else holds them, and each load that
 * gets as far as reading a file ends by purging the rest.
 */
#include "vesk/instrument/WavetableManager.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace Instrument {

WavetableManager::WavetableManager(float sampleRate, RootResolver resolver)
    : sampleRate_(sampleRate), resolver_(std::move(resolver))
{
}

WavetableManager::~WavetableManager() = default;

bool WavetableManager::IsSafeName(const String& name)
{
    const String text = name.Replace("\\", "/");
    if (text.IsEmpty() || text.StartsWith("/", true) || text.StartsWith("~", true))
        return false;
    std::vector<String> parts;
    text.Split('/', parts);
    // Only a whole component counts: "a/../b" is refused, "a..b" is not. Backslashes became
    // slashes above so that "a\..\b" splits the same way.
    for (const String& part : parts)
        if (part.Equals(".."))
            return false;
    return true;
}

std::shared_ptr<Wavetable> WavetableManager::LoadWavetable(const String& name)
{
    if (auto it = cache_.find(name); it != cache_.end())
        return it->second;
    if (!IsSafeName(name))
        return nullptr;
    const String path = Util::Path::Combine(Util::Path::AsFolder(resolver_()), name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path.CStr()), error))
        return nullptr;
    std::shared_ptr<Wavetable> wavetable;
    try {
        Util::File file(path);
        file.Open(Util::File::OpenRead | Util::File::OpenBinary);
        const checked_value<uint64_t> size = file.GetSize();
        // Checked before reading, so an oversized file is never pulled into memory; exactly
        // 67108864 bytes still pass.
        if (size && *size <= kMaxFileBytes) {
            const std::vector<uint8_t> bytes = file.ReadRemaining();
            file.Close();
            wavetable = Wavetable::FromFileBytes(bytes.data(), bytes.size(), sampleRate_);
        }
    } catch (const Exception::Base& e) {
        lastFailure_ = String("Exception in wavetable loading: %1").Arg(e.Message());
    } catch (const std::bad_alloc&) {
        lastFailure_ = String("Exception in wavetable loading: %1").Arg(String("out of memory"));
    }
    if (wavetable) {
        if (Sample* sample = wavetable->GetSample().get())
            sample->SetName(name);
        cache_.emplace(name, wavetable);
    }
    // The local handle is a second reference, so the table just cached survives this purge.
    PurgeUnused();
    return wavetable;
}

void WavetableManager::PurgeUnused()
{
    // A count of 1 means that only the cache holds the table.
    std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

} // namespace Instrument
