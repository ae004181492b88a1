#pragma once

#include "vesk/meter/MeterResultDelegate.h"

#include <boost/signals2/connection.hpp>

#include <memory>

namespace DSP::Meter {

// A subscription: while one lives, its meter produces results. Held by shared
// pointer; forgets its delegate when the delegate goes first. One made for no
// delegate counts and connects nothing. UI thread.
template <typename T> class MeterSubscriberSentry {
public:
    explicit MeterSubscriberSentry(MeterResultDelegate<T>* delegate) : delegate_(delegate)
    {
        if (delegate_ == nullptr)
            return;
        delegate_->Subscribe();
        // At the front, so the sentry forgets the delegate before any watcher drops it.
        destroyed_ = delegate_->GetDestroyedSignal().connect([this] { delegate_ = nullptr; },
                                                             boost::signals2::at_front);
    }
    MeterSubscriberSentry(const MeterSubscriberSentry&) = delete;
    MeterSubscriberSentry& operator=(const MeterSubscriberSentry&) = delete;

    ~MeterSubscriberSentry()
    {
        destroyed_.disconnect();
        if (delegate_ != nullptr)
            delegate_->Unsubscribe();
    }

    MeterResultDelegate<T>* GetDelegate() const { return delegate_; }

    static std::shared_ptr<MeterSubscriberSentry> Create(MeterResultDelegate<T>* delegate)
    {
        return std::make_shared<MeterSubscriberSentry>(delegate);
    }

private:
    MeterResultDelegate<T>* delegate_;
    boost::signals2::scoped_connection destroyed_;
};

} // namespace DSP::Meter
