// The root controller's persisted editor state and options.
#include "vesk/controllers/VeskController.h"

#include "vesk/controllers/EditorSettings.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/controllers/WindowPlacement.h"
#include "vesk/synth/element/VeskElement.h"

#include "plugincore/Plugin.h"

#include "ui/core/HostWindow.h"

#include "kvbase/util/io/ConfigFile.h"

#include <algorithm>

namespace UI {

namespace {
// Used on the plug-in path only. The standalone path takes kResetEditorClientRect, whose inclusive
// edges give the same size: 1279 - 200 + 1 = 1080 and 829 - 200 + 1 = 630.
constexpr int32_t kResetEditorWidth = 1080;
constexpr int32_t kResetEditorHeight = 630;
} // namespace

// Fills the members directly instead of going through their setters, so restoring does not dock or
// show panels one by one. Without settings every member keeps its present value. The delay links
// are not taken here; ReadOptions loads them.
void VeskController::ReadEditorState()
{
    if (!settings_)
        return;
    EditorSettings stored;
    stored.ReadLayout(*settings_);
    // PublishHostTempo takes no argument, so the restored tempo has to be in the member before the
    // call.
    hostTempo_ = stored.hostTempo;
    PublishHostTempo();
    selectedPool_ = stored.selectedPool;
    dockedPanel_ = stored.dockedPanel;
    mixerDocked_ = stored.mixerDocked;
    undockedMixerVisible_ = stored.undockedMixerVisible;
    toolsDocked_ = stored.toolsDocked;
    presetBrowserDocked_ = stored.presetBrowserDocked;
    undockedPresetBrowserVisible_ = stored.undockedPresetBrowserVisible;
    modViewDocked_ = stored.modViewDocked;
    undockedModViewVisible_ = stored.undockedModViewVisible;
    macroViewVisible_ = stored.macroViewVisible;
    // Assigned directly because SetPromptForUnsavedPresetChanges would write the value just read
    // back to the settings.
    promptForUnsavedChanges_ = stored.promptForUnsavedPresetChanges;
}

// Runs the three VennicRT options through their setters, which also write them back to the
// settings and hand them to the element. The delay links keep their present values when there are
// no settings.
void VeskController::ReadOptions()
{
    if (settings_) {
        SetVennicRTInstances(EditorSettings::ReadVennicRTInstances(*settings_));
        SetVennicRTOctaves(EditorSettings::ReadVennicRTOctaves(*settings_));
        SetVennicRTHighQuality(EditorSettings::ReadVennicRTHighQuality(*settings_));
        EditorSettings links;
        links.ReadDelayLinks(*settings_);
        delayTimeLink_ = links.delayTimeLink;
        delayFeedbackLink_ = links.delayFeedbackLink;
    } else {
        // With no settings the setters skip their write, so these defaults reach only the element.
        SetVennicRTInstances(EditorSettings::kDefaultVennicRTInstances);
        SetVennicRTOctaves(EditorSettings::kDefaultVennicRTOctaves);
        SetVennicRTHighQuality(false);
    }
}

// Counterpart of ReadEditorState, plus the delay links that ReadOptions loads. The unsaved-changes
// prompt is not copied here, because its setter stores it whenever it changes.
void VeskController::WriteEditorState()
{
    if (!settings_)
        return;
    EditorSettings state;
    state.hostTempo = GetHostTempo();
    state.selectedPool = selectedPool_;
    state.dockedPanel = dockedPanel_;
    state.mixerDocked = mixerDocked_;
    state.undockedMixerVisible = undockedMixerVisible_;
    state.toolsDocked = toolsDocked_;
    state.presetBrowserDocked = presetBrowserDocked_;
    state.undockedPresetBrowserVisible = undockedPresetBrowserVisible_;
    state.modViewDocked = modViewDocked_;
    state.undockedModViewVisible = undockedModViewVisible_;
    state.macroViewVisible = macroViewVisible_;
    state.delayTimeLink = delayTimeLink_;
    state.delayFeedbackLink = delayFeedbackLink_;
    state.Write(*settings_);
}

void VeskController::SetPromptForUnsavedPresetChanges(bool prompt)
{
    if (prompt == promptForUnsavedChanges_)
        return;
    promptForUnsavedChanges_ = prompt;
    if (settings_)
        EditorSettings::WritePromptForUnsavedPresetChanges(*settings_, prompt);
}

void VeskController::SetVennicRTInstances(int64_t instances)
{
    // Clamped in 64 bits before narrowing, so a large or negative argument cannot wrap into the
    // range: 4294967301 gives 10, where a cast first would give 5, and -1 gives 4.
    const auto clamped = static_cast<uint32_t>(std::clamp<int64_t>(instances, 4, 10));
    if (settings_)
        EditorSettings::WriteVennicRTInstances(*settings_, clamped);
    // Without an element the value lives on in the settings alone, until ReadOptions passes it on.
    if (const auto element = GetVeskElement())
        element->SetVennicRTInstances(clamped);
}

void VeskController::SetVennicRTOctaves(int64_t octaves)
{
    // Same order as for the instances, clamp and then narrow: 0 becomes 1 and 9 becomes 5.
    const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(octaves, 1, 5));
    if (settings_)
        EditorSettings::WriteVennicRTOctaves(*settings_, clamped);
    if (const auto element = GetVeskElement())
        element->SetVennicRTOctaves(clamped);
}

