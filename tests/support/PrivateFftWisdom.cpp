// Every test program keeps FFT wisdom of its own, never the user's cache, also when it is run
// by hand (CTest names the build's file).
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const bool kPrivateWisdom = [] {
    const char* scratch = std::getenv("VESK_TEST_TMP");
    const std::string folder = scratch ? scratch : "/tmp/vesk-test-" + std::to_string(::getuid());
    ::setenv("VESK_FFT_WISDOM", (folder + "/fftw3f.wisdom").c_str(), 0);
    return true;
}();

} // namespace
