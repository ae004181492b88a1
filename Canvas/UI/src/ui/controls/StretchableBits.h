#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"

#include <memory>

namespace UI {

class DIBits;

// A nine-slice image: one skin image and four insets, rendered at any size not below the
// insets. Corners keep their pixels, edges stretch along their length, the centre both ways
// (or is left unwritten when hollow). Renders only when the size changes. UI thread only.
class StretchableBits {
public:
    StretchableBits(const String& imageName, int left, int right, int top, int bottom);
    virtual ~StretchableBits() = default;

    Size GetMinimumSize() const { return {left_ + right_, top_ + bottom_}; }
    int GetWidth() const;
    int GetHeight() const;
    Size GetSize() const { return {GetWidth(), GetHeight()}; }
    Rect GetBounds() const { return {0, GetWidth() - 1, 0, GetHeight() - 1}; }
    const std::shared_ptr<DIBits>& GetImage() const { return rendered_; }
    const String& GetImageName() const { return name_; }

    // Ignored below the minimum size, for a source smaller than its insets, and for the size
    // rendered last.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, GetHeight()); }
    void SetHollow(bool hollow) { hollow_ = hollow; }

private:
    bool SourceFits() const;
    void Render(int width, int height);

    std::shared_ptr<DIBits> source_;
    std::shared_ptr<DIBits> rendered_;
    String name_;
    int left_;
    int right_;
    int top_;
    int bottom_;
    bool hollow_ = false;
    int renderedWidth_ = -1;
    int renderedHeight_ = -1;
    bool hasRendered_ = false;
};

} // namespace UI
