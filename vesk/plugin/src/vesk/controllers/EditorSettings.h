#pragma once

#include <cstdint>

namespace Util {
class ConfigFile;
}

namespace UI {

// The editor's layout state and options that outlive a root controller: read from the
// instance's settings store once, while the controllers are made, and written back when
// the root controller goes. UI thread.
struct EditorSettings {
    static constexpr int32_t kDefaultVennicRTInstances = 4;
    static constexpr int32_t kDefaultVennicRTOctaves = 2;

    float hostTempo = 120.0f;
    uint32_t selectedPool = 0;
    int32_t dockedPanel = 0;
    bool mixerDocked = false;
    bool undockedMixerVisible = false;
    bool toolsDocked = true;
    bool presetBrowserDocked = false;
    bool undockedPresetBrowserVisible = false;
    bool modViewDocked = false;
    bool undockedModViewVisible = false;
    bool macroViewVisible = false;
    bool promptForUnsavedPresetChanges = true;
    bool delayTimeLink = false;
    bool delayFeedbackLink = false;

    // "SAHostTempo" to "PromptForUnsavedPresetChanges", with the pool and panel numbers
    // corrected and the docked mixer docked.
    void ReadLayout(const Util::ConfigFile& store);
    void ReadDelayLinks(const Util::ConfigFile& store);
    // Every layout value and the delay links; the options are written when they change.
    void Write(Util::ConfigFile& store) const;
    // The layout values a window layout reset removes, and the host window's geometry.
    static void DeleteLayout(Util::ConfigFile& store);

    static void WritePromptForUnsavedPresetChanges(Util::ConfigFile& store, bool prompt);
    // The real-time stretch options as stored; the caller clamps and applies them.
    static int32_t ReadVennicRTInstances(const Util::ConfigFile& store);
    static int32_t ReadVennicRTOctaves(const Util::ConfigFile& store);
    static bool ReadVennicRTHighQuality(const Util::ConfigFile& store);
    // Each is clamped first: instances 4..10, octaves 1..5. They return what was stored.
    static uint32_t WriteVennicRTInstances(Util::ConfigFile& store, int64_t instances);
    static int32_t WriteVennicRTOctaves(Util::ConfigFile& store, int64_t octaves);
    static void WriteVennicRTHighQuality(Util::ConfigFile& store, bool highQuality);
};

} // namespace UI
