#pragma once

#include <cstdint>
#include <vector>

namespace Velmar::DriverBridge::ASIO {

// Native sample formats of the low-latency driver model, by their driver numbers.
enum SampleType : int32_t {
    Int16MSB = 0,
    Int24MSB = 1,
    Int32MSB = 2,
    Float32MSB = 3,
    Float64MSB = 4,
    Int32MSB16 = 8,
    Int32MSB18 = 9,
    Int32MSB20 = 10,
    Int32MSB24 = 11,
    Int16LSB = 16,
    Int24LSB = 17,
    Int32LSB = 18,
    Float32LSB = 19,
    Float64LSB = 20,
    Int32LSB16 = 24,
    Int32LSB18 = 25,
    Int32LSB20 = 26,
    Int32LSB24 = 27,
};

// Bytes per sample of a type, 0 for a type we do not know (copying those as floats
// would run past narrower buffers, so they are refused).
uint32_t SampleTypeBytes(int32_t type);

// Pure block conversions; any thread, real-time safe. Unknown types do nothing.
void NativeToFloat(int32_t type, const void* native, float* out, uint32_t frames);
void FloatToNative(int32_t type, const float* in, void* native, uint32_t frames);

// One conversion per active channel, chosen at open. Convert* run on the audio
// thread and are real-time safe; channels whose pointers are null are skipped.
class SampleConverter {
public:
    // False when a type is unknown.
    bool Configure(const std::vector<int32_t>& inputTypes, const std::vector<int32_t>& outputTypes, uint32_t blockSize);
    void ConvertInputs(const void* const* native, float* const* floats) const;
    void ConvertOutputs(const float* const* floats, void* const* native) const;

private:
    std::vector<int32_t> inputTypes_;
    std::vector<int32_t> outputTypes_;
    uint32_t blockSize_ = 0;
};

} // namespace Velmar::DriverBridge::ASIO
