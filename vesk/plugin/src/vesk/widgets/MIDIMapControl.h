#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <functional>
#include <optional>

namespace UI {

// The MIDI-learn overlay a parameter widget places over itself: shown while learn mode is on
// for a parameter that can take a MIDI controller. Enabled exactly while learn mode is on. A
// sibling of its owner; UI thread only.
class MIDIMapControl : public Window {
public:
    // Fills the font, the text and the frame position of the label over the owner's own label.
    using LabelProvider = std::function<bool(unsigned& font, String& text, Point& position)>;

    MIDIMapControl(Frame* frame, Window* parent, const String& name,
                   std::optional<unsigned> assignment = std::nullopt);
    ~MIDIMapControl() override;

    // Fired after each change of learn mode, once the overlay has updated itself.
    boost::signals2::signal<void()> learnModeChanged;

    // Binds the overlay to the parameter at the key path.
    void FindAssignedController(const String& keyPath);
    void SetLabelProvider(LabelProvider provider) { labelProvider_ = std::move(provider); }
    const LabelProvider& GetLabelProvider() const { return labelProvider_; }
    const String& GetKeyPath() const { return keyPath_; }
    std::optional<unsigned> GetAssignment() const { return assignment_; }

private:
    std::optional<unsigned> assignment_;
    LabelProvider labelProvider_;
    String keyPath_;
};

} // namespace UI
