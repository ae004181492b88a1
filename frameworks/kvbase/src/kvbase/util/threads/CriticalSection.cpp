/*
 * Creates the named lock's recursive mutex on construction and releases it on destruction.
 */
#include "kvbase/util/threads/CriticalSection.h"

namespace Atomic {

CriticalSection::CriticalSection(const String& name) : name_(name), mutex_(std::make_unique<std::recursive_mutex>())
{
}

CriticalSection::~CriticalSection() = default;

} // namespace Atomic
