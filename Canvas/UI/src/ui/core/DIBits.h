#pragma once

#include "ui/core/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace UI {

// The toolkit's picture: 32-bit ARGB words with straight alpha, shared by reference (copies of
// the record share the pixels; only Clone makes new ones). An image of negative size is the
// empty image: width, height and stride -1, no pixels. Plain data; made and changed on one
// thread, readable from others through shared handles.
class DIBits {
public:
    // Sizes of 2^30 words or more give the empty image, as does a failed allocation.
    static std::shared_ptr<DIBits> Create(int width, int height, uint32_t color, bool fill);

    DIBits Clone() const;
    std::shared_ptr<DIBits> CloneShared() const { return std::make_shared<DIBits>(Clone()); }
    // Takes the words as the image's pixels; refused (false) when fewer than stride x height.
    bool AdoptBuffer(std::unique_ptr<uint32_t[]> words, size_t count);
    // Red, green and blue become the colour's; alpha is scaled by the colour's when asked.
    void Tint(uint32_t color, bool scaleAlpha);

    // Copies (stretching with a box filter when the sizes differ) the source rectangle into
    // the destination rectangle, each first cut to its image.
    static void CopyRect(const DIBits* source, const Rect& sourceRect, DIBits* destination,
                         const Rect& destinationRect);
    static void CopyRect(const std::shared_ptr<DIBits>& source, const Rect& sourceRect,
                         const std::shared_ptr<DIBits>& destination, const Rect& destinationRect)
    {
        CopyRect(source.get(), sourceRect, destination.get(), destinationRect);
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    bool IsEmpty() const { return width_ <= 0 || height_ <= 0 || !pixels_; }
    Rect Bounds() const { return {0, width_ - 1, 0, height_ - 1}; }
    uint32_t* Pixels() const { return pixels_.get(); }
    uint32_t& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * stride_ + x]; }
    bool HasAlpha() const { return hasAlpha_; }
    void SetHasAlpha(bool hasAlpha) { hasAlpha_ = hasAlpha; }

private:
    std::shared_ptr<uint32_t[]> pixels_;
    int stride_ = -1;
    int width_ = -1;
    int height_ = -1;
    bool hasAlpha_ = false;
};

} // namespace UI
