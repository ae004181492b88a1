#pragma once

#include "kvbase/util/Object.h"
#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"
#include "kvbase/util/text/String.h"

#include <boost/signals2/connection.hpp>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

class Window;

// The parameter class a view of T binds to.
template <typename T> struct ParamViewTraits;
template <> struct ParamViewTraits<float> {
    using Param = Controller::FloatParam;
};
template <> struct ParamViewTraits<unsigned> {
    using Param = Controller::EnumParam;
};
template <> struct ParamViewTraits<bool> {
    using Param = Controller::BoolParam;
};

namespace param_view_detail {

// The receiver of the parameter's value-changed signal: destroying it cuts the connection,
// whatever parameter it is.
template <typename T> class ParamViewSlotDelegate : public Trackable {
public:
    explicit ParamViewSlotDelegate(std::function<void(T)> target) : target_(std::move(target)) {}
    void Invoke(const T& value) const { target_(value); }

private:
    std::function<void(T)> target_;
};

} // namespace param_view_detail

// Ties one widget (the owner) to one parameter, directly or by a dotted key path that the
// owner's frame resolves. The key path is also the owner's design property
// <prefix>"Controller Key Path" of type "KeyPath", so layouts bind widgets by writing it. Never
// unbound: without a parameter of its own the view binds a private in-memory one (floats
// clamped to 0..1). New values reach the widget through OnValueChanged; the view never polls.
// UI thread only.
template <typename T> class ParamView {
public:
    using ParamType = typename ParamViewTraits<T>::Param;

    // Binds what the key path resolves to, else the private parameter.
    ParamView(Window* owner, const String& keyPath);
    // A null parameter binds the private one.
    ParamView(Window* owner, ParamType* param);
    // Binds the private parameter; the property is registered when asked (every caller asks).
    ParamView(Window* owner, bool registerProperty);
    virtual ~ParamView();
    ParamView(const ParamView&) = delete;
    ParamView& operator=(const ParamView&) = delete;

    // An empty path does nothing; one that resolves to anything but a ParamType* leaves the
    // binding as it is. The property is not written.
    virtual void SetControllerKeyPath(const String& keyPath);
    // Binds the parameter (null: a fresh private one) and empties the key-path property.
    virtual void SetController(ParamType* param);
    virtual ParamType* GetController() const { return controller_; }
    // Registers <prefix>"Controller Key Path" besides any key-path property registered before.
    virtual void SetKeyPathPrefix(const String& prefix);
    virtual void OnControllerChanged() {}
    virtual void OnValueChanged(T) {}

    // OnControllerChanged, then OnValueChanged with the current value.
    void Refresh();
    // A user gesture on the bound parameter, from begin to end (or a rebind, or the view's end).
    void BeginGesture() requires std::same_as<T, float> { gesture_ = controller_->Grab(); }
    void EndGesture() requires std::same_as<T, float> { gesture_.reset(); }
    bool IsGestureOpen() const { return gesture_ != nullptr; }
    bool IsBoundToPrivateParam() const
    {
        return defaultController_ != nullptr && controller_ == defaultController_.get();
    }

    // The owner's key-path property name: the prefix (nothing when absent) + "Controller Key Path".
    String KeyPathPropertyName() const;

private:
    void RegisterKeyPathProperty(const String& initialValue);
    void ApplyKeyPathProperty();
    void BindController(ParamType* param);

    Window* owner_;
    ParamType* controller_ = nullptr;
    std::unique_ptr<ParamType> defaultController_;
    boost::signals2::scoped_connection paramConnection_;
    std::shared_ptr<Controller::GrabbedParamHandle<T>> gesture_;
    std::unique_ptr<param_view_detail::ParamViewSlotDelegate<T>> delegate_;
    std::optional<String> keyPathPrefix_;
    std::vector<boost::signals2::scoped_connection> propertyConnections_;
};

extern template class ParamView<float>;
extern template class ParamView<unsigned>;
extern template class ParamView<bool>;

} // namespace UI
