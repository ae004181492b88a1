#include "kvbase/util/TaskQueue.h"

#include <algorithm>
#include <cstdint>

namespace Util {

TaskQueue::TaskQueue(bool runInline) : parallel_(!runInline) {}

TaskQueue::~TaskQueue() = default;

void TaskQueue::RunAll(int count, const std::function<void(int)>& function)
{
    if (count <= 0)
        return;
    if (count == 1) {
        function(0);
        return;
    }
    if (parallel_) {
        scheduler_.ParallelFor(count, function);
        return;
    }
    for (int i = 0; i < count; ++i)
        function(i);
}

void TaskQueue::RunChunked(int total, int pieceSize, const std::function<void(int, int)>& function)
{
    if (total <= 0)
        return;
    if (pieceSize < 1)
        pieceSize = total;
    const int pieces = int((int64_t(total) + pieceSize - 1) / pieceSize);
    auto piece = [&](int k) {
        const int first = k * pieceSize;
        function(first, std::min(pieceSize, total - first));
    };
    if (parallel_ && pieces > 1) {
        scheduler_.ParallelFor(pieces, piece);
        return;
    }
    for (int k = 0; k < pieces; ++k)
        piece(k);
}

void TaskQueue::Post(std::function<void()> function)
{
    scheduler_.Post(std::move(function));
}

void TaskQueue::Wait()
{
    if (parallel_)
        scheduler_.Wait();
}

} // namespace Util
