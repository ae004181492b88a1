/*
 * Shows a spectrogram whose unselected pixels are dimmed. OnPicture and the SetSelectionMask
 * overloads both end in InstallMask, which rebuilds the composite when picture copy and mask have
 * the same size; Draw then shows the composite, scaled if the display has another size. Without a
 * composite Draw falls back to the base display and, if a mask is set, dims everything in the clip
 * area of a memory surface.
 */
#include "vesk/display/VeskSpectrogram.h"

#include "ui/core/MemoryDrawContext.h"

#include <mutex>

namespace UI {

VeskSpectrogram::VeskSpectrogram(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name,
                                 AudioUpdater* updater, TimeScale* timeScale, FreqScale* freqScale, MagScale* magScale)
    : Spectrogram(canvas, frame, parent, name, updater, timeScale, freqScale, magScale)
{
    pictureConnection = pictureComplete.connect([this](const std::shared_ptr<DIBits>& p) { OnPicture(p); });
}

VeskSpectrogram::~VeskSpectrogram()
{
    // The slot holds a plain this pointer, so it is disconnected before the members it uses are
    // released.
    pictureConnection.disconnect();
    composite.reset();
    scaledComposite.reset();
    selectionMask = {};
    pictureCopy.reset();
}

uint32_t VeskSpectrogram::DimPixel(uint32_t pixel)
{
    // Pure red (255, 0, 0) has a scaled luminance of 61, so x is 48.8 and the result is (99, 48,
    // 48). White gives 214 in each channel, the largest value possible, so the byte masks cut
    // nothing off.
    const uint32_t b = pixel & 0xFFu, g = (pixel >> 8) & 0xFFu, r = (pixel >> 16) & 0xFFu;
    const double luminance = (0.59 * g + 0.3 * r + 0.11 * b) * static_cast<double>(0.8f);
    const auto y = static_cast<uint32_t>(static_cast<int64_t>(luminance)) & 0xFFu;
    // Grey at 64 % of the luminance with a fifth of the pixel's own colour mixed back in.
    const float x = static_cast<float>(y) * 0.8f;
    auto channel = [x](uint32_t c) {
        return static_cast<uint32_t>(static_cast<int64_t>(0.2f * static_cast<float>(c) + x)) & 0xFFu;
    };
    return (pixel & 0xFF000000u) | channel(r) << 16 | channel(g) << 8 | channel(b);
}

void VeskSpectrogram::OnPicture(const std::shared_ptr<DIBits>& picture)
{
    if (picture) {
        {
            // Guards the source picture only while it is being cloned; the compositing afterwards
            // works on the copy and needs no lock.
            const std::unique_lock<std::mutex> lock = LockPicture();
            pictureCopy = picture->CloneShared();
        }
        // Installs the present mask again to rebuild the composite. The parameter is taken by
        // value, so moving it back into selectionMask does not move an object onto itself.
        InstallMask(selectionMask);
        return;
    }
    pictureCopy.reset();
    composite.reset();
    scaledComposite.reset();
    InvalidateAll();
}

bool VeskSpectrogram::MaskFitsPicture() const
{
    // The sizes must match exactly because Composite uses the picture's coordinates to index the
    // mask; a smaller mask would be read past its end.
    return selectionMask.pixels && pictureCopy && !pictureCopy->IsEmpty() &&
           selectionMask.width == pictureCopy->Width() && selectionMask.height == pictureCopy->Height();
}

void VeskSpectrogram::SetSelectionMask(const std::shared_ptr<Native::DIBSection>& mask)
{
    if (!mask)
        InstallMask({});
    else
        InstallMask({mask, mask->Pixels(), mask->Width(), mask->Height(), mask->Stride()});
}

void VeskSpectrogram::SetSelectionMask(const std::shared_ptr<DIBits>& mask)
{
    if (!mask || mask->IsEmpty())
        InstallMask({});
    else
        InstallMask({mask, mask->Pixels(), mask->Width(), mask->Height(), mask->Stride()});
}

void VeskSpectrogram::InstallMask(Mask mask)
{
    selectionMask = std::move(mask);
    // A mask of another size leaves the last composite shown: during a drawer's slide the mask
    // follows each step while the picture keeps its older size until the resting one comes.
    if (MaskFitsPicture()) {
        Composite();
    } else if (!selectionMask.pixels || !pictureCopy) {
        // Without a mask or a picture there is nothing to combine, and Draw goes back to the base
        // display.
        composite.reset();
        scaledComposite.reset();
    }
    InvalidateAll();
}

void VeskSpectrogram::Composite()
{
    if (!MaskFitsPicture())
        return;
    // The scaled version is made from the composite's old pixels, so it is dropped here and Draw
    // makes it again when needed.
    scaledComposite.reset();
    const int width = pictureCopy->Width(), height = pictureCopy->Height();
    // The storage is used again while the size stays the same, since every pixel is overwritten
    // below.
    if (!composite || composite->Width() != width || composite->Height() != height)
        composite = DIBits::Create(width, height, 0, false);
    if (composite->IsEmpty()) {
        composite.reset();
        return;
    }
    // Each image with its own row length.
    const uint32_t* mask = selectionMask.pixels;
    const auto maskStride = static_cast<size_t>(selectionMask.stride);
    for (int y = 0; y < height; ++y) {
        const uint32_t* maskRow = mask + static_cast<size_t>(y) * maskStride;
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = pictureCopy->At(x, y);
            // A red byte of 0 in the mask means unselected; the mask's other channels are ignored.
            composite->At(x, y) = (maskRow[x] >> 16 & 0xFFu) != 0 ? pixel : DimPixel(pixel);
        }
    }
}

void VeskSpectrogram::Draw(DrawContext& context)
{
    const int width = Width(), height = Height();
    if (pictureCopy && composite) {
        if (width <= 0 || height <= 0)
            return;
        if (composite->Width() == width && composite->Height() == height) {
            context.DrawImage(*composite, composite->Bounds(), {0, 0}, GetEffectiveAlpha());
            return;
        }
        // Scaled once for each size, not at every paint of a strip.
        if (!scaledComposite || scaledComposite->Width() != width || scaledComposite->Height() != height) {
            scaledComposite = DIBits::Create(width, height, 0, false);
            DIBits::CopyRect(composite, composite->Bounds(), scaledComposite, scaledComposite->Bounds());
        }
        context.DrawImage(*scaledComposite, scaledComposite->Bounds(), {0, 0}, GetEffectiveAlpha());
        return;
    }
    AudioDisplay::Draw(context);
    auto* memory = dynamic_cast<MemoryDrawContext*>(&context);
    // Reached while no composite exists. With a mask set, the whole picture is dimmed until one
    // does, which needs direct access to pixels, so another kind of context is left undimmed.
    if (!selectionMask.owner || !memory || !memory->GetSurface())
        return;
    const std::shared_ptr<Native::DIBSection>& surface = memory->GetSurface();
    if (!surface->Pixels())
        return;
    // Cut to the surface as well as the clip, because the loops below index the pixels directly.
    const Rect clip = context.GetClipRect().Intersect({0, surface->Width() - 1, 0, surface->Height() - 1});
    for (int y = clip.top; y <= clip.bottom; ++y) {
        uint32_t* row = surface->Pixels() + static_cast<size_t>(y) * static_cast<size_t>(surface->Stride());
        for (int x = clip.left; x <= clip.right; ++x)
            row[x] = DimPixel(row[x]);
    }
}

} // namespace UI
