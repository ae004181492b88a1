#pragma once

#include <algorithm>
#include <vector>

namespace DSP {

// Copies the other's values into this vector's storage as far as both reach: the
// state copies between alike-configured stretchers never allocate, and a layout
// that differs after all loses values instead of growing on the audio thread.
template <typename T> void CopyValues(std::vector<T>& to, const std::vector<T>& from)
{
    std::copy_n(from.begin(), std::min(to.size(), from.size()), to.begin());
}

} // namespace DSP
