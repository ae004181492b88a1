#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace UI {

class AGGRenderHelperRGBA;
class DIBits;
class DrawContext;

// Anti-aliased arcs, circles, lines, polylines (plain, dashed, gradient) and polygons for the
// widgets that need smooth shapes. Bound to a memory drawing context it draws in that
// context's coordinates (its origin) and inside its clip; bound to an image, in the image's
// pixels from a corner. Colours are 0xAARRGGBB. Without an engine (another kind of context)
// nothing is drawn and the size is (0, 0). UI thread only; one handle per user.
class AGGRenderer {
public:
    using Contour = std::pair<std::vector<float>, std::vector<float>>;
    // Part of a longer polyline (count points from xs and ys, not owned) that starts dashStart
    // into the dash pattern: where that polyline's dashes would be at its first point.
    struct DashedRun {
        const float* xs;
        const float* ys;
        int count;
        double dashStart;
    };

    AGGRenderer(const String& name, DrawContext& context);
    AGGRenderer(DIBits& image, const Rect& rect, bool useRect);
    ~AGGRenderer();
    AGGRenderer(const AGGRenderer&) = delete;
    AGGRenderer& operator=(const AGGRenderer&) = delete;

    // After the context's surface, origin or clip changed; gamma and mode stay.
    void Attach(DrawContext& context);
    Size GetSize() const;
    void SetCompositionMode(int mode);
    const String& GetName() const { return name_; }
    bool HasEngine() const { return engine_ != nullptr; }

    void DrawArc(float x, float y, float width, float r, float angle1, float angle2, uint32_t color, float gamma);
    void FillCircle(float x, float y, float r, uint32_t color);
    void StrokeCircle(float x, float y, float width, float r, uint32_t color, float gamma);
    void DrawLine(float x0, float y0, float x1, float y1, float width, uint32_t color);
    void StrokePolyline(const float* xs, const float* ys, int count, float width, uint32_t color, float gamma);
    void StrokePolylineGradient(const float* xs, const float* ys, int count, float width, uint32_t color1,
                                uint32_t color2, bool vertical, float gamma);
    void StrokeDashedPolyline(const float* xs, const float* ys, int count, uint32_t color, float width, float dash,
                              float gap, float dashStart, float gamma, bool fit);
    void StrokeDashedPaths(const std::vector<float>& xs, const std::vector<float>& ys, const std::vector<Contour>& more,
                           float width, const Rect& rect, uint32_t color, float dash, float gap, float dashStart,
                           float gamma, bool fit);
    // Open runs dashed each from its own start and stroked together (join 4), clipped to the
    // rectangle: a stretch of a long outline draws as the whole outline draws there.
    void StrokeDashedRuns(const std::vector<DashedRun>& runs, float width, const Rect& rect, uint32_t color, float dash,
                          float gap, float gamma);
    void FillPolygon(const float* xs, const float* ys, int count, uint32_t color);
    void FillPolygonGradient(const float* xs, const float* ys, int count, uint32_t color1, uint32_t color2,
                             bool vertical);
    void FillPaths(const std::vector<float>& xs, const std::vector<float>& ys, const std::vector<Contour>& more,
                   const Rect& rect, uint32_t color);

    // Steps of a filled circle's outline: round(sqrt(r)) + 32.
    static unsigned CircleSteps(float r);
    // Dash and gap scaled so that whole periods cover a length.
    static std::pair<double, double> FitDash(double length, double dash, double gap);
    // Entry i of a gradient table from one colour to another, as 0xAARRGGBB.
    static uint32_t GradientEntry(uint32_t color1, uint32_t color2, unsigned i);

private:
    String name_;
    std::unique_ptr<AGGRenderHelperRGBA> engine_;
};

} // namespace UI
