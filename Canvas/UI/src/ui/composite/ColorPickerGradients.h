#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <utility>

namespace UI {

// HSV members are in [0, 1]; RGB components in [0, 255], clamped, not rounded.
void HsvToRgb(double h, double s, double v, double& r, double& g, double& b);
// A tie between red and another channel at the maximum takes the red formula.
void RgbToHsv(double r, double g, double b, double& h, double& s, double& v);

// What both gradients share: a press takes the mouse capture and moves the marker to the point,
// and so does every move while the capture lasts.
class ColorPickerGradient : public Window {
public:
    ColorPickerGradient(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name) {}
    ~ColorPickerGradient() override;

    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;

protected:
    virtual void MoveMarkerTo(const Point& point) = 0;
};

// The colour picker's strip: one HSV member (mode 0 hue, 1 saturation, 2 value) from the bottom
// row (0) to the top, with the other two fixed, and a marker counted in rows up from the bottom.
// UI thread only.
class ColorPickerGradient1D : public ColorPickerGradient {
public:
    ColorPickerGradient1D(Frame* frame, Window* parent, const String& name);

    boost::signals2::signal<void(double, bool)> MarkerMoved; // value, user

    // Clamped to the rows; fires also when the marker stays. In hue mode a jump between the two
    // end rows is ignored: both show the same hue.
    void SetMarker(int position, bool user);
    void SetValue(double value);
    void SetFixedValues(double first, double second);
    void SetMode(int mode);
    int GetMode() const { return mode_; }
    int GetMarker() const { return marker_; }
    std::pair<double, double> GetFixedValues() const { return {fixed1_, fixed2_}; }

    void Draw(DrawContext& context) override;

protected:
    void MoveMarkerTo(const Point& point) override;

private:
    int mode_ = 0;
    int marker_ = 0;
    double fixed1_ = 0.0;
    double fixed2_ = 0.0;
};

// The colour picker's square: the two HSV members the strip does not show, x from the left and y
// up from the bottom, with the third fixed, and a cross-hair marker. Its pixels go straight into
// the memory surface, inside the surface and the clip. UI thread only.
class ColorPickerGradient2D : public ColorPickerGradient {
public:
    ColorPickerGradient2D(Frame* frame, Window* parent, const String& name);

    boost::signals2::signal<void(double, double, bool)> MarkerMoved; // x, y, user

    // Clamped to the square; fires also when nothing changed.
    void SetMarker(int x, int y, bool user);
    void SetFixedValue(double value);
    void SetMode(int mode);
    std::pair<int, int> PixelsFromValues(double a, double b) const;
    std::pair<double, double> ValuesFromPixels(int x, int y) const;
    int GetMode() const { return mode_; }
    int GetMarkerX() const { return markerX_; }
    int GetMarkerY() const { return markerY_; }
    double GetFixedValue() const { return fixed_; }

    void Draw(DrawContext& context) override;

protected:
    void MoveMarkerTo(const Point& point) override;

private:
    int mode_ = 0;
    int markerX_ = 0;
    int markerY_ = 0;
    double fixed_ = 120.0;
};

} // namespace UI
