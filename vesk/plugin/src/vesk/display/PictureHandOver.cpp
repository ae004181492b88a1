/*
 * Keeps a drawing run apart from the picture on screen: Begin hands out a copy, Touch widens one
 * span of drawn columns, and Publish copies that span across under the lock. The picture is held
 * weakly, so one that died in between is simply skipped.
 */
#include "vesk/display/PictureHandOver.h"

#include <algorithm>
#include <cstring>

namespace UI {

std::shared_ptr<DIBits> PictureHandOver::Begin(const std::shared_ptr<DIBits>& shown)
{
    // The shown picture's pixels change only here, on this thread: reading them needs no lock.
    if (work_ && shown_.lock() == shown)
        return work_;
    // Columns still owed go to the old picture first, while shown_ and work_ still name it.
    Publish();
    shown_.reset();
    work_.reset();
    width_ = 0;
    first_ = 1;
    last_ = 0;
    if (!shown || shown->IsEmpty())
        return shown;
    std::shared_ptr<DIBits> work = DIBits::Create(shown->Width(), shown->Height(), 0, false);
    if (!work || work->IsEmpty())
        return nullptr;
    for (int y = 0; y < shown->Height(); ++y)
        std::memcpy(&work->At(0, y), &shown->At(0, y), sizeof(uint32_t) * size_t(shown->Width()));
    shown_ = shown;
    work_ = std::move(work);
    width_ = shown->Width();
    return work_;
}

void PictureHandOver::Touch(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, width_ - 1);
    if (first > last)
        return;
    if (first_ > last_) {
        first_ = first;
        last_ = last;
        return;
    }
    // One span covers everything: 2..4 and then 8..9 gives 2..9, and the columns between carry the
    // pixels copied by Begin or drawn earlier.
    first_ = std::min(first_, first);
    last_ = std::max(last_, last);
}

void PictureHandOver::Publish()
{
    if (first_ > last_)
        return;
    const std::shared_ptr<DIBits> shown = shown_.lock();
    const size_t bytes = sizeof(uint32_t) * size_t(last_ - first_ + 1);
    if (shown && work_) {
        const std::lock_guard<std::mutex> guard(lock_);
        for (int y = 0; y < shown->Height(); ++y)
            std::memcpy(&shown->At(first_, y), &work_->At(first_, y), bytes);
    }
    first_ = 1;
    last_ = 0;
}

} // namespace UI
