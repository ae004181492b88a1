#include "platform/window/WindowSystem.h"

#include "platform/window/HeadlessWindowSystem.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Platform::Window {

namespace {

std::unique_ptr<WindowSystem>& Slot()
{
    static std::unique_ptr<WindowSystem> system;
    return system;
}

// The first use may come from several threads at once (instances made on a host's threads).
std::mutex& SlotMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string Folded(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

} // namespace

WindowSystem& WindowSystem::Current()
{
    const std::lock_guard lock(SlotMutex());
    auto& system = Slot();
    if (!system)
        system = std::make_unique<HeadlessWindowSystem>();
    return *system;
}

static std::atomic<bool>& InstalledFlag()
{
    static std::atomic<bool> installed {false};
    return installed;
}

void WindowSystem::Install(std::unique_ptr<WindowSystem> system)
{
    std::unique_ptr<WindowSystem> earlier;
    {
        const std::lock_guard lock(SlotMutex());
        InstalledFlag() = system != nullptr;
        earlier = std::exchange(Slot(), std::move(system));
    }
    // Destroyed outside the lock: its windows' procedures may ask for the current system.
}

bool WindowSystem::InstallDefault(std::unique_ptr<WindowSystem> system)
{
    const std::lock_guard lock(SlotMutex());
    if (Slot() || !system)
        return false;
    Slot() = std::move(system);
    return true;
}

bool WindowSystem::IsInstalled()
{
    return InstalledFlag().load();
}

uint32_t WindowSystem::RegisterMessage(std::string_view name)
{
    // Registered during static initialisation of several files: the table must exist first.
    static std::mutex mutex;
    static std::unordered_map<std::string, uint32_t> table;
    const std::lock_guard lock(mutex);
    const auto [it, added] = table.try_emplace(Folded(name), 0);
    if (added)
        it->second = kFirstRegisteredMessage + static_cast<uint32_t>(table.size() - 1);
    return it->second;
}

} // namespace Platform::Window
