#pragma once

#include "vesk/display/Spectrogram.h"

#include "ui/core/DIBSection.h"

#include <boost/signals2/connection.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace UI {

// The pool view's spectrogram: everything outside the pool's selection is drawn
// desaturated and darkened, so that the region the synthesizer plays stands out.
// It keeps a copy of the last finished picture and combines it with the
// selection mask (a pixel with a red byte other than 0 is selected) whenever
// either changes. UI thread only.
class VeskSpectrogram : public Spectrogram {
public:
    VeskSpectrogram(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, AudioUpdater* updater,
                    TimeScale* timeScale, FreqScale* freqScale, MagScale* magScale);
    ~VeskSpectrogram() override;

    void Draw(DrawContext& context) override;

    // The picture-complete slot: none drops the copy.
    void OnPicture(const std::shared_ptr<DIBits>& picture);
    // None, or a mask of another size than the picture, drops the composite; while the display
    // is frozen one of another size keeps it, as the picture waits for the size it rests at.
    void SetSelectionMask(const std::shared_ptr<Native::DIBSection>& mask);
    // The same from a toolkit picture (the sample editor's stencil).
    void SetSelectionMask(const std::shared_ptr<DIBits>& mask);
    void SetSelectionMask(std::nullptr_t) { InstallMask({}); }
    void Composite();

    // Grey at 40 % of the pixel's luminance with a tenth of its own colour; alpha kept.
    static uint32_t DimPixel(uint32_t pixel);

    const std::shared_ptr<DIBits>& GetPictureCopy() const { return pictureCopy; }
    const std::shared_ptr<DIBits>& GetComposite() const { return composite; }

private:
    // The mask's pixels, kept alive by its owner.
    struct Mask {
        std::shared_ptr<const void> owner;
        const uint32_t* pixels = nullptr;
        int width = 0, height = 0, stride = 0;
    };

    void InstallMask(Mask mask);
    bool MaskFitsPicture() const;

    std::shared_ptr<DIBits> pictureCopy;
    std::shared_ptr<DIBits> composite;
    // The composite at the display's size, while the two differ.
    std::shared_ptr<DIBits> scaledComposite;
    Mask selectionMask;
    boost::signals2::scoped_connection pictureConnection;
};

} // namespace UI
