#pragma once

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/DSPCommand.h"
#include "dsp/element/DispatchInfo.h"

namespace DSP {

// Carries one UI-side parameter change to the processing side. Created on the UI
// thread, executed on the processing side, deleted on the UI thread; the record
// outlives every command.
template <typename T> class DispatcherCommand final : public DSPCommand {
public:
    // UI thread. The value is already clamped.
    DispatcherCommand(DispatchInfo<T>* info, T value, ChangeOrigin origin) : info_(info), value_(value), origin_(origin)
    {
    }

    // Stores the value on the processing side, then counts the command as arrived;
    // always dies. The processing side, under the processing lock; real-time safe
    // when the parameter's listeners and notifier are.
    bool ExecuteOnProcessing() override
    {
        // Counted as arrived even when a notifier throws, or the poll would stay silent for good.
        struct Arrival {
            DispatchInfo<T>* info;
            ~Arrival() { info->CompletePendingCommand(); }
        } arrival {info_};
        info_->Set(ChangeOrigin::kSideProcessing, value_, origin_.tag, origin_.side);
        return false;
    }

    DispatchInfo<T>* GetInfo() const { return info_; }
    T GetValue() const { return value_; }
    ChangeOrigin GetOrigin() const { return origin_; }

private:
    DispatchInfo<T>* info_;
    T value_;
    ChangeOrigin origin_;
};

} // namespace DSP
