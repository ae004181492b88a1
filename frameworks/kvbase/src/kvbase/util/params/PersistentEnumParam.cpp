#include "kvbase/util/params/PersistentEnumParam.h"

#include <algorithm>
#include <cstdint>

namespace Controller {

namespace {

unsigned Width(const value_range<unsigned>& range)
{
    return range.last > range.first ? range.last - range.first : 0u;
}

bool RangesDiffer(const value_range<unsigned>& a, const value_range<unsigned>& b)
{
    return Width(a) != Width(b) || std::min(a.first, a.last) != std::min(b.first, b.last);
}

} // namespace

PersistentEnumParam::PersistentEnumParam(EnumParam* target)
{
    SetTarget(target);
}

PersistentEnumParam::PersistentEnumParam(unsigned defaultValue, const std::vector<String>& names)
    : fallback_(std::make_unique<EnumParamMemory>(defaultValue, names)), target_(fallback_.get())
{
    Connect();
}

PersistentEnumParam::~PersistentEnumParam() = default;

void PersistentEnumParam::SetTarget(EnumParam* target)
{
    valueConnection_.disconnect();
    rangeConnection_.disconnect();

    EnumParam* const old = target_;
    bool valueChangedNow = false;
    bool rangeChangedNow = false;
    if (target) {
        valueChangedNow = old && old->GetValue() != target->GetValue();
        rangeChangedNow = old && RangesDiffer(old->GetRange(), target->GetRange());
        target_ = target;
    } else {
        if (!fallback_) {
            if (old) {
                const value_range<unsigned> range = old->GetRange();
                std::vector<String> names;
                for (std::uint64_t v = range.first; v <= range.last; ++v)
                    names.push_back(old->GetValueName(unsigned(v)));
                fallback_ = std::make_unique<EnumParamMemory>(old->GetDefaultValue(), range.first, range.last, names);
                fallback_->SetValueWithGrab(old->GetValue());
            } else {
                fallback_ = std::make_unique<EnumParamMemory>(0u, std::vector<String>());
            }
        }
        target_ = fallback_.get();
    }

    // A gesture under way moves to the new target: the old one may be
    // destroyed before the gesture ends, and its handle with it.
    if (gesture_ && target_ != old) {
        gesture_.reset();
        gesture_ = target_->Grab();
    }

    Connect();

    if (rangeChangedNow)
        rangeChanged(GetRange());
    if (valueChangedNow)
        valueChanged(GetValue());
}

void PersistentEnumParam::Connect()
{
    valueConnection_ = target_->valueChanged.connect([this](const unsigned&) { valueChanged(GetValue()); });
    rangeConnection_ = target_->rangeChanged.connect(
        [this](const value_range<unsigned>&) { rangeChanged(GetRange()); });
}

void PersistentEnumParam::SetValue(const unsigned& value)
{
    target_->SetValueWithGrab(value);
}

unsigned PersistentEnumParam::GetValue() const
{
    return target_->GetValue();
}

void PersistentEnumParam::OnGrab()
{
    gesture_ = target_->Grab();
}

void PersistentEnumParam::OnRelease()
{
    gesture_.reset();
}

value_range<unsigned> PersistentEnumParam::GetRange() const
{
    return target_->GetRange();
}

unsigned PersistentEnumParam::GetDefaultValue() const
{
    return target_->GetDefaultValue();
}

String PersistentEnumParam::GetValueName(unsigned value) const
{
    return target_->GetValueName(value);
}

} // namespace Controller