// The element holds the live value. Without one the default is returned, even if the settings
// store another number.
uint32_t VeskController::GetVennicRTInstances() const
{
    const auto element = GetVeskElement();
    return element ? element->GetVennicRTInstances() : uint32_t(EditorSettings::kDefaultVennicRTInstances);
}

int32_t VeskController::GetVennicRTOctaves() const
{
    const auto element = GetVeskElement();
    return element ? element->GetVennicRTOctaves() : EditorSettings::kDefaultVennicRTOctaves;
}

bool VeskController::IsVennicRTHighQuality() const
{
    const auto element = GetVeskElement();
    return element && !element->IsVennicRTReducedRate();
}

void VeskController::SetVennicRTHighQuality(bool highQuality)
{
    if (settings_)
        EditorSettings::WriteVennicRTHighQuality(*settings_, highQuality);
    const auto element = GetVeskElement();
    // The comparison asks the element for its current rate, so it must come before the rate is
    // changed. Returning on no change spares every ready pool a new selection; the setting has
    // been written by then either way.
    if (!element || highQuality == IsVennicRTHighQuality())
        return;
    // Switched before the loop so that the pools are selected again at the new rate.
    element->SetVennicRTReducedRate(!highQuality);
    // The stretched pools were analysed at the old rate.
    for (uint32_t pool = 0; pool < kPoolCount; ++pool)
        if (element->IsPoolReady(pool))
            SetPoolSelection(pool);
    VennicRTQualityChanged();
}

void VeskController::ResetWindowLayout()
{
    if (!presetBrowserDocked_)
        SetPresetBrowserDocked(true);
    if (!modViewDocked_)
        SetModViewDocked(true);
    if (macroViewVisible_)
        SetMacroViewVisible(false);
    // Deleted after the setters above, so that any layout they store goes too.
    if (settings_)
        EditorSettings::DeleteLayout(*settings_);

    // No plug-in means the standalone program, which moves its own window, provided the view
    // exists and has one. A plug-in can only ask its host for a size, and if the host does not
    // allow resizing the editor stays as it is.
    if (!plugin_) {
        if (view_)
            if (Native::HostWindow* host = view_->GetHostWindow())
                PlaceClientRect(*host, kResetEditorClientRect);
    } else if (plugin_->CanResizeEditor()) {
        plugin_->RequestEditorSize(kResetEditorWidth, kResetEditorHeight);
    }
}

} // namespace UI
