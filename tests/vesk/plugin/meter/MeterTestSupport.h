#pragma once

#include "vesk/meter/MeterResultDelegate.h"

#include "dsp/element/ElementDispatcher.h"
#include "dsp/element/ReferenceElementHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace MeterTest {

// A host whose fallback stream position and sub-block offset tests set.
class Host : public DSP::ReferenceElementHost {
public:
    Host() { SetForcedRunning(true); }
    int64_t GetStreamPosition() override { return streamPosition; }
    int64_t streamPosition = 0;
};

struct ValueResult : DSP::Meter::ResultBase {
    uint32_t GetSize() const override { return size; }
    float value = 0.0f;
    static inline uint32_t size = 48;
};

// An element that publishes one value per processing call.
class Source : public DSP::ElementDispatcher {
public:
    using Delegate = DSP::Meter::MeterResultDelegate<ValueResult>;

    Source(Host& host, const String& meter = String("Values"))
        : ElementDispatcher(&host, String("Source"), 44100.0f, 0, 0, 0, 1)
    {
        delegate = Delegate::Create(this, meter, [](ValueResult* r) { r->value = -1.0f; });
        FinishParamRegistration();
    }
    bool IsActive(int32_t side) override { return side != 1 || deliver; }

    // One processing call: the commands, then one published value.
    void Step(float v)
    {
        next = v;
        pending = true;
        Process1();
    }
    // Brings everything published so far to the watchers: the shuttle's UI step
    // wherever it stands, its processing step, its UI step.
    void Deliver()
    {
        ServiceUICommands();
        Process1();
        ServiceUICommands();
    }
    // One frame of silence.
    void Process1()
    {
        float frame = 0.0f;
        float* channels[1] = {&frame};
        ProcessMainBus(1, channels);
    }
    // The element lets go of its delegate, which dies now.
    void DropDelegate()
    {
        GetMeterDelegateMap().clear();
        delegate.reset();
    }

    std::shared_ptr<Delegate> delegate;
    float next = 0.0f;
    bool pending = false;
    bool deliver = true;

protected:
    void ProcessAudio(uint32_t, float**) override
    {
        if (pending && delegate)
            delegate->Update([this](ValueResult& r) { r.value = next; });
        pending = false;
    }
};

} // namespace MeterTest
