// Every test program keeps FFT wisdom and settings of its own, never the user's cache or hive,
// also when it is run by hand (CTest names the build's wisdom file). A test that leaves its mark in
// the user's settings makes the next run pass or hang by what is left there, and a fresh machine
// has none.
#include "support/TestHive.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const bool kPrivateFiles = [] {
    const char* scratch = std::getenv("VESK_TEST_TMP");
    const std::string folder = scratch ? scratch : "/tmp/vesk-test-" + std::to_string(::getuid());
    ::setenv("VESK_FFT_WISDOM", (folder + "/fftw3f.wisdom").c_str(), 0);
    // Caches the programs keep between runs (string widths, font lists) stay in the test's folder.
    ::setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    // One process runs one case under CTest, so each case starts from an empty hive.
    ::setenv("VESK_REGISTRY", TestHive::Path().c_str(), 1);
    return true;
}();

} // namespace
