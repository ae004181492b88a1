// The real-time checks where the allocator and the mutex entry belong to another tool.
#include "Checks.h"

namespace Validator {

std::vector<Check> RealTimeChecks()
{
    return {};
}

} // namespace Validator
