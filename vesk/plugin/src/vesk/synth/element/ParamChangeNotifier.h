#pragma once

#include "dsp/element/DispatchTable.h"
#include "dsp/element/ElementDispatcher.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace DSP::Vesk {

// Calls notifier with the UI side's value after every change of the parameter at
// index: a UI edit at once, a processing-side change (host, MIDI learn) when the UI
// poll finds it. Nothing happens for a missing parameter or one of another type.
// Once the element's registration is finished; the notifier runs on the UI thread.
template <typename T>
void ConnectChangeNotifier(ElementDispatcher& element, uint32_t index, std::function<void(T)> notifier)
{
    if (const auto signal = element.GetDispatchTable().GetChangedSignal<T>(index))
        signal->connect([notifier = std::move(notifier)](const T& value) { notifier(value); });
}

} // namespace DSP::Vesk
