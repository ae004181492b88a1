#pragma once

#include "ui/controls/ParamView.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/PulseOverlayTimer.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace UI {

// A two-state image button bound to a boolean parameter: a click toggles it, an Alt-click resets
// it to its default. Shows one of four images (on, on pressed, off, off pressed) and an optional
// "Caption" in the state's colour. Changes ask for undo steps "<UndoPrefix>: On" or ": Off".
// Never registered with a pulse timer. UI thread only.
class OnOffButton : public PixmapButton, public ParamView<bool>, public PulseOverlayTimerClient {
public:
    void WriteAutomationClass(TestAutomation::AutomationResponse& response) override;
    struct CaptionColor {
        uint32_t color = 0;
        bool set = false;
    };

    OnOffButton(Frame* frame, Window* parent, const String& name, Mode mode, const String& keyPath);
    OnOffButton(Frame* frame, Window* parent, const String& name, Mode mode, Controller::BoolParam* param);
    ~OnOffButton() override;

    boost::signals2::signal<void()> Changed;

    void Draw(DrawContext& context) override;
    String GetAccessibleDescriptionText() const override;
    // An on/off button has no overlay.
    void SetOverlayImages(std::shared_ptr<DIBits>, std::shared_ptr<DIBits>, const Point&, const Point&) override {}
    std::shared_ptr<DIBits> CurrentImage() const override;
    std::shared_ptr<DIBits> CurrentOverlay(Point&) const override { return nullptr; }
    void OnPulse(int, uint8_t) override {}

    virtual void SetCaption(const String& caption);
    virtual void Redraw() { InvalidateAll(); }
    virtual void AddUndoEntry();

    bool IsOn() const;
    // A one-shot edit and Changed, when the value differs.
    void SetOn(bool on);
    void SetImages(std::shared_ptr<DIBits> on, std::shared_ptr<DIBits> onPressed, std::shared_ptr<DIBits> off,
                   std::shared_ptr<DIBits> offPressed);
    void SetCaptionColors(uint32_t on, uint32_t onPressed, uint32_t off, uint32_t offPressed);
    String GetCaption() const;
    bool HasImages() const { return onImage_ || onPressedImage_ || offImage_ || offPressedImage_; }
    const std::shared_ptr<DIBits>& GetOnImage() const { return onImage_; }
    const std::shared_ptr<DIBits>& GetOnPressedImage() const { return onPressedImage_; }
    const std::shared_ptr<DIBits>& GetOffImage() const { return offImage_; }

    // Written directly by derived controls.
    bool toggleEnabled = true;
    std::optional<unsigned> captionFont;

protected:
    void OnValueChanged(bool value) override;

private:
    void Initialise();
    void OnClicked();
    void OnAltClicked();
    uint32_t CurrentCaptionColor() const;

    std::shared_ptr<DIBits> onImage_;
    std::shared_ptr<DIBits> onPressedImage_;
    std::shared_ptr<DIBits> offImage_;
    std::shared_ptr<DIBits> offPressedImage_;
    CaptionColor onColor_;
    CaptionColor onPressedColor_;
    CaptionColor offColor_;
    CaptionColor offPressedColor_;
};

} // namespace UI
