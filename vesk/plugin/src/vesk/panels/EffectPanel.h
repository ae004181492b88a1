#pragma once

#include "ui/core/Window.h"

#include <initializer_list>
#include <vector>

namespace UI {

class VeskController;
class VeskModKnob;

// The common base of the four effect panels: a window that keeps the editor's root controller
// for its subclass. A panel builds its controls in code and loads its layout last, so that the
// layout's key paths, labels, scalings and tool tips are the ones in effect; the controls edit
// the effect parameters through their own bindings. UI thread only.
class EffectPanel : public Window {
public:
    EffectPanel(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~EffectPanel() override;

    // Runs the refresh hook; once at the end of construction, and whenever the owner asks.
    void Refresh() override;
    // Enables or disables every control of the panel, and nothing else.
    virtual void SetControlsEnabled(bool enabled) = 0;

    VeskController* GetRootController() const { return controller_; }

protected:
    virtual void OnRefresh() {}

    static constexpr int kNoScale = -1;
    // A modulation knob of a panel's table: child name, code label (empty: none until the layout
    // sets one), units (null: the knob's own) and the value scale set in code (or kNoScale).
    struct KnobRow {
        const char* name;
        const char* label;
        const char* units;
        int scale;
    };
    VeskModKnob* MakeKnob(const KnobRow& row);
    // One knob per row, in order, appended to controls.
    void MakeKnobs(std::initializer_list<KnobRow> rows, std::vector<Window*>& controls);
    // Sets and loads the panel's layout, whose values then stand for the controls.
    void LoadLayoutLast(const String& layout, const std::vector<Window*>& controls);
    static void EnableAll(const std::vector<Window*>& controls, bool enabled);

private:
    VeskController* controller_;
};

} // namespace UI
