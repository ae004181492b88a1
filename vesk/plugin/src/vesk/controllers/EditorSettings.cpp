/*
 * Moves the editor's layout values and options between the EditorSettings fields and a ConfigFile.
 * ReadLayout corrects inconsistent numbers while reading, whereas Write stores the fields as they
 * stand. The prompt and the stretch options are left out of Write and have static writers of their
 * own, and the stretch options have no field here at all.
 */
#include "vesk/controllers/EditorSettings.h"

#include "kvbase/util/io/ConfigFile.h"

#include <algorithm>

namespace UI {

namespace {
// These names identify values already saved in users' settings: after a rename the old value is no
// longer found and the fallback is read instead.
constexpr const char* kHostTempo = "SAHostTempo";
constexpr const char* kSelectedPool = "LastSelectedPool";
constexpr const char* kDockedPanel = "LastSelectedDockedPanel";
constexpr const char* kMixerDocked = "LastMixerDocked";
constexpr const char* kUndockedMixerVisible = "LastUndockedMixerVisible";
constexpr const char* kToolsDocked = "LastToolsDocked";
constexpr const char* kPresetBrowserDocked = "LastPresetBrowserDocked";
constexpr const char* kUndockedPresetBrowserVisible = "LastUndockedPresetBrowserVisible";
constexpr const char* kModViewDocked = "LastModViewDocked";
constexpr const char* kUndockedModViewVisible = "LastUndockedModViewVisible";
constexpr const char* kMacroViewVisible = "LastMacroViewVisible";
constexpr const char* kPrompt = "PromptForUnsavedPresetChanges";
constexpr const char* kInstances = "VennicRTInstances";
constexpr const char* kOctaves = "VennicRTOctaves";
constexpr const char* kHighQuality = "VennicRTHighQuality";
constexpr const char* kDelayTimeLink = "DelayPanel.TimeLink";
constexpr const char* kDelayFeedbackLink = "DelayPanel.FeedbackLink";
constexpr const char* kHostWindowGeometry = "HostWindowGeometry";

// The dockedPanel number of the mixer; ReadLayout uses it to keep the panel and mixerDocked
// consistent.
constexpr int32_t kMixerPanel = 2;
} // namespace

void EditorSettings::ReadLayout(const Util::ConfigFile& store)
{
    // The fallbacks in this method are not all the same as the member initialisers: mixerDocked
    // starts as false but falls back to true here.
    hostTempo = store.GetFloat(String(kHostTempo), 120.0f);
    // A negative number wraps to a large unsigned one, so the single upper test catches it too: -1
    // becomes 4294967295 and then pool 0.
    selectedPool = static_cast<uint32_t>(store.GetInt(String(kSelectedPool), 0));
    if (selectedPool >= 4)
        selectedPool = 0;
    dockedPanel = store.GetInt(String(kDockedPanel), 0);
    // This field is signed, so both ends need a test: -1 and 3 both become panel 0.
    if (dockedPanel < 0 || dockedPanel > 2)
        dockedPanel = 0;
    mixerDocked = store.GetBool(String(kMixerDocked), true);
    undockedMixerVisible = store.GetBool(String(kUndockedMixerVisible), false);
    // Not read from the store, and Write stores true as well, so the tools stay docked whatever
    // the key holds.
    toolsDocked = true;
    presetBrowserDocked = store.GetBool(String(kPresetBrowserDocked), true);
    undockedPresetBrowserVisible = store.GetBool(String(kUndockedPresetBrowserVisible), false);
    modViewDocked = store.GetBool(String(kModViewDocked), true);
    undockedModViewVisible = store.GetBool(String(kUndockedModViewVisible), false);
    macroViewVisible = store.GetBool(String(kMacroViewVisible), false);
    // The docked mixer panel shows only a docked mixer.
    if (dockedPanel == kMixerPanel && !mixerDocked)
        mixerDocked = true;
    promptForUnsavedPresetChanges = store.GetBool(String(kPrompt), true);
}

// Separate from ReadLayout, but Write stores both groups: call both readers before it, or the
// saved links are overwritten with the initial false.
void EditorSettings::ReadDelayLinks(const Util::ConfigFile& store)
{
    delayTimeLink = store.GetBool(String(kDelayTimeLink), false);
    delayFeedbackLink = store.GetBool(String(kDelayFeedbackLink), false);
}

// Leaves out promptForUnsavedPresetChanges, because this copy dates from ReadLayout and could undo
// a choice stored since by WritePromptForUnsavedPresetChanges.
void EditorSettings::Write(Util::ConfigFile& store) const
{
    store.SetFloat(String(kHostTempo), hostTempo);
    store.SetInt(String(kSelectedPool), static_cast<int32_t>(selectedPool));
    store.SetInt(String(kDockedPanel), dockedPanel);
    store.SetBool(String(kMixerDocked), mixerDocked);
    store.SetBool(String(kUndockedMixerVisible), undockedMixerVisible);
    store.SetBool(String(kToolsDocked), true);
    store.SetBool(String(kPresetBrowserDocked), presetBrowserDocked);
    store.SetBool(String(kUndockedPresetBrowserVisible), undockedPresetBrowserVisible);
    store.SetBool(String(kModViewDocked), modViewDocked);
    store.SetBool(String(kUndockedModViewVisible), undockedModViewVisible);
    store.SetBool(String(kMacroViewVisible), macroViewVisible);
    store.SetBool(String(kDelayTimeLink), delayTimeLink);
    store.SetBool(String(kDelayFeedbackLink), delayFeedbackLink);
}

void EditorSettings::DeleteLayout(Util::ConfigFile& store)
{
    // Tempo, selected pool, docked panel, delay links and options survive the reset. A later Write
    // stores the layout fields again, so the reset lasts only if none follows.
    for (const char* name : {kMixerDocked, kUndockedMixerVisible, kToolsDocked, kPresetBrowserDocked,
                             kUndockedPresetBrowserVisible, kModViewDocked, kUndockedModViewVisible, kMacroViewVisible})
        store.DeleteValue(String(name));
    store.DeleteKey(String(kHostWindowGeometry));
}

void EditorSettings::WritePromptForUnsavedPresetChanges(Util::ConfigFile& store, bool prompt)
{
    store.SetBool(String(kPrompt), prompt);
}

int32_t EditorSettings::ReadVennicRTInstances(const Util::ConfigFile& store)
{
    // Not limited here: a stored 50 comes back as 50.
    return store.GetInt(String(kInstances), kDefaultVennicRTInstances);
}

int32_t EditorSettings::ReadVennicRTOctaves(const Util::ConfigFile& store)
{
    return store.GetInt(String(kOctaves), kDefaultVennicRTOctaves);
}

bool EditorSettings::ReadVennicRTHighQuality(const Util::ConfigFile& store)
{
    return store.GetBool(String(kHighQuality), false);
}

uint32_t EditorSettings::WriteVennicRTInstances(Util::ConfigFile& store, int64_t instances)
{
    // Clamping in 64 bits before narrowing keeps huge inputs at the limit: 4294967301 gives 10,
    // whereas narrowing first would turn it into 5.
    const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(instances, 4, 10));
    store.SetInt(String(kInstances), clamped);
    return static_cast<uint32_t>(clamped);
}

int32_t EditorSettings::WriteVennicRTOctaves(Util::ConfigFile& store, int64_t octaves)
{
    // Same order as for the instances: 0 is stored as 1 and 9 as 5, and the caller gets that
    // number back.
    const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(octaves, 1, 5));
    store.SetInt(String(kOctaves), clamped);
    return clamped;
}

void EditorSettings::WriteVennicRTHighQuality(Util::ConfigFile& store, bool highQuality)
{
    store.SetBool(String(kHighQuality), highQuality);
}

} // namespace UI
