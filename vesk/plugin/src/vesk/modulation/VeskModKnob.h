#pragma once

#include "vesk/controllers/ModController.h"
#include "vesk/widgets/VeskKnob.h"

#include <memory>
#include <optional>

namespace UI {

class DIBits;
class VeskModControllerCommon;
class VeskModKnobAmountContainer;
class VeskModMeterContainer;

// The product knob of a modulation target: a face over a background with up to three arcs, one
// per slot, showing how far each assigned source moves the parameter (an inner arc shows the
// plain value while none is assigned), a column of amount mini knobs beside it and the live
// meter dot over it. Layout type "Mod Knob". UI thread only.
class VeskModKnob : public VeskKnob, public ModSourceIndexTarget {
public:
    static constexpr const char* kDefaultBackground = "UI/png/Skin/Knobs/mod_knob_back_gen.png";
    // The amount column of the shipped layouts: three slots of 25 pixels one under another.
    static constexpr int kAmountsWidth = 25;
    static constexpr int kAmountsHeight = 77;
    // What the three slots take of it (Layout_ModKnobAmountContainer: 25 pixels apart, 25 high).
    static constexpr int kAmountsSlotsHeight = 75;

    VeskModKnob(Frame* frame, Window* parent, const String& name);
    ~VeskModKnob() override;

    void Draw(DrawContext& context) override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    bool OnRightMouseDown(const MouseEvent&) override;
    void SetControllerKeyPath(const String& keyPath) override;
    void SetModSourceIndex(int32_t index) override { SetSourceIndex(index); }

    void SetSourceIndex(int index);
    // "Copy", "Paste" and "Edit" of the context menu.
    void CopyValue();
    // The clipboard's text as a number in the user's notation; other or non-finite text changes
    // nothing. False when nothing was set.
    bool PasteValue();
    bool ApplyPastedText(const String& text);

    float GetInnerArcRadius() const { return innerArcRadius_; }
    VeskModControllerCommon& GetTargetState() const { return *common_; }
    VeskModKnobAmountContainer* GetAmounts() const { return amounts_; }
    VeskModMeterContainer* GetMeterContainer() const { return meter_; }

private:
    void RegisterModProperties();

    float arcWeight_ = 2.5f;
    float innerArcWeight_ = 2.7f;
    float innerArcRadius_ = 15.0f;
    uint32_t innerArcColour_ = 0;
    std::unique_ptr<VeskModControllerCommon> common_;
    VeskModKnobAmountContainer* amounts_ = nullptr;
    // Where the knob last placed a column the layout left unplaced; a layout that places it
    // later takes it over.
    std::optional<Rect> codeColumn_;
    std::shared_ptr<DIBits> background_;
    std::shared_ptr<DIBits> arcImage_;
    VeskModMeterContainer* meter_ = nullptr;
    unsigned sourceType_ = 0;
    bool innerArcFromZero_ = false;
    std::vector<boost::signals2::scoped_connection> modConnections_;
};

} // namespace UI
