#pragma once

// The siblings the editor lays over one another on purpose, each with why it lies there.
#include "WidgetWalk.h"

#include <vector>

namespace EditorWalk {

inline std::vector<DeclaredOverlay> DeclaredOverlays()
{
    return {
        {"* Label Text", "%", "a knob's label is placed inside its box"},
        {"* Readout Text", "%", "a knob's value readout is placed inside its box"},
        {"*/CheckBox * Label Text", "*/%", "a check box is as wide as its label, which starts beside its box"},
        {"VeskView/*Popup", "VeskView/*", "the popups are placed over the root view"},
        {"VeskView/Options View", "VeskView/*", "the options view is shown as a popup"},
        {"*", "*/Background Bitmap", "the generator picker's, the global strip's and a popup's background"},
        {"*", "MixerView/Background", "the mixer page's background"},
        {"*", "AudioHardwarePanel/Background", "the standalone's audio hardware page's background"},
        {"AudioHardwarePanel/* Up Arrow", "AudioHardwarePanel/%", "the arrows on the audio page's drop-downs"},
        {"AudioHardwarePanel/* Down Arrow", "AudioHardwarePanel/%", "the arrows on the audio page's drop-downs"},
        {"*", "*/Macro Caption Background", "the undocked macro view's caption image"},
        {"*", "*Placemat*", "a placemat lies under the displays it frames"},
        {"*/EditorSelectionOverlay *", "*", "the selection overlay over the display area"},
        {"*/Mod Drag *", "*", "the drag source lies over its source's caption or artwork"},
        {"*MIDI Map Control*", "*", "the MIDI-learn overlay over its widget"},
        {"*Drop Down", "*", "a drop-down's box holds its list, brought to the front when open"},
        {"*/Drop Down Popup/*", "*/Drop Down Popup/Popup Background * Bitmap",
         "the open list over its popup's background"},
        {"*Drop Down/* Arrow", "*Drop Down/Drop Down Button", "the arrows on the drop-down's face"},
        {"*/Distortion Panel/Distortion Type", "*",
         "the distortion type drop-down's box (51, 42, 172 x 126) holds its list, brought to the front when open"},
        {"*Panel*/Filter Type", "*", "the filter type drop-down's box holds its list, brought to the front when open"},
        {"*/Distortion Type/* Arrow", "*/Distortion Type/Drop Down Button",
         "the arrows at x 102 on the 104-wide button's face"},
        // The options page's library rows as its layout places them: the location text (76, 333,
        // 477 x 25) reaches under the "Set..." button (549, 329, 64 x 25), its path label (30, 333,
        // 63 x 12) and the next row (y 355); the three buttons, 25 high, stand 22 apart.
        {"*/Options View/Library Location Text", "*/Options View/Change Library Folder Button", "the library rows"},
        {"*/Options View/Library Location Text", "*/Options View/Library Location Path Label", "the library rows"},
        {"*/Options View/Library Patches Path *", "*/Options View/Library Location Text", "the library rows"},
        {"*/Options View/Library Browse Patches Button", "*/Options View/Library Location Text", "the library rows"},
        {"*/Options View/Library Browse Patches Button", "*/Options View/Change Library Folder Button",
         "the library rows"},
        {"*/Options View/Library Browse Samples Button", "*/Options View/Library Browse Patches Button",
         "the library rows"},
        {"*/Preset Control/Preset Previous Button", "*/Preset Control/Preset OnOff Button",
         "the preset strip's arrows lie over the right end of its button"},
        {"*/Preset Control/Preset Next Button", "*/Preset Control/Preset OnOff Button",
         "the preset strip's arrows lie over the right end of its button"},
        {"*/GenPickerView/Mix Full Picker Button", "*/GenPickerView/All Full Picker Button",
         "the picker's All button (y 6, 25 high) and Mix button (y 28) share three rows"},
        {"*/GenPickerView/Lite Mixer Button", "*/GenPickerView/Mix Full Picker Button",
         "the picker's Mix button (y 28, 25 high) draws its face in its top 18 rows; the compact mixer's switch "
         "(y 47, 12 high) uses the rows below, the only room left in the picker"},
        {"MixerView/Master Panel", "MixerView/Mix View Sample Panel 3",
         "the mixer's master strip starts 2 pixels left of the last pool strip's right edge"},
        // The root view's drawers as its layout rules place them.
        {"VeskView/Master/Sample Drawer Gap", "VeskView/*",
         "the right drawers' tab gap starts 2 columns inside the drawer buttons and reaches into the master panel"},
        {"VeskView/Master/Sample Drawer Edge", "VeskView/*",
         "the right drawers' edge starts on the last panel's last column"},
        {"VeskView/Master Panel View", "VeskView/* Drawer Button",
         "with the sample drawer closed the master panel starts 2 columns left of it, over the drawer buttons"},
        {"VeskView/Mod Drawer Gap", "VeskView/*",
         "the bottom drawers' tab gap starts 6 rows inside the drawer buttons and on the keyboard strip's first row"},
        {"VeskView/PianoView", "VeskView/Keyboard Drawer Button",
         "with the modulation drawer closed the keyboard strip starts a row above the tab gap's end, over the drawer "
         "buttons"},
        {"VeskView/Spectrogram Icon", "VeskView/Opacity Slider",
         "the opacity slider's maximum-end icon starts 2 columns inside the slider's right end"},
        {"VeskView/TimeView", "VeskView/Opacity Slider",
         "the opacity slider, 26 rows below the pool, lies over the time strip's last rows"},
        {"* Mod Meter Container", "*/Amounts", "a modulation meter lies over its whole knob, the slot column included"},
        {"*/PianoView/Pitch Range Scrub *", "*/PianoView/Pitch Wheel",
         "the pitch range fields (x 23, 20 wide) lie over the pitch wheel (x 10, 23 wide)"},
        // The preset view's layout: tabs 98 wide at x 19, 110 and 201 (y 6, 21 high) over the stack
        // at y 25; the 100-high pool views 48 apart at x 317, 220 wide, their drop-downs' lists
        // reaching down over the next ones, over the macro view at x 534 and, the last one (y 152),
        // over the button row at y 204; in the simple mode the macro view stands 228 further left,
        // at x 306, over the 303-wide stack at x 9.
        {"*/Preset View/* Tab", "*/Preset View/* Tab", "the preset view's tabs"},
        {"*/Preset View/* Tab", "*/Preset View/Window Stack", "the preset view's tabs"},
        {"*/Preset View/Window Stack", "*/Preset View/* Tab", "the preset view's tabs"},
        {"*/Preset View/Sample* Pool View", "*/Preset View/Sample* Pool View", "the preset view's pool views"},
        {"*/Preset View/Sample* Pool View", "*/Preset View/Macro View", "the preset view's pool views"},
        {"*/Preset View/Sample3 Pool View", "*/Preset View/Misc Buttons", "the preset view's pool views"},
        {"*/Preset View/Macro View", "*/Preset View/Window Stack", "the simple preset view's macro view"},
        // The sample browser view as the empty-pool view sizes it: 290 narrower and 71 lower than
        // the pool, its tabs following its right edge from their laid-out x 104 and 195 (98 wide,
        // y 5, 21 high) over the preview box at 11, 8 (56 x 19) and the stack at 5, 24.
        {"*/Sample Browser View/* Tab", "*/Sample Browser View/*", "the sample browser view's tabs"},
        {"*/Sample Browser View/Window Stack", "*/Sample Browser View/* Tab", "the sample browser view's tabs"},
        {"*/Sample Browser View/Preview Sample Button", "*/Sample Browser View/Window Stack",
         "the preview box, 19 high at y 8, over the stack at y 24"},
        {"*/Envelope View/Env * Knob", "*/Envelope View/ADSR View",
         "the envelope knobs' row at y 96 starts on the last two rows of the 89-high graph at y 9"},
        {"*/Envelope View/Env Invert", "*/Envelope View/ADSR View",
         "the invert button at (306, 12) lies over the graph's top right corner"},
        {"*/GlobalView/Level Meter", "*/GlobalView/Meter Background",
         "the output meter over its plate, both 15 x 48 at (576, 6)"},
        {"*/Frequency Ruler/FreqRuler * Label *", "*/Frequency Ruler/Freq Ruler Unit Label",
         "a vertical ruler hides a label by \"Hz\" only when its top is less than its height - 4 above \"Hz\"'s top: "
         "the lowest label may share 4 rows with it"},
        {"VeskView/* Popup/VeskPopupWindow Close Button", "VeskView/* Popup/* Panel",
         "an effect popup's close button, raised above its siblings at (width - 34, 15), lies on its panel, placed at "
         "(15, 8) and 30 narrower than the popup"},
        {"VeskView/MIDI Map Close Button", "VeskView/*",
         "the MIDI-learn close button at (view width - its width - 2, 4), brought to the front over the generator "
         "picker's corner"},
        {"*/Floating Close Button", "*",
         "a floating window without a window manager shows its own close box at (width - 19, 2), above its panel's "
         "top right corner"},
        {"*/PianoView/Marker Bitmap", "*/PianoView/PianoRollKeyboard", "the root-note marker is dragged over the keys"},
        {"*/Pool */Empty Pool View", "*/Pool */EditorView *",
         "without a sample the empty-pool view takes the pool view's full size in the displays' place; the "
         "display frame and the marker strip stay shown under it"},
        {"VeskView/ToolsView", "VeskView/Pool *",
         "with the frequency ruler on, the pool reaches 25 pixels into the tools column's margin"},
    };
}

} // namespace EditorWalk
