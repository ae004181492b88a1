#pragma once

// Every engine object the editor looks up on its canvas, looked up as the editor does, for the
// tests of the main windows that publish them.

#include "vesk/controllers/PublishedObjects.h"
#include "vesk/modulation/VeskModMeter.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/VeskDSPSet.h"

#include "ui/core/Canvas.h"

#include "dsp/element/DSPSet.h"

#include <gtest/gtest.h>

#include <any>

namespace EditorLookups {

template <typename T> T Find(UI::Canvas& canvas, const char* name)
{
    const std::any value = canvas.ValueForKey(String(name));
    auto* const* found = std::any_cast<T>(&value);
    return found != nullptr ? *found : nullptr;
}

// set is the set the window was given: each lookup finds its object, not merely something.
inline void ExpectAllFound(UI::Canvas& canvas, DSP::DSPSet& set)
{
    auto& contents = dynamic_cast<DSP::Vesk::VeskDSPSetContents&>(set.GetContents());
    EXPECT_EQ(UI::PublishedDSPSet(canvas), &set);
    EXPECT_EQ(UI::PublishedSetContents(canvas), &contents);
    EXPECT_EQ(UI::PublishedRouting(canvas), contents.GetModRouting().get());
    EXPECT_NE(UI::PublishedRouting(canvas), nullptr);
    // As MIDIMapControl and the modulation meters take them.
    EXPECT_EQ(Find<ParamRemapper*>(canvas, "MIDIParamRemapper"), contents.GetParamRemapper().get());
    EXPECT_NE(Find<ParamRemapper*>(canvas, "MIDIParamRemapper"), nullptr);
    EXPECT_NE(Find<const UI::ModMeterDelegateTable*>(canvas, "ModMeterDelegates"), nullptr);
    EXPECT_NE(Find<const UI::ModMeterDelegateTable*>(canvas, "EffectModMeterDelegates"), nullptr);
    // The root of the layouts' key paths is the same set, published by the same function.
    EXPECT_EQ(Find<Controller::KeyValueCoding*>(canvas, "dsp"), static_cast<Controller::KeyValueCoding*>(&set));
    EXPECT_NE(canvas.ResolveKeyPath(String("dsp.Vesk Element.Filter_Cutoff")).type(), typeid(void));
    // The typed context reads back each object the set has.
    const UI::EngineObjects published = UI::PublishedEngineObjects(canvas);
    const UI::EngineObjects expected = UI::EngineObjectsOf(&set);
    EXPECT_EQ(published.set, &set);
    EXPECT_EQ(published.remapper, expected.remapper);
    EXPECT_EQ(published.routing, expected.routing);
    EXPECT_EQ(published.modMeters, expected.modMeters);
    EXPECT_EQ(published.effectModMeters, expected.effectModMeters);
    EXPECT_NE(published.modMeters, nullptr);
    EXPECT_NE(published.effectModMeters, nullptr);
}

} // namespace EditorLookups
