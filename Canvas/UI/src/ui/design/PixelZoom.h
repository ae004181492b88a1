#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Controller {
class BoolParamConfigFile;
class BoolParamMemory;
class FloatParamConfigFile;
} // namespace Controller

namespace Util {
class ConfigFile;
}

namespace UI {

class CheckBox;
class DIBits;
class SimpleSliderGroup;
class MemoryDrawContext;

// A magnifier over another frame of the canvas (the last one the mouse entered): the pixels
// around the mouse, or around a frozen point, enlarged by an integer factor, with a pixel grid,
// a ruler grid, a measured rectangle while frozen and the picked pixel's colour and place. It
// repaints itself every 50 ms. UI thread only.
class PixelZoom : public Window {
public:
    // "Save zoom area as a PNG" chosen, the capture rectangle already set: the program saves the
    // frame's screenshot (the file dialog is the program's, so that the panel links none).
    boost::signals2::signal<void(Frame*)> SaveAreaRequested;

    static constexpr uint32_t kBackground = 0xffeeeeeeu;
    static constexpr uint32_t kInk = 0xff000000u;

    PixelZoom(Frame* frame, Window* parent, Util::ConfigFile* settings);
    ~PixelZoom() override;

    void SetTargetFrame(Frame* frame);
    Frame* GetTargetFrame() const { return target_; }
    // A frame being destroyed: it stops being the target and the pending target.
    void ForgetFrame(Frame* frame);
    void ToggleFreeze();
    bool IsFrozen() const;
    float GetZoom() const;
    void SetZoom(float zoom);
    std::vector<Window*> GetControlWindows() const;

    // True when the tool is large enough to show anything; the source rectangle is then stored.
    bool ComputeSourceRect();
    Rect GetSourceRect() const { return source_; }
    Rect GetViewRect() const { return view_; }
    uint32_t GetPickedColour() const { return picked_; }
    bool IsCircleMode() const { return circles_; }

    // The read-out's two colour texts and the five clipboard forms, in menu order.
    static std::array<String, 2> ColourReadOut(uint32_t colour);
    static std::array<String, 5> ColourForms(uint32_t colour);

    void Draw(DrawContext& context) override;
    void OnTimer(int) override { Invalidate(); }
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;

protected:
    void OnBoundsChanged() override;

private:
    std::shared_ptr<DIBits> TargetImage() const;
    int Scale() const;
    void DrawPixels(DrawContext& context, const DIBits& image, int s);
    void DrawGrid(DrawContext& context, int s) const;
    void DrawRulers(DrawContext& context, int s) const;
    void DrawMeasure(DrawContext& context, int s);
    void DrawReadOut(DrawContext& context, const DIBits& image);
    void ShowColourMenu();
    void ShowZoomAreaMenu();

    Frame* target_ = nullptr;
    Frame* pendingTarget_ = nullptr;
    MemoryDrawContext* targetContext_ = nullptr;
    std::unique_ptr<Controller::FloatParamConfigFile> zoom_;
    std::unique_ptr<Controller::FloatParamConfigFile> rulerSize_;
    std::unique_ptr<Controller::BoolParamConfigFile> grid_;
    std::unique_ptr<Controller::BoolParamConfigFile> ruler_;
    std::unique_ptr<Controller::BoolParamMemory> freeze_;
    SimpleSliderGroup* zoomSlider_ = nullptr;
    SimpleSliderGroup* rulerSlider_ = nullptr;
    CheckBox* rulerBox_ = nullptr;
    CheckBox* gridBox_ = nullptr;
    CheckBox* freezeBox_ = nullptr;
    uint32_t timer_ = 0;
    std::shared_ptr<DIBits> zoomed_;
    Rect source_ {0, -1, 0, -1};
    Rect view_ {0, -1, 0, -1};
    Point centre_;
    Point measureStart_;
    Point measureEnd_;
    uint32_t picked_ = 0;
    bool circles_ = false;
    bool capturing_ = false;
    int scale_ = 0;
};

} // namespace UI
