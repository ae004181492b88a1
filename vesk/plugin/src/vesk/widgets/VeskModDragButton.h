#pragma once

#include "ui/core/Window.h"
#include "vesk/synth/modulation/ModSourceType.h"

#include <boost/signals2/signal.hpp>

namespace UI {

class ModDragController;

// The invisible grip over one modulation source's caption: the drag cursor while hovered, and on
// a left press it hands its source to the editor's drag controller, which runs the rest of the
// gesture. A right press only tells rightClicked. Layouts set "Mod Source Name" and "Mod Type".
// UI thread only.
class VeskModDragButton : public Window {
public:
    static constexpr const char* kSourceNameProperty = "Mod Source Name";
    static constexpr const char* kTypeProperty = "Mod Type";
    static constexpr const char* kTypeName = "Modulation Source Type";

    VeskModDragButton(Frame* frame, Window* parent, const String& name);
    ~VeskModDragButton() override;

    boost::signals2::signal<void()> rightClicked;

    // The controller the editor's root view published on the canvas, or null.
    ModDragController* GetModDragController() const;
    // Empty and None until a layout or code sets the properties.
    const String& GetSourceName() const { return sourceName_; }
    DSP::Vesk::ModSourceType GetSourceType() const { return sourceType_; }

    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override { return true; }
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override { return false; }
    void OnMouseEnter() override;
    void OnMouseLeave() override;

private:
    void OnModSourceNameChanged();
    void OnModTypeChanged();

    String sourceName_;
    DSP::Vesk::ModSourceType sourceType_ = DSP::Vesk::ModSourceType::None;
};

} // namespace UI
