#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <optional>
#include <vector>

class ParamRemapper;

namespace UI {

class OnOffButton;
class Text;
class VeskController;
class VeskEditBox;

// The MIDI-learn overlay a parameter widget places over itself: while learn mode is on, for a
// parameter that can take a MIDI controller, it shows the assigned controller number in a field
// the user may type into, a label that starts learning when clicked and a clear button. The
// bindings are the remapper's, the learn target the root controller's. A sibling of its owner;
// UI thread only.
class MIDIMapControl : public Window {
public:
    // Fills the font, the text and the frame position of the label over the owner's own label.
    using LabelProvider = std::function<bool(unsigned& font, String& text, Point& position)>;

    MIDIMapControl(Frame* frame, Window* parent, const String& name, std::optional<unsigned> assignment = std::nullopt);
    ~MIDIMapControl() override;

    // Fired after each change of learn mode, once the overlay has updated itself.
    boost::signals2::signal<void()> learnModeChanged;

    void OnBoundsChanged() override { Layout(); }

    // The overlay a parameter widget places beside itself: a disabled child of the owner's parent
    // named after the owner, bound to the key path. The returned connection clears slot when the
    // parent deletes the overlay first.
    static boost::signals2::scoped_connection CreateFor(Window& owner, const String& keyPath, LabelProvider provider,
                                                        MIDIMapControl*& slot);

    // Binds the overlay to the parameter at the key path and reads its assignment.
    void FindAssignedController(const String& keyPath);
    // Alignment 0 left, 1 centred, 2 right; the point in frame coordinates.
    void Place(int alignment, const Point& point);
    // Shown while the parameter is assignable, learn mode is on and the owner is shown.
    void Refresh() override;
    void SetOwnerShown(bool shown) { ownerShown_ = shown; }
    void SetLabelProvider(LabelProvider provider) { labelProvider_ = std::move(provider); }
    // Added to the provider's point at the next layout.
    void SetLabelOffset(const Point& offset) { labelOffset_ = offset; }
    Point GetLabelOffset() const { return labelOffset_; }
    bool IsLearning() const;

    // The controller numbers typed text names: "CC" (any case) and white space around it
    // dropped, then an unsigned decimal number of 0..127; none for anything else.
    static std::optional<unsigned> ParseControllerText(const String& text);
    // The keys one controller drives together with the key path: its twins first.
    static std::vector<String> MappingSet(const String& keyPath);

    const String& GetKeyPath() const { return keyPath_; }
    std::optional<unsigned> GetAssignment() const { return assignment_; }
    bool IsAssignable() const { return assignable_; }
    Text* GetLabel() const { return label_; }
    VeskEditBox* GetEditField() const { return editField_; }
    OnOffButton* GetClearButton() const { return clearButton_; }

private:
    void Reassign(std::optional<unsigned> assignment);
    void SetAssignment(std::optional<unsigned> assignment, bool force);
    void UpdateAppearance();
    void Layout();
    void OnLearnEnabledChanged(bool enabled);
    void StartLearning();
    void OnClearClicked();
    void OnControllerTextEntered();
    void OnControllerLearned(unsigned number);

    bool learnEnabled_ = false;
    bool ownerShown_ = true;
    std::optional<unsigned> assignment_;
    bool assignable_ = false;
    Text* label_ = nullptr;              // the parent's
    VeskEditBox* editField_ = nullptr;   // this window's
    OnOffButton* clearButton_ = nullptr; // this window's
    int alignment_ = 1;
    LabelProvider labelProvider_;
    Point labelOffset_;
    String keyPath_;
    ParamRemapper* remapper_ = nullptr;
    VeskController* rootController_ = nullptr;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
