// The FFT planner's wisdom file as a process finds it in the cache: whatever it holds is
// imported or ignored and replaced by wisdom that parses, and the planner still plans.
#include "platform/fft/Wisdom.h"

#include "support/FuzzCheck.h"

#include <fftw3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {
std::string gPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("VESK_TEST_TMP");
    const std::string folder = std::string(tmp ? tmp : "/tmp") + "/fuzz-fft-wisdom-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    gPath = folder + "/fftw3f.wisdom";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(gPath, std::ios::binary | std::ios::trunc) << input;
    // Nothing to measure: what the planner holds after the import counts as complete.
    Platform::FFT::Detail::LoadOrMeasureWisdom(
        gPath, [] { return true; }, [] {});
    std::ifstream in(gPath, std::ios::binary);
    const std::string kept {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Kept as it was only when it was intact; otherwise replaced by wisdom the next process
    // imports.
    FUZZ_CHECK(kept == input || kept.rfind("vesk-fftw-wisdom ", 0) == 0);
    FUZZ_CHECK(Platform::FFT::Detail::LoadOrMeasureWisdom(
        gPath, [] { return true; }, [] {}));

    float* time = fftwf_alloc_real(64);
    fftwf_complex* spectrum = fftwf_alloc_complex(33);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(64, time, spectrum, FFTW_ESTIMATE);
    FUZZ_CHECK(plan != nullptr);
    fftwf_destroy_plan(plan);
    fftwf_free(time);
    fftwf_free(spectrum);
    fftwf_forget_wisdom();
    return 0;
}
