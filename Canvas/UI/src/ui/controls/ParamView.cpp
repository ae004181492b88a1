/*
 * Keeps a view bound to one parameter at a time. The constructors, SetController and key paths
 * that resolve all end in BindController, which drops the old connection and gesture, takes the
 * given parameter or a new private one, connects its signal to the delegate and refreshes the
 * widget. Later values travel from valueChanged through the delegate to OnValueChanged. A write to
 * the owner's key-path property goes through ApplyKeyPathProperty to SetControllerKeyPath, where
 * the frame resolves it. The view owns only the private parameter; one passed in is held by raw
 * pointer.
 */
#include "ui/controls/ParamView.h"

#include "kvbase/util/Exception.h"
#include "ui/core/Frame.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/Window.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <any>
#include <exception>
#include <typeinfo>

namespace UI {

namespace {

const char* const kKeyPathPropertyName = "Controller Key Path";

// The private parameter of an unbound view.
template <typename T> class DefaultController;

template <> class DefaultController<float> final : public Controller::FloatParam {
public:
    void SetValue(const float& value) override
    {
        // Clamping comes before the comparison, so 1.5 is stored as 1.0 and a second 1.5 raises no
        // signal.
        const float stored = std::clamp(value, 0.0f, 1.0f);
        if (stored == value_)
            return;
        // Stored before the signal is raised, so a receiver that calls GetValue sees the new
        // value.
        value_ = stored;
        valueChanged(value_);
    }
    float GetValue() const override { return value_; }
    value_range<float> GetRange() const override { return {0.0f, 1.0f}; }
    float GetDefaultValue() const override { return 0.0f; }

private:
    float value_ = 0.0f;
};

template <> class DefaultController<unsigned> final : public Controller::EnumParam {
public:
    void SetValue(const unsigned& value) override
    {
        if (value == value_)
            return;
        value_ = value;
        valueChanged(value_);
    }
    unsigned GetValue() const override { return value_; }
    value_range<unsigned> GetRange() const override { return {0, 0}; }
    unsigned GetDefaultValue() const override { return 0; }
    String GetValueName(unsigned value) const override { return String::NumberUnsigned(value); }

private:
    unsigned value_ = 0;
};

template <> class DefaultController<bool> final : public Controller::BoolParam {
public:
    void SetValue(const bool& value) override
    {
        if (value == value_)
            return;
        value_ = value;
        valueChanged(value_);
    }
    bool GetValue() const override { return value_; }
    bool GetDefaultValue() const override { return false; }

private:
    bool value_ = false;
};

} // namespace

template <typename T>
ParamView<T>::ParamView(Window* owner, const String& keyPath)
    : owner_(owner), delegate_(std::make_unique<param_view_detail::ParamViewSlotDelegate<T>>(
                         [this](T value) { OnValueChanged(value); }))
{
    RegisterKeyPathProperty(keyPath);
    // Registering the property does not bind anything, since its initial value is set before the
    // change handler is connected; the path has to be applied here.
    SetControllerKeyPath(keyPath);
    // Still null if the path was empty, the owner has no frame or the path gave another type.
    // SetController then binds the private parameter and empties the property.
    if (controller_ == nullptr)
        SetController(nullptr);
}

template <typename T>
ParamView<T>::ParamView(Window* owner, ParamType* param)
    : owner_(owner), delegate_(std::make_unique<param_view_detail::ParamViewSlotDelegate<T>>(
                         [this](T value) { OnValueChanged(value); }))
{
    RegisterKeyPathProperty(String(""));
    BindController(param);
}

template <typename T>
ParamView<T>::ParamView(Window* owner, bool registerProperty)
    : owner_(owner), delegate_(std::make_unique<param_view_detail::ParamViewSlotDelegate<T>>(
                         [this](T value) { OnValueChanged(value); }))
{
    if (registerProperty)
        RegisterKeyPathProperty(String(""));
    BindController(nullptr);
}

template <typename T> ParamView<T>::~ParamView()
{
    // No property change may reach a view whose widget part is already gone.
    propertyConnections_.clear();
    keyPathPrefix_.reset();
    delegate_.reset();
    // Released before defaultController_, so a gesture on the private parameter ends while that
    // parameter still exists.
    gesture_.reset();
    paramConnection_.disconnect();
    defaultController_.reset();
}

template <typename T> String ParamView<T>::KeyPathPropertyName() const
{
    // The prefix is joined as it is, without a separator: "Left " gives "Left Controller Key
    // Path".
    return keyPathPrefix_ ? *keyPathPrefix_ + kKeyPathPropertyName : String(kKeyPathPropertyName);
}

template <typename T> void ParamView<T>::SetControllerKeyPath(const String& keyPath)
{
    if (keyPath.IsEmpty())
        return;
    Frame* frame = owner_ != nullptr ? owner_->GetFrame() : nullptr;
    if (frame == nullptr)
        return;
    const std::any resolved = frame->ResolveKeyPath(keyPath);
    // Matches only a value stored as exactly ParamType*, not a pointer to a derived class. A
    // stored null pointer does match, and binds a fresh private parameter.
    if (ParamType* const* param = std::any_cast<ParamType*>(&resolved))
        BindController(*param);
}

template <typename T> void ParamView<T>::SetController(ParamType* param)
{
    BindController(param);
    // Emptying the property may call ApplyKeyPathProperty, but SetControllerKeyPath ignores an
    // empty path, so the binding just made survives.
    if (owner_ != nullptr)
        owner_->SetProperty<String>(KeyPathPropertyName(), String(""));
}

template <typename T> void ParamView<T>::SetKeyPathPrefix(const String& prefix)
{
    keyPathPrefix_ = prefix;
    RegisterKeyPathProperty(String(""));
}

template <typename T> void ParamView<T>::Refresh()
{
    OnControllerChanged();
    OnValueChanged(controller_->GetValue());
}

template <typename T> void ParamView<T>::RegisterKeyPathProperty(const String& initialValue)
{
    if (owner_ == nullptr)
        return;
    const String name = KeyPathPropertyName();
    // A name the owner already has keeps its value and gets no second handler.
    if (owner_->HasProperty(name))
        return;
    owner_->AddProperty<String>(name, String(PropertyType::kKeyPath), initialValue);
    // Names the same pointer type that SetControllerKeyPath demands of a resolved path.
    owner_->SetKeyPathTargetType(name, String(typeid(ParamType*).name()));
    propertyConnections_.emplace_back(owner_->ConnectChanged(name, [this] { ApplyKeyPathProperty(); }));
}

template <typename T> void ParamView<T>::ApplyKeyPathProperty()
{
    const String path = owner_->GetProperty<String>(KeyPathPropertyName()).ValueOr(String());
    // A lookup that fails inside the frame's key-value coding must not escape into whoever wrote
    // the property (a layout being loaded): the binding stays as it was.
    try {
        SetControllerKeyPath(path);
    } catch (const Exception::Base&) {
    } catch (const std::exception&) {
    }
}

template <typename T> void ParamView<T>::BindController(ParamType* param)
{
    paramConnection_.disconnect();
    // Ends an open gesture while controller_ still points to the parameter it was begun on.
    gesture_.reset();
    if (param != nullptr) {
        controller_ = param;
        // Rebinding the private parameter itself must not free it, as controller_ now points to
        // it.
        if (param != defaultController_.get())
            defaultController_.reset();
    } else {
        // A null parameter gives a new private one each time, so a value held by the previous one
        // is lost. That one is freed only once controller_ points to the new object.
        auto fresh = std::make_unique<DefaultController<T>>();
        controller_ = fresh.get();
        defaultController_ = std::move(fresh);
    }
    using Delegate = param_view_detail::ParamViewSlotDelegate<T>;
    paramConnection_ = controller_->valueChanged.connect(
        boost::bind(&Delegate::Invoke, delegate_.get(), boost::placeholders::_1));
    Refresh();
}

// The member templates are defined in this .cpp, so another T needs an instantiation here as well
// as its own ParamViewTraits and DefaultController.
template class ParamView<float>;
template class ParamView<unsigned>;
template class ParamView<bool>;

} // namespace UI
