#pragma once

#include <cstdint>

namespace DSP {

// Where a parameter change came from; it travels with the change to both sides.
// A host change (tag 1) is never reported back to the host.
struct ChangeOrigin {
    static constexpr int32_t kTagUser = 0;
    static constexpr int32_t kTagHost = 1;
    static constexpr int32_t kTagStateRestore = 2;
    static constexpr int32_t kSideProcessing = 0;
    static constexpr int32_t kSideUI = 1;

    int32_t tag = kTagUser;
    int32_t side = kSideProcessing;

    bool operator==(const ChangeOrigin&) const = default;
};

} // namespace DSP
