#include "dsp/element/ElementHost.h"

namespace DSP {

ElementHost::ElementHost() : poolAllocator_(std::make_unique<Util::PoolAllocator>("ElementHost PoolAllocator", 0))
{
}

// The derived host has released its own resources by now.
ElementHost::~ElementHost() = default;

} // namespace DSP
