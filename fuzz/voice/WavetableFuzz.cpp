// Wavetable files: any bytes either hold no wavetable or one whose shape follows from the
// header and the length, and which reads safely anywhere, at any morph.
#include "vesk/instrument/Wavetable.h"

#include "support/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto table = Instrument::Wavetable::FromFileBytes(data, size, 44100.0f);
    // At least one byte must follow the 24-byte header. With 25 bytes the table must still exist,
    // holding 25 - 24 = 1 byte, so 0 samples and 0 waveforms.
    const bool header = size > 24 && data[0] == 0x1E && data[1] == 0xAB && data[2] == 0xF7 && data[3] == 0xFF;
    uint32_t frameSize = 0;
    // Little-endian, whatever the host's byte order; a shorter input leaves the size 0, which must
    // give no table.
    if (size >= 12)
        frameSize = uint32_t(data[8]) | uint32_t(data[9]) << 8 | uint32_t(data[10]) << 16 | uint32_t(data[11]) << 24;
    FUZZ_CHECK((table != nullptr) == (header && frameSize != 0));
    if (!table)
        return 0;
    // Cannot wrap, since a table implies size > 24; one to three trailing bytes are dropped.
    const uint64_t samples = (size - 24) / 4;
    FUZZ_CHECK(table->GetSample()->GetFrameCount() == samples);
    FUZZ_CHECK(table->GetWaveformCount() == samples / frameSize);

    // The bytes may spell NaN, infinity or huge floats, so finite output is demanded only when the
    // samples themselves are finite and below 1e30.
    bool finite = true;
    for (uint64_t i = 0; i < samples; ++i) {
        float v;
        std::memcpy(&v, data + 24 + 4 * i, 4);
        finite = finite && std::isfinite(v) && std::fabs(v) < 1e30f;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double position : {0.0, 0.5, double(frameSize) / 3.0, double(frameSize) - 0.01, -3.25})
        for (float morph : {0.0f, 0.49f, 0.5f, 1.0f, -2.0f}) {
            const float v = table->Read(position, morph, 0);
            if (finite)
                FUZZ_CHECK(std::isfinite(v));
        }
    // One past the last position, a NaN position or a morph above 1 must read as exactly zero.
    FUZZ_CHECK(table->Read(double(frameSize), 0.0f, 0) == 0.0f);
    FUZZ_CHECK(table->Read(nan, 0.0f, 0) == 0.0f);
    FUZZ_CHECK(table->Read(0.0, 1.5f, 0) == 0.0f);
    FUZZ_CHECK(table->Read(0.0, 0.0f, 1) == 0.0f);
    return 0;
}
