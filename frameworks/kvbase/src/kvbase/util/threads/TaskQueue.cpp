/*
 * Spreads a function over single indices or over ranges of them, through the scheduler or in
 * ascending order on the calling thread, as the constructor flag decides.
 */
#include "kvbase/util/threads/TaskQueue.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace Util {

namespace {

// An empty function is the caller's fault: raised before any item runs, with the
// function library's own text, which the rest of the system reports as it is.
class EmptyFunctionCall : public std::bad_function_call {
public:
    const char* what() const noexcept override { return "call to empty boost::function"; }
};

template <typename Function> void RequireTarget(const Function& function)
{
    if (!function)
        throw EmptyFunctionCall();
}

} // namespace

TaskQueue::TaskQueue(bool runInline) : parallel_(!runInline)
{
}

TaskQueue::~TaskQueue() = default;

void TaskQueue::RunAll(int count, const std::function<void(int)>& function)
{
    if (count <= 0)
        return;
    // Comes after the count check, so an empty function with nothing to run returns quietly
    // instead of throwing.
    RequireTarget(function);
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
    RequireTarget(function);
    // A size below 1 means one piece holding everything, which also keeps the division below from
    // dividing by zero.
    if (pieceSize < 1)
        pieceSize = total;
    // Rounds up, in 64 bits because the sum can pass the int range. A total of 10 in pieces of 4
    // gives 13 / 4 = 3 pieces, starting at 0, 4 and 8, the last one cut to 2.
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
