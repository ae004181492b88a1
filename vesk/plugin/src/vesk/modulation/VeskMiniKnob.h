#pragma once

#include "ui/controls/Knob.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Controller {
class EnumParam;
}

namespace UI {

class DIBits;

// One modulation slot of a target parameter: the assigned source's icon, an arc from the top
// to the amount in the source type's colour, amount drags, source drops and the assign menu.
// Its value is the slot's amount parameter. Locked (all input ignored) while the slot shows
// the master voice envelope. UI thread only.
class VeskMiniKnob : public Knob {
public:
    enum DrawMode { Under, Left };
    static constexpr const char* kIconFolder = "UI/png/Skin/Knobs/mod inputs/";

    VeskMiniKnob(Frame* frame, Window* parent, const String& name);
    ~VeskMiniKnob() override;

    // Emitted with an undo label when the menu sets a combine operation.
    boost::signals2::signal<void(const String&)> CombineUndoRequested;

    void SetCombineKeyPaths(const String& keyPath);
    void BindTarget(const String& path, unsigned slot);
    // Indices of 23 or more change nothing.
    void OnModSourceChanged(unsigned index);
    // A source index held in a float: NaN and values outside 0..22 change nothing.
    void OnModSourceValue(float value);
    void OnModTypeChanged(unsigned type);
    void AssignSource(const String& name);
    void SetCombineOperation(unsigned value, unsigned index);
    void SendUndoEntry(const String& label);
    bool AssignDraggedSource();

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override { return true; }
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    bool OnMouseWheel(const MouseEvent&) override;
    unsigned OnDragEnter(int x, int y, const Native::DragInfo& info) override;
    unsigned OnDragOver(int x, int y, const Native::DragInfo& info) override;
    void OnDragLeave() override;
    bool OnDrop(int x, int y, const Native::DragInfo& info) override;

    bool IsLocked() const { return locked_; }
    bool IsHighlighted() const { return highlight_; }
    const std::optional<String>& GetAssignedSource() const { return assigned_; }
    uint32_t GetArcColour() const { return arcColour_; }
    const String& GetTargetGroup() const { return group_; }
    const String& GetTargetName() const { return name_; }
    unsigned GetSlot() const { return slot_; }
    const std::vector<Controller::EnumParam*>& GetCombineOperations() const { return combine_; }
    const std::shared_ptr<DIBits>& GetCurrentIcon() const { return icon_; }
    const std::shared_ptr<DIBits>& GetSourceIcon(unsigned index) const { return icons_[std::min(index, 22u)]; }
    const std::shared_ptr<DIBits>& GetMasterIcon() const { return masterIcon_; }

    // Written by the container: 0.25 for gain knobs.
    float dragSensitivity = 1.0f;

private:
    void RegisterProperties();
    void ClearHighlight();
    // The highlight in the colour of a source type (0 none, then the types of the drag button).
    void HighlightFor(uint32_t type);
    float Arc(const char* property, float fallback) const;

    uint32_t arcColour_;
    std::shared_ptr<DIBits> arcImage_;
    std::array<std::shared_ptr<DIBits>, 23> icons_;
    std::shared_ptr<DIBits> icon_;
    boost::signals2::scoped_connection sourceConnection_, typeConnection_;
    std::vector<Controller::EnumParam*> combine_;
    String group_, name_;
    unsigned slot_ = 0;
    std::optional<String> assigned_;
    uint32_t highlightColour_ = 0;
    bool highlight_ = false;
    boost::signals2::scoped_connection undoConnection_, combineUndoConnection_;
    bool amountDrag_ = false;
    bool locked_ = false;
    std::shared_ptr<DIBits> masterIcon_;
    Point previousPoint_;
    int previousPosition_ = 0;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
