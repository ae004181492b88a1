// Test labels: threaded
#include "kvbase/util/vecmath/FFTPool.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(FFTPoolTest, WorkBufferAppearsWithTheFirstSetUpAndServesTransforms)
{
    Util::FFTPool pool("Test");
    EXPECT_EQ(pool.GetWorkBuffer(), nullptr);
    IPP::FFTState_Float* setup = pool.Get(10);
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(pool.GetWorkBuffer(), nullptr);
    // The order is the base-2 logarithm of the length: 10 gives 1024 points.
    EXPECT_EQ(Util::VecMath::RealFFTGetSize(setup), 1024);
    // The buffer holds all the set-up asks for.
    std::memset(pool.GetWorkBuffer(), 0, size_t(Util::VecMath::RealFFTGetBufferSize(setup)));

    // A real transform of 1024 points has 513 complex bins, stored as 1026 floats; for N points,
    // allow N + 2.
    std::vector<float> x(1024), spectrum(1026), back(1024);
    // The phase grows with the square of the index, so the signal sweeps through frequencies
    // instead of filling a single bin.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(std::sin(0.01 * double(i * i)));
    Util::VecMath::RealFFTForward(setup, x.data(), spectrum.data(), pool.GetWorkBuffer());
    // DC bin is the plain sum.
    double sum = 0;
    for (float v : x)
        sum += v;
    EXPECT_NEAR(spectrum[0], sum, 1e-3);
    Util::VecMath::RealFFTInverse(setup, spectrum.data(), back.data(), pool.GetWorkBuffer());
    // The input comes back without any scaling here, so the forward and inverse pair already
    // accounts for the factor N.
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(back[i], x[i], 1e-5) << i;

    EXPECT_EQ(pool.Get(10), setup);
    pool.Prepare(10);
    EXPECT_EQ(pool.Get(10), setup);
}

TEST(FFTPoolTest, OrdersOutsideThePoolOrTheFFTGiveNull)
{
    Util::FFTPool pool("Test");
    // Prepare gets the same orders as Get and must pass over them quietly, without creating a work
    // buffer.
    for (int order : {-1, 28, 31, 32, 40}) {
        EXPECT_EQ(pool.Get(order), nullptr) << order;
        pool.Prepare(order);
    }
    EXPECT_EQ(pool.GetWorkBuffer(), nullptr);
}

TEST(FFTPoolTest, ThreadsAskingForOneOrderShareOneSetUp)
{
    Util::FFTPool pool("Test");
    constexpr int kThreads = 8;
    // Each thread writes only its own slot, and the slots are read after the joins, so no lock is
    // needed.
    std::vector<IPP::FFTState_Float*> got(kThreads);
    std::atomic<bool> go {false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Threads are held here until all have been created, so their first requests for the
            // order are likely to collide.
            while (!go)
                std::this_thread::yield();
            got[size_t(t)] = pool.Get(11);
        });
    go = true;
    for (auto& t : threads)
        t.join();
    ASSERT_NE(got[0], nullptr);
    for (auto* g : got)
        EXPECT_EQ(g, got[0]);
}

// A transform on one thread may be using the work buffer while another thread
// prepares a larger order, which replaces the buffer.
TEST(FFTPoolTest, GrowingTheWorkBufferKeepsTheOldOneValid)
{
    Util::FFTPool pool("Test");
    IPP::FFTState_Float* small = pool.Get(6);
    uint8_t* oldBuffer = pool.GetWorkBuffer();
    const int oldBytes = Util::VecMath::RealFFTGetBufferSize(small);
    pool.Prepare(12);
    EXPECT_NE(pool.GetWorkBuffer(), oldBuffer);
    // Writes the full old size after the replacement; this holds only if the pool keeps the
    // outgrown buffer allocated.
    std::memset(oldBuffer, 0, size_t(oldBytes));

    std::atomic<bool> stop {false};
    std::thread user([&] {
        std::vector<float> x(64, 1.0f), spectrum(66), back(64);
        while (!stop) {
            // Fetched anew on each pass, so the transforms may run on a buffer that is replaced
            // while they use it. A block of ones must still come back as ones.
            uint8_t* work = pool.GetWorkBuffer();
            Util::VecMath::RealFFTForward(small, x.data(), spectrum.data(), work);
            Util::VecMath::RealFFTInverse(small, spectrum.data(), back.data(), work);
            ASSERT_NEAR(back[5], 1.0f, 1e-5);
        }
    });
    // Order 12 is already prepared, so it is 13 that asks for more than before; the lower orders
    // add set-ups while the other thread transforms.
    for (int order = 7; order <= 13; ++order)
        pool.Prepare(order);
    stop = true;
    user.join();
}

} // namespace
