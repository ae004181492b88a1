// Our FIFO and command pipe beside boost::lockfree::spsc_queue doing the same work, and
// beside a locked queue (a mutex-guarded ring of the same size), the plain way to pass
// pointers between threads that a lock-free ring has to beat.

#include "kvbase/util/threads/CommandPipe.h"
#include "kvbase/util/threads/FIFO.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using PeerQueue = boost::lockfree::spsc_queue<void*, boost::lockfree::capacity<1024>>;

// Just the addresses matter; the queues carry pointers and nobody reads the integers. An index is
// masked with 63, so i = 64 comes back to entry 0.
int gPayload[64];

// The locked peer: a fixed ring behind one mutex.
class LockedQueue {
public:
    explicit LockedQueue(size_t capacity) : slots_(capacity) {}
    bool push(void* p)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // A full ring refuses the pointer rather than overwrite the oldest. With capacity 0 this
        // also returns before the modulo below could divide by zero.
        if (count_ == slots_.size())
            return false;
        // The write position is derived from the old count, which is then raised. With 1024 slots,
        // read_ = 1022 and count_ = 3, the pointer goes to 1025 % 1024 = 1.
        slots_[(read_ + count_++) % slots_.size()] = p;
        return true;
    }
    // Takes the oldest pointer; on an empty ring it returns false and leaves p as it was.
    bool pop(void*& p)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (count_ == 0)
            return false;
        p = slots_[read_];
        read_ = (read_ + 1) % slots_.size();
        --count_;
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<void*> slots_;
    size_t read_ = 0;
    // Needed beside read_ to tell a full ring from an empty one, since in both the next write
    // position equals read_.
    size_t count_ = 0;
};

// Pushes a batch, then pops it, so every queue sees the same pattern of fills and drains.
template <typename Push, typename Pop> void RunPushPopBatches(benchmark::State& state, Push push, Pop pop)
{
    // The largest batch registered is 512, half of the 1024 slots, so no push meets a full queue
    // and the results can be ignored.
    const int batch = static_cast<int>(state.range(0));
    void* out = nullptr;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            push(&gPayload[i & 63]);
        for (int i = 0; i < batch; ++i)
            pop(out);
        benchmark::DoNotOptimize(out);
    }
    // One item is a push together with its pop, so a batch of 64 counts as 64.
    state.SetItemsProcessed(state.iterations() * batch);
}

void FifoPushPop(benchmark::State& state)
{
    Util::FIFO<void*> fifo("Bench", 1024, true);
    RunPushPopBatches(
        state, [&](void* p) { fifo.Push(p); }, [&](void*& out) { fifo.Pop(out); });
}
BENCHMARK(FifoPushPop)->Arg(1)->Arg(64)->Arg(512);

void PeerPushPop(benchmark::State& state)
{
    PeerQueue queue;
    RunPushPopBatches(
        state, [&](void* p) { queue.push(p); }, [&](void*& out) { queue.pop(out); });
}
BENCHMARK(PeerPushPop)->Arg(1)->Arg(64)->Arg(512);

void LockedPushPop(benchmark::State& state)
{
    LockedQueue queue(1024);
    RunPushPopBatches(
        state, [&](void* p) { queue.push(p); }, [&](void*& out) { queue.pop(out); });
}
BENCHMARK(LockedPushPop)->Arg(1)->Arg(64)->Arg(512);

// One producer thread and one consumer thread passing 65536 pointers.
constexpr int kStream = 1 << 16;

// Both sides spin without yielding: the producer retries while the ring is full, the consumer
// while it is empty. The callables must therefore return whether they succeeded. Starting and
// joining the thread is timed too, spread over 65536 pointers, which is 64 times the ring's 1024
// slots.
template <typename Push, typename Pop> void Stream(benchmark::State& state, Push push, Pop pop)
{
    for (auto _ : state) {
        std::thread producer([&] {
            for (int i = 0; i < kStream; ++i)
                while (!push(&gPayload[i & 63])) {}
        });
        void* out = nullptr;
        // Counts successful pops alone, so by the end every push has gone through and the join
        // cannot wait on a full ring.
        for (int received = 0; received < kStream;)
            received += pop(out) ? 1 : 0;
        producer.join();
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kStream);
}

void FifoTwoThreads(benchmark::State& state)
{
    Util::FIFO<void*> fifo("Bench", 1024, false); // fixed size, like the peer
    Stream(
        state, [&](void* p) { return fifo.Push(p); }, [&](void*& p) { return fifo.Pop(p); });
}
// Wall time, because the default CPU time covers the main thread and would miss the producer's
// work.
BENCHMARK(FifoTwoThreads)->UseRealTime();

void PeerTwoThreads(benchmark::State& state)
{
    PeerQueue queue;
    Stream(
        state, [&](void* p) { return queue.push(p); }, [&](void*& p) { return queue.pop(p); });
}
BENCHMARK(PeerTwoThreads)->UseRealTime();

void LockedTwoThreads(benchmark::State& state)
{
    LockedQueue queue(1024);
    Stream(
        state, [&](void* p) { return queue.push(p); }, [&](void*& p) { return queue.pop(p); });
}
BENCHMARK(LockedTwoThreads)->UseRealTime();

// Both steps return true; in PeerRoundTrip the low step's true sends the command up again. The
// counters give each step a visible effect that cannot be optimised away.
class Bouncing : public Atomic::Command {
public:
    bool ExecuteHigh() override
    {
        benchmark::DoNotOptimize(++high);
        return true;
    }
    bool ExecuteLow() override
    {
        benchmark::DoNotOptimize(++low);
        return true;
    }
    uint64_t high = 0;
    uint64_t low = 0;
};

// A live command's full round: up, high step, back, low step, up again.
void PipeRoundTrip(benchmark::State& state)
{
    Atomic::CriticalSection processing("Bench Processing CritSec");
    Atomic::CommandPipe pipe("Bench Pipe", nullptr, 1024, {}, &processing, nullptr, nullptr);
    pipe.PostToHigh(new Bouncing);
    // Taken once before the loop, so this acquisition is not timed. Declared last, it is released
    // before the pipe and the critical section are destroyed.
    Atomic::ScopedLock guard(processing);
    for (auto _ : state) {
        pipe.Suspend();
        pipe.ProcessLow();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PipeRoundTrip);

void PeerRoundTrip(benchmark::State& state)
{
    PeerQueue up, down;
    Bouncing command;
    // The queue stores void*, and the loops cast back to Atomic::Command*, so the pointer must be
    // converted to that base before it is pushed.
    Atomic::Command* commandBase = &command;
    up.push(commandBase);
    void* slot = nullptr;
    for (auto _ : state) {
        // Each drain ends on a failed pop, so with one command a round costs four pops and two
        // pushes. Each loop pushes to the other queue, so neither can feed itself forever.
        while (up.pop(slot)) {
            auto* c = static_cast<Atomic::Command*>(slot);
            c->ExecuteHigh();
            down.push(c);
        }
        while (down.pop(slot)) {
            auto* c = static_cast<Atomic::Command*>(slot);
            // Without this push both queues would be empty after the first round, and the rest
            // would time failed pops.
            if (c->ExecuteLow())
                up.push(c);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PeerRoundTrip);

} // namespace

BENCHMARK_MAIN();
