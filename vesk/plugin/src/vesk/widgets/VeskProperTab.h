#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>

namespace UI {

class DIBits;
class Text;

// One skinned tab of a row of tabs: a small or large tab drawn from tinted grey-scale pieces, or
// a samples, patch or oscillator-wave tab from finished images; it may hang downwards. A click or
// the keypad Enter fires clicked; the tab group marks the chosen one active. UI thread only.
class VeskProperTab : public Window {
public:
    enum Style : int { Small = 0, Large = 1, Samples = 2, Patch = 3, OscillatorWave = 4 };
    static constexpr int kNumpadEnter = 4096;

    VeskProperTab(Frame* frame, Window* parent, const String& name, const String& caption, int style,
                  int captionOffset = 0, bool flipped = false);
    ~VeskProperTab() override;

    boost::signals2::signal<void()> clicked;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    void OnEnabledChanged() override { UpdateCaptionColor(); }
    void OnAlphaChanged() override { UpdateCaptionColor(); }
    void OnPaletteChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;
    // A press and a release at the centre.
    virtual void Click();

    void SetActive(bool active);
    bool IsActive() const { return active_; }
    int GetStyle() const { return style_; }
    bool IsFlipped() const { return flipped_; }
    Text* GetCaption() const { return caption_; }

private:
    void UpdateCaptionColor();

    Text* caption_ = nullptr;
    int style_;
    // Small: edge active, edge inactive, fill active, fill inactive; large: left active, left
    // inactive, right active, right inactive; the others: selected, unselected.
    std::shared_ptr<DIBits> images_[4];
    uint32_t lineActiveColor_ = 0, lineInactiveColor_ = 0, fillActiveColor_ = 0, fillInactiveColor_ = 0;
    bool active_ = false;
    bool flipped_;
};

} // namespace UI
