// The converter's library as another program meets it: loaded by path, its four entry points
// looked up by their names and called.
#include "standalone/resampler/ResamplerEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include <dlfcn.h>

namespace {

using namespace KvResampler;

using ComputeFn = FilterParams (*)(float);
using DefaultsFn = FilterParams (*)();
using CreateFn = void (*)(unsigned, ResamplerEngine**, unsigned, unsigned, unsigned, BufferingMode, unsigned,
                          const FilterParams&);
using DestroyFn = void (*)(ResamplerEngine*);

// The library opened on its own, as a host program would, and closed at the end.
struct Library {
    Library() : handle(::dlopen(KV_RESAMPLER_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        if (handle != nullptr)
            ::dlclose(handle);
    }
    template <typename Fn> Fn Find(const char* name) const { return reinterpret_cast<Fn>(::dlsym(handle, name)); }
    void* handle;
};

TEST(KvResamplerLibrary, LiesBesideTheProgramAndExportsTheFourEntryPoints)
{
    EXPECT_EQ(std::filesystem::path(KV_RESAMPLER_LIBRARY).parent_path(),
              std::filesystem::path(VESK_PROGRAM).parent_path());
    const Library library;
    ASSERT_NE(library.handle, nullptr) << ::dlerror();
    const auto compute = library.Find<ComputeFn>("_ZN11KvResampler19ComputeFilterParamsEf");
    const auto defaults = library.Find<DefaultsFn>("_ZN11KvResampler22GetDefaultFilterParamsEv");
    const auto create = library.Find<CreateFn>(
        "_ZN11KvResampler15ResamplerEngine6CreateEjPPS0_jjjNS_13BufferingModeEjRKNS_12FilterParamsE");
    const auto destroy = library.Find<DestroyFn>("_ZN11KvResampler15ResamplerEngine7DestroyEPS0_");
    ASSERT_NE(compute, nullptr);
    ASSERT_NE(defaults, nullptr);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    // Nothing else of the library is anyone's to call.
    EXPECT_EQ(::dlsym(library.handle, "_ZN11KvResampler15KvResamplerImpl9SetFormatEjjjbj"), nullptr);

    const FilterParams standard = defaults();
    EXPECT_EQ(standard.HalfLength, 60u);
    EXPECT_EQ(standard.MaxTableSize, 500000u);
    EXPECT_EQ(standard.StopbandAttenuation, 175.0f);
    const FilterParams best = compute(1.0f);
    EXPECT_EQ(best.HalfLength, 300u);
    EXPECT_EQ(best.StopbandAttenuation, 200.0f);

    ResamplerEngine* refused = reinterpret_cast<ResamplerEngine*>(&refused);
    create(0, &refused, 0, 48000, 2, FixedOutput, 512, standard);
    EXPECT_EQ(refused, nullptr);
    destroy(nullptr);

    // 44.1 to 48 kHz, a fixed 512 frames out: 470 or 471 in, and a sine through it stays a sine.
    ResamplerEngine* engine = nullptr;
    create(0, &engine, 44100, 48000, 1, FixedOutput, 512, standard);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetMaxFramesPerCall(), 471u);
    std::vector<float> in(471), out(512);
    double phase = 0;
    float peak = 0;
    for (int call = 0; call < 40; ++call) {
        const unsigned frames = engine->GetFramesForCall(0);
        ASSERT_TRUE(frames == 470 || frames == 471) << frames;
        for (unsigned i = 0; i < frames; ++i, phase += 2 * M_PI * 1000 / 44100)
            in[i] = static_cast<float>(0.5 * std::sin(phase));
        const float* inputs[] = {in.data()};
        float* outputs[] = {out.data()};
        engine->Process(inputs, outputs);
        if (call >= 2)
            for (const float sample : out)
                peak = std::max(peak, std::abs(sample));
    }
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    destroy(engine);
}

} // namespace
