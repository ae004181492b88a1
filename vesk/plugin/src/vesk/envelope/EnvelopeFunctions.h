#pragma once

namespace DSP::EnvelopeFunctions {

// The default segment shape: f(x) = x.
template <typename T>
struct Linear {
    T operator()(T x) const { return x; }
};

} // namespace DSP::EnvelopeFunctions
