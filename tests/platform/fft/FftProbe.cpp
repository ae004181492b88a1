// fft_probe OUT: plans a few sizes as the first planning of a process does, checks that
// each forward transform gives the sum in bin 0 and the inverse gives the signal back,
// and writes every spectrum and signal it computed, bit for bit, to OUT, then the wisdom
// the planner holds in the order of its table. Where two entries fit one problem that
// order decides between them, so processes that are to plan alike hold it alike. Exit
// status 0 when all of it holds, 1 when a transform is wrong, 2 when OUT cannot be written.
#include "platform/fft/RealFft.h"

#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return 2;
    int status = 0;
    // Measured orders and an estimated one.
    for (int order : {3, 10, 13, 17}) {
        Platform::FFT::RealPlan* plan = Platform::FFT::CreateRealPlan(order);
        if (!plan) {
            status = 1;
            continue;
        }
        const int n = 1 << order;
        std::vector<float> x(static_cast<size_t>(n)), spectrum(static_cast<size_t>(n) + 2),
            back(static_cast<size_t>(n));
        std::vector<float> work(size_t(Platform::FFT::RealPlanWorkBytes(plan)) / sizeof(float) + 1);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            x[size_t(i)] = float(std::sin(0.37 * i) + 0.5 * std::cos(1.91 * i + 0.2) + (i % 5) * 0.1);
            sum += x[size_t(i)];
        }
        Platform::FFT::RealForward(plan, x.data(), spectrum.data(), work.data());
        Platform::FFT::RealInverse(plan, spectrum.data(), back.data(), work.data());
        if (std::fabs(spectrum[0] - sum) > 1e-5 * n)
            status = 1;
        for (int i = 0; i < n; ++i)
            if (std::fabs(back[size_t(i)] - x[size_t(i)]) > 1e-4)
                status = 1;
        std::fwrite(spectrum.data(), sizeof(float), spectrum.size(), out);
        std::fwrite(back.data(), sizeof(float), back.size(), out);
        Platform::FFT::DestroyRealPlan(plan);
    }
    if (char* wisdom = fftwf_export_wisdom_to_string()) {
        std::fputs(wisdom, out);
        std::free(wisdom);
    }
    if (std::fclose(out) != 0)
        return 2;
    return status;
}
