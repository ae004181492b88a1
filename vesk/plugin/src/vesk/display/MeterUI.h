#pragma once

#include "vesk/display/MeterPropertyOwner.h"
#include "vesk/meter/MeterSubscriberSentry.h"

#include "kvbase/util/CheckedValue.h"

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

namespace UI {

// The mix-in by which a view watches meters of one result type: by pointer, or
// by a key path held in a design property named meter name + " Result Delegate".
// Every connection ends with the object. UI thread only.
class Window;

template <typename T> class MeterUI {
public:
    using Delegate = DSP::Meter::MeterResultDelegate<T>;
    using Batch = std::vector<T*>;

    // The plain form.
    MeterUI(MeterPropertyOwner* owner, Delegate* initial) : owner_(owner)
    {
        if (initial != nullptr)
            delegates_.push_back(initial);
        SubscribeAll();
    }

    // The named form: the delegate is recorded under meterName (also when null)
    // and the owner gets a key-path property that can replace it.
    MeterUI(MeterPropertyOwner* owner, Delegate* initial, std::shared_ptr<const String> meterName) : owner_(owner)
    {
        RegisterNamed(initial, *meterName);
        SubscribeAll();
    }

    // Four optional handlers of delivered results, in this order: the results, the storage,
    // the many-results and the delivery handler; empty ones become OnResults, OnStoredResults,
    // OnManyResults and DeliverResults. The fourth is what a delivery calls.
    using Callback = std::function<void(const Batch&, checked_value<unsigned>)>;

    // The form a view that is a toolkit window uses: its design properties hold the
    // meter path's key path. The option is kept for the view; nothing here reads it.
    // Retention mode 1 keeps the newest result, 2 the last kHistoryCapacity, 3 hands each
    // batch to the third handler; any other keeps nothing.
    MeterUI(Window* ownerWindow, Delegate* initial, int retentionMode, const String& meterPath, int option,
            Callback first, Callback second, Callback third, Callback fourth)
        : retentionMode_(retentionMode), option_(option)
    {
        callbacks_ = {std::move(first), std::move(second), std::move(third), std::move(fourth)};
        if (ownerWindow != nullptr) {
            windowOwner_ = std::make_unique<WindowMeterOwner>(*ownerWindow);
            owner_ = windowOwner_.get();
        }
        RegisterNamed(initial, meterPath);
        const Callback own[] = {
            [this](const Batch& r, checked_value<unsigned> i) { OnResults(r, i); },
            [this](const Batch& r, checked_value<unsigned> i) { OnStoredResults(r, i); },
            [this](const Batch& r, checked_value<unsigned> i) { OnManyResults(r, i); },
            [this](const Batch& r, checked_value<unsigned> i) { DeliverResults(r, i); },
        };
        for (size_t i = 0; i < callbacks_.size(); ++i)
            if (!callbacks_[i])
                callbacks_[i] = own[i];
        SubscribeAll();
    }

    static constexpr int kHistoryCapacity = 255;
    // The handlers' places, in the order the constructor takes them.
    static constexpr size_t kResultsHandler = 0, kStorageHandler = 1, kManyResultsHandler = 2, kDeliveryHandler = 3;

    MeterUI(const MeterUI&) = delete;
    MeterUI& operator=(const MeterUI&) = delete;

    virtual ~MeterUI() { UnsubscribeAll(); }

    virtual void OnDelegatesChanged(std::vector<Delegate*> /*delegates*/) {}
    virtual void OnManyResults(const Batch& /*results*/, checked_value<unsigned> /*index*/) {}
    virtual void OnStoredResults(const Batch& /*results*/, checked_value<unsigned> /*index*/) {}
    virtual void OnResults(const Batch& /*results*/, checked_value<unsigned> /*index*/) {}

    // The delivery: the handler of many results first when there are two or more, then the
    // results handler, then the retention.
    virtual void DeliverResults(const Batch& results, checked_value<unsigned> index)
    {
        if (results.empty())
            return;
        if (results.size() >= 2)
            Call(kManyResultsHandler, results, index);
        Call(kResultsHandler, results, index);
        StoreResults(results, index);
    }

    void StoreResults(const Batch& results, checked_value<unsigned> index)
    {
        switch (retentionMode_) {
        case 1:
            retained_.assign(1, *results.back());
            break;
        case 2:
            for (const T* r : results) {
                if (retained_.size() >= static_cast<size_t>(kHistoryCapacity))
                    retained_.erase(retained_.begin());
                retained_.push_back(*r);
            }
            break;
        case 3:
            Call(kStorageHandler, results, index);
            break;
        default:
            break;
        }
    }

    // Watches the delegate too; under a name it takes the place of the one watched under it.
    void AddMeterPath(Delegate* delegate, const checked_value<String>& name)
    {
        SetDelegate(delegate, name ? *name : String(), bool(name));
    }

    // Watches the delegate; when named, it replaces the one watched under name.
    void SetDelegate(Delegate* delegate, const String& name, bool named)
    {
        UnsubscribeAll();
        if (named) {
            Delegate* previous = nullptr;
            if (auto it = namedDelegates_.find(name); it != namedDelegates_.end())
                previous = it->second;
            bool replaced = false;
            for (Delegate*& d : delegates_) {
                if (d == previous) {
                    d = delegate;
                    replaced = true;
                }
            }
            if (!replaced)
                delegates_.push_back(delegate);
            namedDelegates_[name] = delegate;
        } else {
            delegates_.push_back(delegate);
        }
        SubscribeAll();
        OnDelegatesChanged(delegates_);
    }

    // Watches only the delegate.
    void SetMeterPath(Delegate* delegate, const String& name, bool named)
    {
        UnsubscribeAll();
        if (named)
            namedDelegates_[name] = delegate;
        delegates_.clear();
        delegates_.push_back(delegate);
        SubscribeAll();
        OnDelegatesChanged(delegates_);
    }

    void SubscribeAll()
    {
        if (!subscribing_)
            return;
        for (Delegate* d : delegates_) {
            if (d == nullptr)
                continue;
            resultConnections_.push_back(d->GetResultsSignal().connect(
                [this](DSP::Meter::MeterDSPHolder*, const Batch& results) { ForwardResults(results); }));
            destroyedConnections_.push_back(d->GetDestroyedSignal().connect([this, d] { RemoveDelegate(d); }));
            sentries_.emplace_back(DSP::Meter::MeterSubscriberSentry<T>::Create(d));
        }
    }

    void UnsubscribeAll()
    {
        for (auto& c : resultConnections_)
            c.disconnect();
        for (auto& c : destroyedConnections_)
            c.disconnect();
        resultConnections_.clear();
        destroyedConnections_.clear();
        sentries_.clear();
    }

    // Off, the delegates stay chosen but none is subscribed: a view that cannot be seen makes its
    // meters neither measure nor ship results. On again, it subscribes afresh.
    void SetSubscribing(bool on)
    {
        if (on == subscribing_)
            return;
        UnsubscribeAll();
        subscribing_ = on;
        SubscribeAll();
    }
    bool IsSubscribing() const { return subscribing_; }

    const std::vector<Delegate*>& GetDelegates() const { return delegates_; }
    const std::map<String, Delegate*>& GetMeterPaths() const { return namedDelegates_; }
    const std::vector<T>& GetRetainedResults() const { return retained_; }
    int GetRetentionMode() const { return retentionMode_; }
    int GetOption() const { return option_; }
    size_t GetSubscriptionCount() const { return sentries_.size(); }

private:
    void RegisterNamed(Delegate* initial, const String& meterName)
    {
        namedDelegates_[meterName] = initial;
        if (initial != nullptr)
            delegates_.push_back(initial);
        if (owner_ == nullptr)
            return;
        for (const auto& [name, delegate] : namedDelegates_) {
            const String property = name + " Result Delegate";
            const String value = delegate != nullptr && !delegates_.empty() ? delegate->GetMeterName() : String();
            propertyConnections_.emplace_back(owner_->AddKeyPathProperty(
                property, value, [this, property, name = name] { OnDelegateKeyPathChanged(property, name); }));
            owner_->SetKeyPathTargetType(property, String(typeid(Delegate*).name()));
        }
    }

    void ForwardResults(const Batch& results)
    {
        if (!results.empty())
            Call(kDeliveryHandler, results, checked_value<unsigned>());
    }

    // A handler given at construction, else the mix-in's own operation.
    void Call(size_t hook, const Batch& results, checked_value<unsigned> index)
    {
        if (callbacks_[hook]) {
            callbacks_[hook](results, index);
            return;
        }
        switch (hook) {
        case kResultsHandler:
            OnResults(results, index);
            break;
        case kStorageHandler:
            OnStoredResults(results, index);
            break;
        case kManyResultsHandler:
            OnManyResults(results, index);
            break;
        default:
            DeliverResults(results, index);
            break;
        }
    }

    void OnDelegateKeyPathChanged(const String& property, const String& meterName)
    {
        const String path = owner_->GetKeyPath(property);
        if (path.IsEmpty())
            return;
        const std::any value = owner_->ResolveKeyPath(path);
        if (Delegate* delegate = AsDelegate(value))
            SetDelegate(delegate, meterName, true);
    }

    static Delegate* AsDelegate(const std::any& value)
    {
        if (auto* typed = std::any_cast<Delegate*>(&value))
            return *typed;
        if (auto* shared = std::any_cast<std::shared_ptr<DSP::Meter::MeterResultDelegateBase>>(&value))
            return dynamic_cast<Delegate*>(shared->get());
        return nullptr;
    }

    // The connections and sentries stand in the order of the non-null delegates.
    void RemoveDelegate(Delegate* d)
    {
        size_t slot = 0;
        for (size_t i = 0; i < delegates_.size();) {
            if (delegates_[i] == nullptr) {
                ++i;
                continue;
            }
            if (delegates_[i] == d) {
                if (slot < resultConnections_.size()) {
                    resultConnections_[slot].disconnect();
                    destroyedConnections_[slot].disconnect();
                    resultConnections_.erase(resultConnections_.begin() + static_cast<std::ptrdiff_t>(slot));
                    destroyedConnections_.erase(destroyedConnections_.begin() + static_cast<std::ptrdiff_t>(slot));
                    sentries_.erase(sentries_.begin() + static_cast<std::ptrdiff_t>(slot));
                }
                delegates_.erase(delegates_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++slot;
            ++i;
        }
        for (auto& [name, named] : namedDelegates_)
            if (named == d)
                named = nullptr;
    }

    std::vector<T> retained_;
    std::vector<Delegate*> delegates_;
    std::vector<boost::signals2::connection> resultConnections_;
    std::vector<boost::signals2::connection> destroyedConnections_;
    std::vector<std::any> sentries_;
    MeterPropertyOwner* owner_ = nullptr;
    std::unique_ptr<WindowMeterOwner> windowOwner_;
    int retentionMode_ = 0;
    int option_ = 0;
    bool subscribing_ = true;
    std::map<String, Delegate*> namedDelegates_;
    std::array<Callback, 4> callbacks_;
    std::vector<boost::signals2::scoped_connection> propertyConnections_;
};

} // namespace UI
