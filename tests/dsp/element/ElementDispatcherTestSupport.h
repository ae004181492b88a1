#pragma once

// A host that records the edits elements report and an element dispatcher whose
// parameters a test registers, shared by the parameter tests.

#include "dsp/element/ElementDispatcher.h"
#include "kvbase/util/params/ControllerSet.h"

#include "dsp/element/ElementTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace DSPTest {

// Host edits as "Begin <element>.<param>", "Perform ..." and "End ...".
class EditRecordingHost : public CountingHost {
public:
    explicit EditRecordingHost(Clock clock = {}) : CountingHost(std::move(clock)) {}

    void BeginEdit(DSP::Element* element, const String& name) override { Record("Begin", element, name); }
    void EndEdit(DSP::Element* element, const String& name) override { Record("End", element, name); }
    void PerformEdit(DSP::Element* element, const String& name) override { Record("Perform", element, name); }

    std::vector<std::string> edits;

private:
    void Record(const char* what, DSP::Element* element, const String& name)
    {
        edits.push_back(std::string(what) + " " + element->GetName().CStr() + "." + name.CStr());
    }
};

// Registers what the test hands it, then finishes, like any element constructor.
class ParamElement : public DSP::ElementDispatcher {
public:
    using Registration = std::function<void(ParamElement&)>;

    ParamElement(DSP::ElementHost* host, const String& name, const Registration& registration, bool finish = true)
        : ElementDispatcher(host, name, 44100.0f, 1, 0, 0, 1)
    {
        if (registration)
            registration(*this);
        if (finish)
            FinishParamRegistration();
    }

    // Members the processing code would read.
    float gain = 0.0f;
    float pan = 0.0f;
    float amount = 0.0f;
    bool enabled = false;
    uint32_t mode = 0;

    std::vector<int32_t> polled;      // the OnParametersPolled answers
    std::function<void()> processing; // runs inside every process call
    std::function<void(int32_t)> onPolled;
    std::function<std::unique_ptr<Controller::ControllerSet>()> makeControllerSet;

    std::unique_ptr<Controller::ControllerSet> DefaultControllerSet()
    {
        return ElementDispatcher::CreateControllerSet();
    }

protected:
    void ProcessAudio(uint32_t /*frames*/, float** /*channels*/) override
    {
        if (processing)
            processing();
    }
    void OnParametersPolled(int32_t changed) override
    {
        polled.push_back(changed);
        if (onPolled)
            onPolled(changed);
    }
    std::unique_ptr<Controller::ControllerSet> CreateControllerSet() override
    {
        return makeControllerSet ? makeControllerSet() : ElementDispatcher::CreateControllerSet();
    }
};

} // namespace DSPTest
