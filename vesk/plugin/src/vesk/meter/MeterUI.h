/*
 * Connects a view to the result signals of a list of delegates and passes each non-empty batch to
 * its virtual handlers. Each non-null delegate has one result connection, one destroyed connection
 * and one sentry, kept at the same index in three vectors. Replacing a delegate tears all of these
 * down, edits the list and builds them again, whether the call comes from the view or from a
 * changed key-path property. A delegate that dies takes out only its own entries.
 */
#pragma once

#include "vesk/meter/MeterPropertyOwner.h"
#include "vesk/meter/MeterSubscriberSentry.h"

#include "kvbase/util/CheckedValue.h"

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <any>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

namespace UI {

// The mix-in by which a view watches meters of one result type: by pointer, or
// by a key path held in a design property named meter name + " Result Delegate".
// Every connection ends with the object. UI thread only.
template <typename T>
class MeterUI {
public:
    using Delegate = DSP::Meter::MeterResultDelegate<T>;
    using Batch = std::vector<T*>;

    // The plain form.
    MeterUI(MeterPropertyOwner* owner, Delegate* initial) : owner_(owner)
    {
        if (initial != nullptr)
            delegates_.push_back(initial);
        // OnDelegatesChanged does not run during construction; a derived class reads the initial
        // list from GetDelegates.
        SubscribeAll();
    }

    // The named form: the delegate is recorded under meterName (also when null)
    // and the owner gets a key-path property that can replace it.
    MeterUI(MeterPropertyOwner* owner, Delegate* initial, std::shared_ptr<const String> meterName) : owner_(owner)
    {
        // The map holds just this entry, so the loop below makes one property. meterName must not
        // be null.
        namedDelegates_[*meterName] = initial;
        if (initial != nullptr)
            delegates_.push_back(initial);
        if (owner_ != nullptr) {
            for (const auto& [name, delegate] : namedDelegates_) {
                const String property = name + " Result Delegate";
                // The property starts with the delegate's own meter name as its path, or empty for
                // null, which OnDelegateKeyPathChanged ignores.
                const String value =
                    delegate != nullptr && !delegates_.empty() ? delegate->GetMeterName() : String();
                // The callback copies property and name because both loop variables end before it
                // can run.
                propertyConnections_.emplace_back(owner_->AddKeyPathProperty(
                    property, value, [this, property, name = name] { OnDelegateKeyPathChanged(property, name); }));
                owner_->SetKeyPathTargetType(property, String(typeid(Delegate*).name()));
            }
        }
        SubscribeAll();
    }

    // Not copyable: the connected callbacks capture this object's address.
    MeterUI(const MeterUI&) = delete;
    MeterUI& operator=(const MeterUI&) = delete;

    // Plain signal connections stay connected when destroyed, so they are cut here by hand; the
    // property connections are scoped and cut themselves.
    virtual ~MeterUI() { UnsubscribeAll(); }

    virtual void OnDelegatesChanged(std::vector<Delegate*> /*delegates*/) {}
    virtual void OnMultipleResults(const Batch& /*results*/, checked_value<unsigned> /*index*/) {}
    virtual void OnHistoryResults(const Batch& /*results*/, checked_value<unsigned> /*index*/) {}
    virtual void OnResults(const Batch& /*results*/, checked_value<unsigned> /*index*/) {}

    virtual void DispatchResults(const Batch& results, checked_value<unsigned> index)
    {
        if (results.empty())
            return;
        // A batch of two or more reaches both handlers, a single result only OnResults.
        if (results.size() >= 2)
            OnMultipleResults(results, index);
        OnResults(results, index);
    }

