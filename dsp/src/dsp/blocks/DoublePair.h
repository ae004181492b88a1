#pragma once

#include <cstdint>
#include <cstring>

namespace DSP {

// Two doubles in one SSE2 register, for two lanes that run the same arithmetic.
using DoublePair = double __attribute__((vector_size(16)));
using DoublePairMask = int64_t __attribute__((vector_size(16)));

inline DoublePair LoadPair(const double* p)
{
    DoublePair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double* p, DoublePair v)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace DSP
