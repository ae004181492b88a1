#pragma once

#include "kvbase/util/Object.h"
#include "kvbase/util/params/GrabbedParamHandle.h"

#include <boost/signals2/signal.hpp>

#include <memory>

namespace Controller {

// A value that a widget shows and edits (T = float, bool or unsigned), with a
// gesture protocol: grab, set values, release, so that a host can record an
// edit as one gesture. Implementations of SetValue fire valueChanged with the
// new value after it changed, and only then.
// UI thread only.
template <typename T> class Param : public Object {
public:
    using Handle = std::shared_ptr<GrabbedParamHandle<T>>;

    boost::signals2::signal<void(const T&)> valueChanged;

    ~Param() override = default;

    virtual void SetValue(const T& value) = 0;
    virtual T GetValue() const = 0;
    // Called when a gesture starts and when it ends.
    virtual void OnGrab() {}
    virtual void OnRelease() {}

    // Starts a gesture that lasts while the handle does. Grabs do not nest:
    // a second grab calls OnGrab again, and the first handle released ends
    // the gesture.
    Handle Grab()
    {
        grabbed_ = true;
        OnGrab();
        return Handle(new GrabbedParamHandle<T>(this));
    }

    // Sets a value as a gesture of its own unless one is already under way.
    void SetValueWithGrab(const T& value)
    {
        const bool wasGrabbed = grabbed_;
        if (!wasGrabbed) {
            grabbed_ = true;
            OnGrab();
        }
        SetValue(value);
        if (!wasGrabbed) {
            OnRelease();
            grabbed_ = false;
        }
    }

    bool IsGrabbed() const { return grabbed_; }

protected:
    Param() : Object(String("Param")) {}

private:
    friend class GrabbedParamHandle<T>;

    void EndGesture()
    {
        OnRelease();
        grabbed_ = false;
    }

    bool grabbed_ = false;
};

} // namespace Controller
