#pragma once

namespace UI::Native {

// How a host window looks; the open operations copy it whole.
struct HostWindowStyle {
    bool popup = false;      // borderless pop-up; implies a tool window
    bool toolWindow = false; // kept out of the task list
    bool resizable = true;
    bool minimizeBox = true;
    bool maximizeBox = true; // only shown when resizable
    bool topmost = false;
    // A tool window the user keeps open beside its owner while working in both (a floating
    // panel), not a dialog that waits for an answer. Read where a window manager tells the two apart.
    bool palette = false;
};

} // namespace UI::Native
