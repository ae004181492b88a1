#pragma once

#include "ui/composite/Slider.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>

namespace UI {

class Bitmap;
class DIBits;

// The product's skinned linear slider: cap and fill images for the track, a handle, an optional
// tab background, end images that step and end windows that jump to the ends, snapping to the
// centre and reset gestures. Owners map its positions to values. Layout type "Slider". UI thread only.
class VeskSlider : public Slider {
public:
    struct EndImage {
        std::shared_ptr<DIBits> image;
        Point at;
    };

    VeskSlider(Frame* frame, Window* parent, const String& name, int orientation, bool tabFirst,
               std::optional<EndImage> firstEnd, std::optional<EndImage> secondEnd, bool showCentreTicks,
               bool hasBackground);
    // The layout factory's form: horizontal, right tab, with background.
    VeskSlider(Frame* frame, Window* parent, const String& name);
    ~VeskSlider() override;

    // After a user change, with snapping applied; these hide the base slider's signals of the same names.
    boost::signals2::signal<void(int)> PositionChanged;
    boost::signals2::signal<void()> ResetRequested;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    void OnShow() override;
    void OnHide() override;
    void OnBoundsChanged() override;
    Rect GetTrackRect() const override;
    void GetThumbExtents(int& before, int& after) const override;
    Rect GetDecrementButtonRect() const override;
    Rect GetIncrementButtonRect() const override;

    void AttachEndWindows(Bitmap* minWindow, Bitmap* maxWindow, const Point& minOffset, const Point& maxOffset);
    // 0 none, 1 snap to the centre; other values are ignored.
    void SetSnapMode(int mode);
    int GetSnapMode() const { return snapMode_; }
    bool IsVertical() const { return GetOrientation() == 1; }
    Point GetTrackOrigin() const { return trackOrigin_; }
    const std::shared_ptr<DIBits>& GetTrackFillImage() const { return trackFillImage_; }

    // 0 keep, 1 minimum, 2 centre, 3 maximum, 4 only ResetRequested. Set by owners.
    int resetMode = 0;
    bool stepJumpsToEnds = false;

private:
    void OnUserPosition(int position);
    void OnStepRequest(bool up);
    void OnResetGesture();
    void MoveAndReport(int position);
    void PlaceEndWindows();
    void RebuildTrack();
    int TrackInset() const;

    [[maybe_unused]] bool tabFirst_;
    bool hasBackground_;
    bool showCentreTicks_;
    int snapMode_ = 0;
    bool stepping_ = false;
    bool snapping_ = false;
    std::shared_ptr<DIBits> background_;
    std::shared_ptr<DIBits> hLeft_, hFill_, hRight_, vTop_, vFill_, vBottom_;
    std::shared_ptr<DIBits> hHandle_, vHandle_;
    std::shared_ptr<DIBits> trackFillImage_;
    std::optional<EndImage> firstEnd_;
    std::optional<EndImage> secondEnd_;
    Point trackOrigin_;
    std::optional<Size> laidOut_;
    Bitmap* minEndWindow_ = nullptr;
    Bitmap* maxEndWindow_ = nullptr;
    Point minOffset_;
    Point maxOffset_;
};

} // namespace UI