    // Watches the delegate; when named, it replaces the one watched under name.
    void SetDelegate(Delegate* delegate, const String& name, bool named)
    {
        // Everything is dropped, even for delegates that stay. If this view was a delegate's only
        // subscriber, its shuttle is retired and SubscribeAll has a new one made.
        UnsubscribeAll();
        if (named) {
            Delegate* previous = nullptr;
            if (auto it = namedDelegates_.find(name); it != namedDelegates_.end())
                previous = it->second;
            bool replaced = false;
            // Replacing in place keeps the order: with {A, B} watched and A recorded under the
            // name, setting C gives {C, B}. A name without a record has a null previous, so C is
            // appended unless the list holds a null entry to take over.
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
        // A null delegate may be stored; SubscribeAll skips it, and nothing is watched.
        delegates_.push_back(delegate);
        SubscribeAll();
        OnDelegatesChanged(delegates_);
    }

    // Expects the three vectors to be empty, as after UnsubscribeAll; otherwise delegates would be
    // connected twice and the slots would no longer match.
    void SubscribeAll()
    {
        for (Delegate* d : delegates_) {
            if (d == nullptr)
                continue;
            resultConnections_.push_back(d->GetResultsSignal().connect(
                [this](DSP::Meter::MeterDSPHolder*, const Batch& results) { ForwardResults(results); }));
            destroyedConnections_.push_back(d->GetDestroyedSignal().connect([this, d] { RemoveDelegate(d); }));
            // Made last, so both connections stand before the subscription starts the flow of
            // results.
            sentries_.emplace_back(DSP::Meter::MeterSubscriberSentry<T>::Create(d));
        }
    }

    // Leaves delegates_ alone, so that SubscribeAll can rebuild from it.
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

    const std::vector<Delegate*>& GetDelegates() const { return delegates_; }

private:
    void ForwardResults(const Batch& results)
    {
        // No index is passed and the holder is dropped; a handler can still tell the meter by each
        // result's source.
        if (!results.empty())
            DispatchResults(results, checked_value<unsigned>());
    }

    void OnDelegateKeyPathChanged(const String& property, const String& meterName)
    {
        const String path = owner_->GetKeyPath(property);
        // An empty path, or one that leads to no delegate of this type, keeps the current
        // delegate.
        if (path.IsEmpty())
            return;
        const std::any value = owner_->ResolveKeyPath(path);
        if (Delegate* delegate = AsDelegate(value))
            SetDelegate(delegate, meterName, true);
    }

    static Delegate* AsDelegate(const std::any& value)
    {
        // any_cast matches exact types only: a raw pointer to this delegate type, or a shared
        // pointer to the base as handed out by a delegate map. The view takes no ownership in
        // either case.
        if (auto* typed = std::any_cast<Delegate*>(&value))
            return *typed;
        if (auto* shared = std::any_cast<std::shared_ptr<DSP::Meter::MeterResultDelegateBase>>(&value))
            return dynamic_cast<Delegate*>(shared->get());
        return nullptr;
    }

    // The connections and sentries stand in the order of the non-null delegates.
    void RemoveDelegate(Delegate* d)
    {
        // slot counts non-null delegates while i counts all entries: in {A, null, B}, B has i 2
        // but slot 1.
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
                    // The delegate is being destroyed at this point. Its sentry, connected at the
                    // front of the signal, has already forgotten it, so erasing the sentry does
                    // not call Unsubscribe.
                    sentries_.erase(sentries_.begin() + static_cast<std::ptrdiff_t>(slot));
                }
                delegates_.erase(delegates_.begin() + static_cast<std::ptrdiff_t>(i));
                // The next entry has moved into this place, so neither index advances.
                continue;
            }
            ++slot;
            ++i;
        }
        // Names outlive their delegates as null, so a later SetDelegate does not compare with a
        // dead pointer.
        for (auto& [name, named] : namedDelegates_)
            if (named == d)
                named = nullptr;
    }

    // Not owned, and may hold null entries; the destroyed signal removes a dying delegate.
    std::vector<Delegate*> delegates_;
    std::vector<boost::signals2::connection> resultConnections_;
    std::vector<boost::signals2::connection> destroyedConnections_;
    std::vector<std::any> sentries_;
    MeterPropertyOwner* owner_;
    std::map<String, Delegate*> namedDelegates_;
    // Declared last and so destroyed first: no property callback can meet members that are already
    // gone.
    std::vector<boost::signals2::scoped_connection> propertyConnections_;
};

} // namespace UI
