#pragma once

// The editor states a user reaches from a freshly opened editor, each as the clicks and keys a
// user gives it (frame coordinates of the 1080 x 630 editor). The host's gallery photographs
// them; the editor walk test checks every one and that each click lands on the widget named.

#include <cstdint>
#include <vector>

namespace PluginHost {

struct EditorAction {
    enum Kind { kClick, kKey, kWait } kind; // a wait lets the editor come to rest only
    int x = 0, y = 0;                       // a click's point
    uint32_t key = 0;                       // a key's code
    uint32_t modifiers = 0;                 // a key's modifiers
    const char* target = "";                // the widget the click must land on, by its path from the root view
};

struct EditorState {
    const char* name; // also the gallery picture's file name
    bool sample;      // pool 0 holds the demo sample with a selection
    std::vector<EditorAction> actions;
};

inline EditorAction Click(int x, int y, const char* target)
{
    return {EditorAction::kClick, x, y, 0, 0, target};
}
inline EditorAction Key(uint32_t key, uint32_t modifiers = 0)
{
    return {EditorAction::kKey, 0, 0, key, modifiers, ""};
}
inline EditorAction Wait()
{
    return {EditorAction::kWait, 0, 0, 0, 0, ""};
}

// An editor's first start, left long enough for the first-start tutorial to show: it stores that it
// was shown, so that later starts with those settings open without it, as a user's second start.
inline EditorState FirstStart()
{
    return {"first-start", false, std::vector<EditorAction>(8, Wait())};
}

inline const std::vector<EditorState>& EditorStates()
{
    static const EditorAction sampleDrawer = Click(615, 138, "VeskView/Sample Drawer Button");
    static const EditorAction masterDrawer = Click(615, 245, "VeskView/Master Drawer Button");
    static const EditorAction modDrawer = Click(125, 329, "VeskView/Mod Drawer Button");
    static const EditorAction keyboardDrawer = Click(266, 329, "VeskView/Keyboard Drawer Button");
    static const EditorAction pitchMode = Click(740, 205,
                                                "VeskView/Sample Panel View/Sample Panel 0/Pitch Mode Drop Down");
    static const EditorAction help = Click(635, 17, "VeskView/GlobalView/Help Button");
    static const EditorAction patches = Click(250, 17, "VeskView/GlobalView/Preset Control/Preset OnOff Button");
    static const std::vector<EditorState> states {
        {"no-sample", false, {}},
        {"sample-selection", true, {}},
        {"drawers-closed",
         true,
         {sampleDrawer, Click(821, 245, "VeskView/Master Drawer Button"), modDrawer,
          Click(266, 512, "VeskView/Keyboard Drawer Button")}},
        {"sample-drawer-closed", true, {sampleDrawer}},
        {"master-drawer-closed", true, {masterDrawer}},
        {"mod-drawer-closed", true, {modDrawer}},
        {"keyboard-drawer-closed", true, {keyboardDrawer}},
        {"all-pools", true, {Click(1057, 15, "VeskView/GenPickerView/All Full Picker Button")}},
        {"all-pools-by-tab", true, {Key(9), Key(9), Key(9), Key(9)}},
        {"mixer", true, {Click(1058, 45, "VeskView/GenPickerView/Mix Full Picker Button")}},
        {"options-popup", true, {Click(609, 17, "VeskView/GlobalView/Options Button")}},
        {"help", true, {help}},
        {"help-tutorial", true, {help, Click(53, 143, "VeskView/Help Popup")}},
        {"help-sounds", true, {help, Click(53, 193, "VeskView/Help Popup")}},
        {"help-about", true, {help, Click(53, 218, "VeskView/Help Popup")}},
        {"pitch-mode-list", true, {pitchMode}},
        {"vennic-pitch-mode",
         true,
         {pitchMode, Click(712, 245, "VeskView/Sample Panel View/Sample Panel 0/Pitch Mode Drop Down")}},
        {"patch-browser", true, {patches}},
        {"patch-browser-full", true, {patches, Click(515, 278, "VeskView/Preset Popup")}},
        {"key-map", true, {Click(650, 566, "VeskView/PianoView/Overlay Button")}},
        {"macro-window", true, {Click(549, 381, "VeskView/Modulation View/Controller View/Macro View CheckBox")}},
        // An effect's Edit button opens its settings only while the effect is on: the send effects
        // act once the master panel's FX mode is switched to the sends.
        {"sample-effect-popover",
         true,
         {Click(1039, 428, "VeskView/Master Panel View/FX Mode Button"),
          Click(691, 435, "VeskView/Sample Panel View/Sample Panel 0/Distortion Enabled"),
          Click(726, 438, "VeskView/Sample Panel View/Sample Panel 0/Distortion Popover")}},
        {"master-effect-popover",
         true,
         {Click(894, 465, "VeskView/Master Panel View/Distortion Enabled"),
          Click(929, 468, "VeskView/Master Panel View/Distortion Popover")}},
        {"midi-learn", true, {Click(422, 41, "VeskView/GlobalView/MIDI CC Mode Button")}},
        {"modulation-floating", true, {Click(631, 382, "VeskView/Modulation View/Controller View/Dock Button")}},
    };
    return states;
}

} // namespace PluginHost
