#pragma once

#include "vesk/widgets/VeskScrubText.h"

namespace UI {

class Text;

// A scrub text for a MIDI note 0..127: the note's name with its octave, a hertz label beside it,
// whole-note drags and wheel turns, and typed note names, numbers or frequencies. UI thread only.
class VeskMIDIScrubText : public VeskScrubText {
public:
    VeskMIDIScrubText(Frame* frame, Window* parent, const String& name, const String& keyPath);
    ~VeskMIDIScrubText() override;

    void OnShow() override;
    void OnHide() override;
    void OnBoundsChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;
    void UpdateText() override;
    void ApplyEditText(const String& text) override;

    void SetShowHertz(bool show);
    void UpdateHertzLabel();
    // The note typed text names: none for a frequency that is not above 0 or not finite.
    std::optional<double> ReadTypedNote(const String& text) const;

    Text* GetHertzLabel() const { return hertzLabel_; }

private:
    void PlaceHertzLabel();

    Text* hertzLabel_ = nullptr;
    bool showHertz_ = true;
    float dragValue_ = 0.0f;
    std::optional<Point> lastPoint_;
};

} // namespace UI
