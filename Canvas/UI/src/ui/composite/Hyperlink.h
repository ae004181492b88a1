#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>

namespace UI {

// A line of coloured text that opens its target (a web address or a document) with the
// desktop when clicked, or on the keypad's Enter, under the hand cursor. What may be opened is
// decided by Util::ShellOpen. UI thread only.
class Hyperlink : public Window {
public:
    static constexpr uint32_t kDefaultColor = 0xff0000ffu;

    Hyperlink(Frame* frame, Window* parent, const String& name, const String& text, const String& target,
              const String& paletteColorName, unsigned font = 0, int layoutRecordLevel = 0, bool rightAligned = false);
    ~Hyperlink() override;

    boost::signals2::signal<void()> Clicked;

    // The text's width and the font's height, when the canvas has the font.
    void FitSize();
    // A new text and address; the size stays.
    void SetLink(const String& text, const String& target);
    // Clicked, then the target opened when there is one.
    void Activate();

    const String& GetLinkText() const { return text_; }
    const String& GetTarget() const { return target_; }
    uint32_t GetLinkColor() const { return color_; }
    bool IsRightAligned() const { return rightAligned_; }

    void Draw(DrawContext& context) override;
    void OnPaletteChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    // Opens only when released inside; outside cancels.
    bool OnMouseUp(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;

private:
    String text_;
    String target_;
    uint32_t color_ = kDefaultColor;
    String paletteColorName_;
    unsigned font_;
    bool rightAligned_;
};

} // namespace UI
