#pragma once

#include "ui/controls/ScrollBar.h"

#include <array>
#include <memory>

namespace UI {

class DIBits;

// The scroll bar of the small programs: look 1 plain, a track and a thumb in two palette
// colours; look 0 skinned from eight pictures; other looks draw nothing of their own.
class SimpleScrollBar : public ScrollBar {
public:
    static constexpr int kPlainLook = 1;
    static constexpr int kSkinnedLook = 0;
    static constexpr int kPlainThickness = 12;
    static constexpr uint32_t kTrackFallback = 0xFFD5D5D5u; // grey 213
    static constexpr uint32_t kThumbFallback = 0xFF7F7F7Fu; // grey 127

    // orientation non-zero: vertical.
    SimpleScrollBar(Frame* frame, Window* parent, const String& name, int orientation, int look);
    ~SimpleScrollBar() override;

    Rect GetDecrementButtonRect() const override;
    Rect GetIncrementButtonRect() const override;
    Rect GetTrackRect() const override;
    int GetMinimumThumbLength() const override;
    void Draw(DrawContext& context) override;

    int GetLook() const { return look_; }

private:
    enum Picture { DecArrow, IncArrow, TrackStart, TrackEnd, TrackFill, ThumbStart, ThumbEnd, ThumbFill, kPictures };
    bool IsVertical() const { return GetOrientation() != 0; }
    // A picture's length along the bar and its thickness across it; 0 without the picture.
    int Along(Picture picture) const;
    void DrawPlain(DrawContext& context);
    void DrawSkinned(DrawContext& context);
    // Start cap, the fill once per pixel between the caps, end cap, from..to along the bar.
    void DrawRun(DrawContext& context, Picture start, Picture fill, Picture end, int from, int to, int across,
                 unsigned alpha);

    std::array<std::shared_ptr<DIBits>, kPictures> pictures_;
    int look_;
};

} // namespace UI
