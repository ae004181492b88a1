#pragma once

namespace Controller {

template <typename T> class Param;

// A gesture on a parameter: it lasts while a shared pointer to the handle
// exists, and ends (the parameter's release hook) when the last one goes.
// The parameter must outlive its handles. UI thread only.
template <typename T> class GrabbedParamHandle {
public:
    ~GrabbedParamHandle() { param_->EndGesture(); }
    GrabbedParamHandle(const GrabbedParamHandle&) = delete;
    GrabbedParamHandle& operator=(const GrabbedParamHandle&) = delete;

    Param<T>* GetParam() const { return param_; }

private:
    friend class Param<T>;
    explicit GrabbedParamHandle(Param<T>* param) : param_(param) {}

    Param<T>* param_;
};

} // namespace Controller
