#pragma once

#include "kvbase/util/params/SingleParam.h"

#include <algorithm>
#include <memory>

namespace Controller {

// The part of a persistent parameter that does not depend on its kind: a parameter with a range
// that widgets bind to while the parameter behind it comes and goes. It forwards everything to its
// target, and while it has none to a fallback of its own, which the kind builds from the last
// target (MakeFallback). The target must stay alive until it is replaced. UI thread only.
template <typename T, typename Base, typename Memory> class PersistentParam : public Base {
public:
    // Follows the new target (or the fallback when it is null). Fires rangeChanged and
    // valueChanged when the new target's range and value differ from the old one's; switching to
    // the fallback fires nothing.
    void SetTarget(Base* target);
    // Null while the fallback stands in.
    Base* GetTarget() const { return target_; }

    void SetValue(const T& value) override { target_->SetValueWithGrab(value); }
    T GetValue() const override { return target_->GetValue(); }
    void OnGrab() override { gesture_ = target_->Grab(); }
    void OnRelease() override { gesture_.reset(); }
    value_range<T> GetRange() const override { return target_->GetRange(); }
    T GetDefaultValue() const override { return target_->GetDefaultValue(); }

protected:
    PersistentParam() = default;
    // Follows the fallback given.
    explicit PersistentParam(std::unique_ptr<Memory> fallback)
        : fallback_(std::move(fallback)), target_(fallback_.get())
    {
        Connect();
    }
    // The fallback that stands in once the last target, old (null when there was none), is gone.
    virtual std::unique_ptr<Memory> MakeFallback(const Base* old) const = 0;
    // The target, or the fallback standing in.
    Base& Current() const { return *target_; }

private:
    static bool RangesDiffer(const value_range<T>& a, const value_range<T>& b)
    {
        const auto width = [](const value_range<T>& r) { return r.last > r.first ? r.last - r.first : T(0); };
        return width(a) != width(b) || std::min(a.first, a.last) != std::min(b.first, b.last);
    }
    void Connect()
    {
        valueConnection_ = target_->valueChanged.connect([this](const T&) { this->valueChanged(GetValue()); });
        rangeConnection_ = target_->rangeChanged.connect(
            [this](const value_range<T>&) { this->rangeChanged(GetRange()); });
    }

    std::unique_ptr<Memory> fallback_;
    Base* target_ = nullptr;
    typename Base::Handle gesture_;
    boost::signals2::scoped_connection valueConnection_;
    boost::signals2::scoped_connection rangeConnection_;
};

template <typename T, typename Base, typename Memory> void PersistentParam<T, Base, Memory>::SetTarget(Base* target)
{
    valueConnection_.disconnect();
    rangeConnection_.disconnect();

    Base* const old = target_;
    bool valueChangedNow = false;
    bool rangeChangedNow = false;
    if (target) {
        valueChangedNow = old && old->GetValue() != target->GetValue();
        rangeChangedNow = old && RangesDiffer(old->GetRange(), target->GetRange());
        target_ = target;
    } else {
        if (!fallback_)
            fallback_ = MakeFallback(old);
        target_ = fallback_.get();
    }

    // A gesture under way moves to the new target: the old one may be destroyed before the
    // gesture ends, and its handle with it.
    if (gesture_ && target_ != old) {
        gesture_.reset();
        gesture_ = target_->Grab();
    }

    Connect();

    if (rangeChangedNow)
        this->rangeChanged(GetRange());
    if (valueChangedNow)
        this->valueChanged(GetValue());
}

} // namespace Controller
