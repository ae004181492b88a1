#pragma once

namespace UI::Dialog {

// Marks a window as a dialog: the canvas shows no tool tip for what a shown dialog covers.
class Base {
public:
    virtual ~Base() = default;
};

} // namespace UI::Dialog
