#pragma once

// Parameters for parameter-bound widgets: a key-value node the canvas publishes as "dsp", and a
// float parameter that counts its gestures and set calls.

#include "kvbase/util/Exception.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "ui/core/Canvas.h"

#include <any>
#include <map>
#include <stdexcept>

namespace ParamFixture {

// Answers the keys it was given; a key mapped to Throw makes the lookup throw, as a frame's
// lookup into a half-built element can.
struct Node : Controller::KeyValueCoding {
    struct Throw {};
    std::map<String, std::any> values;
    std::any ValueForKey(const String& key) override
    {
        auto found = values.find(key);
        if (found == values.end())
            return {};
        if (found->second.type() == typeid(Throw))
            KV_THROW(Exception::Base(String("No element for %1").Arg(key)));
        return found->second;
    }
    // Publishes the node as "dsp" on the canvas, so "dsp.<key>" resolves through any frame.
    void PublishOn(UI::Canvas& canvas) { canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(this)); }
};

struct CountingParam : Controller::FloatParamMemory {
    using FloatParamMemory::FloatParamMemory;
    void OnGrab() override { ++grabs; }
    void OnRelease() override { ++releases; }
    void SetValue(const float& value) override
    {
        ++sets;
        FloatParamMemory::SetValue(value);
    }
    bool InGesture() const { return grabs > releases; }
    int grabs = 0;
    int releases = 0;
    int sets = 0;
};

} // namespace ParamFixture
