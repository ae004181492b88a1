#pragma once

#include "vesk/controllers/PublishedObjects.h"
#include "vesk/display/MeterUI.h"
#include "vesk/meter/ModResult.h"

#include "ui/core/Window.h"

#include <map>
#include <memory>

namespace UI {

class DIBits;
class VeskModKnob;
class VeskModSliderGroup;

// The dot over a modulation control at the live modulated value of its parameter: on the knob's
// inner circle, or on the slider group's track. Redraws only the dot's old and new 10 x 10
// squares. UI thread only.
class VeskModMeter : public Window, public MeterUI<MeterResults::ModResult> {
public:
    enum DisplayMode { Raw = 0, Depth = 1, Decibels = 2 };

    VeskModMeter(Frame* frame, Window* parent, const String& name, Delegate* delegate, Window* owner, int ownerKind);
    ~VeskModMeter() override;

    void Draw(DrawContext& context) override;
    void OnPaletteChanged() override;
    void OnResults(const Batch& results, checked_value<unsigned> index) override;

    // Follows nothing and shows no dot.
    void Drop();
    // Subscribed only while its container shows: a dot nobody can see needs no results. The dot
    // is forgotten on the way out, since the results that would move or end it are missed.
    void SetFollowing(bool following);
    Point GetDotCentre(float value) const;
    bool IsValid() const { return valid_; }
    float GetShownValue() const { return value_; }
    uint8_t GetDisabledAlpha() const { return disabledAlpha_; }

    int displayMode = Raw;

private:
    void InvalidateDot(float value);

    int ownerKind_;
    std::shared_ptr<DIBits> dot_;
    VeskModKnob* knob_ = nullptr;
    VeskModSliderGroup* slider_ = nullptr;
    float value_ = 0.0f;
    bool valid_ = false;
    uint8_t disabledAlpha_ = 0;
};

// The window over a modulation control that holds its meter and chooses what it follows: the
// control's parameter id with its LFO, envelope or pool index as 0, re-indexed when another LFO
// or envelope is selected. Until a path is found in the table the meter shows nothing.
class VeskModMeterContainer : public Window {
public:
    VeskModMeterContainer(Frame* frame, Window* owner, const String& name, int ownerKind);
    ~VeskModMeterContainer() override;

    void SetKeyPath(const String& keyPath);
    void SetSourceIndex(int index);
    void SetDelegatesKey(const String& key);
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnShow() override;
    void OnHide() override;

    VeskModMeter* GetMeter() const { return meter_; }
    const String& GetMeterPath() const { return meterPath_; }
    const String& GetDelegatesKey() const { return delegatesKey_; }

private:
    void ResolveMeterPath();
    const ModMeterDelegateTable* Table() const;

    VeskModMeter* meter_ = nullptr;
    String meterPath_;
    String delegatesKey_ {"ModMeterDelegates"};
};

} // namespace UI
