#pragma once

#include "ui/core/DIBits.h"

#include <memory>
#include <mutex>

namespace UI {

// A run's own copy of the picture a display shows. The display may paint at any moment while a
// background run draws, so the run never writes the shown picture as it draws: it draws into the
// copy, marks the columns it drew, and copies those across under the calculator's picture lock,
// which the display holds while it reads the shown picture. The lock is held for the copy only.
// The thread of the job's runs only (the updater hands a job from thread to thread under its
// own locks); never the audio thread.
class PictureHandOver {
public:
    explicit PictureHandOver(std::mutex& lock) : lock_(lock) {}
    PictureHandOver(const PictureHandOver&) = delete;
    PictureHandOver& operator=(const PictureHandOver&) = delete;

    // The copy to draw into for shown: the one of the last call while shown is the same picture,
    // else a new one with shown's pixels. Shown itself when it is empty (nothing can be drawn
    // into it); none when the copy cannot be allocated.
    std::shared_ptr<DIBits> Begin(const std::shared_ptr<DIBits>& shown);
    // Picture columns first..last of the copy were drawn (cut to the picture).
    void Touch(int first, int last);
    void TouchAll() { Touch(0, width_ - 1); }
    // Copies the columns drawn since the last call to the shown picture.
    void Publish();

private:
    std::mutex& lock_;
    std::weak_ptr<DIBits> shown_;
    std::shared_ptr<DIBits> work_;
    int width_ = 0;
    // The drawn columns not yet copied; empty when first > last.
    int first_ = 1;
    int last_ = 0;
};

} // namespace UI
