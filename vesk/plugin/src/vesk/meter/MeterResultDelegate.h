#pragma once

namespace DSP::Meter {

// The named access point to one meter's results. Each element keeps an ordered
// map from meter name to a shared delegate; the meter framework puts them in and
// derives its delegates from this class, the element only stores the map and hands
// out copies, and the element set's meter set wraps such copies for the UI.
class MeterResultDelegate {
public:
    virtual ~MeterResultDelegate() = default;
};

} // namespace DSP::Meter
