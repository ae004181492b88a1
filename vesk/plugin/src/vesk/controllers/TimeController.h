#pragma once

#include "kvbase/util/Object.h"

#include <cstdint>

namespace UI {

class VeskController;

// What the time controller tells the time view. UI thread.
class TimeViewBase {
public:
    virtual void Refresh() = 0;

protected:
    ~TimeViewBase() = default;
};

// The loop points of the selected pool, for the time view. Out-of-range pools
// read 0 and ignore sets, as the synth element does. UI thread.
class TimeController : public Object {
public:
    explicit TimeController(VeskController* root);
    ~TimeController() override;

    uint64_t GetLoopStart() const;
    uint64_t GetLoopEnd() const;
    void SetLoopStart(uint64_t frame);
    void SetLoopEnd(uint64_t frame);

    void SetView(TimeViewBase* view) { view_ = view; }
    // Asks the registered view to refresh.
    void Refresh();

private:
    TimeViewBase* view_ = nullptr;
    VeskController* root_;
};

} // namespace UI
