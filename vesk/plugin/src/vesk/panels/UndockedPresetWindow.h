#pragma once

#include "ui/core/Window.h"

#include <memory>

namespace UI {

class StretchableBits;

// The top-level window of the floating preset browser: the undocked background stretched to its
// size, every child (the preset view) filling it. UI thread only.
class UndockedPresetWindow : public Window {
public:
    UndockedPresetWindow(Frame* frame, Window* parent, const String& name);
    ~UndockedPresetWindow() override;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

private:
    std::unique_ptr<StretchableBits> background_;
};

} // namespace UI
