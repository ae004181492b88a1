#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <vector>

namespace Util {

// Where a long file operation leaves its first failure. Used by one thread at a time.
struct OperationStatus {
    explicit OperationStatus(const String& operationName) : name(operationName) {}

    // Only the first failure is kept.
    void SetFailed(const String& failureMessage, int32_t failureCode, void* failureDetail)
    {
        if (failed)
            return;
        failed = true;
        message = failureMessage;
        code = failureCode;
        hasCode = true;
        detail = failureDetail;
    }

    String name;
    bool failed = false;
    String message;
    int32_t code = 0;
    bool hasCode = false;
    void* detail = nullptr;
    std::vector<String> notes;
};

} // namespace Util
