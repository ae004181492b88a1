/*
 * Builds a small DSP set in memory from tables of parameter declarations, so that preset code has
 * elements, ranges and defaults to work on. The set's constructor fills a table for each element,
 * Add turns it into an element that registers the rows in order, and the metadata and the preset
 * interface are made last, over the finished set. Parameter values live inside their element. The
 * first element stays reachable through Vesk() and also carries a block of bytes that a test can
 * fill, read back or make unreadable.
 */
#pragma once

// The product's four preset elements with the parameters the preset tests
// look at, the product metadata over them and a preset interface.

#include "vesk/preset/PresetMetadata.h"

#include "plugincore/preset/PresetDSPSetInterface.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementDispatcherTestSupport.h"
#include "dsp/element/ElementTestSupport.h"

#include "kvbase/util/Exception.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace VeskPresetTest {

// One row of a table. The name is a bare pointer, so its text must outlive the registration; a
// bool row ignores min and max.
struct ParamDecl {
    enum Kind { kFloat, kBool, kEnum } kind;
    const char* name;
    float min = 0.0f;
    float max = 0.0f;
    float defaultValue = 0.0f;
};

// Built before the element's base registers parameters into it.
struct DeclaredStorage {
    // Each registered parameter keeps a pointer into these. A deque leaves existing entries in
    // place when it grows at the end, where a vector would move them, and vector<bool> has no bool
    // to point at.
    std::deque<float> floats_;
    std::deque<bool> bools_;
    std::deque<uint32_t> enums_;
};

// Registers the listed parameters; the storage lives in the element.
class DeclaredElement : private DeclaredStorage, public DSPTest::ParamElement {
public:
    // The callback goes to the base's constructor, before the members below are initialised, so it
    // may touch nothing of this class but the deques, whose base is listed first. A parameter's
    // index is its row number: reordering a table renumbers the parameters.
    DeclaredElement(DSP::ElementHost* host, const char* name, const std::vector<ParamDecl>& decls)
        : ParamElement(host, String(name), [this, &decls](ParamElement& e) {
              uint32_t index = 0;
              for (const ParamDecl& s : decls) {
                  const String id(s.name);
                  switch (s.kind) {
                  case ParamDecl::kFloat:
                      e.AddFloatParam(index++, id, {s.min, s.max}, s.defaultValue, &floats_.emplace_back());
                      break;
                  case ParamDecl::kBool:
                      e.AddBoolParam(index++, id, s.defaultValue > 0.5f, &bools_.emplace_back());
                      break;
                  case ParamDecl::kEnum:
                      // Bounds and default are stored as floats and cast, so an enum row needs
                      // whole numbers from 0 up.
                      e.AddEnumParam(index++, id, {uint32_t(s.min), uint32_t(s.max)}, uint32_t(s.defaultValue), nullptr,
                                     &enums_.emplace_back());
                      break;
                  }
              }
          })
    {
    }

    // The element's state as extra bytes, for the elements that keep one.
    bool keepsState = false;
    std::vector<uint8_t> state;
    // A damaged state makes the element's reader throw, as a stream reader does.
    bool refuseState = false;

    bool HasExtraBytes() override { return keepsState; }
    uint32_t GetExtraBytesSize() override { return uint32_t(state.size()); }
    uint32_t GetCachedExtraBytesSize() override { return uint32_t(state.size()); }
    void WriteExtraBytes(void* buffer, uint32_t size) override { CopyStateTo(buffer, size); }
    void WriteCachedExtraBytes(void* buffer, uint32_t size) override { CopyStateTo(buffer, size); }
    void ReadExtraBytes(const void* buffer, uint32_t size) override
    {
        // Thrown before the assignment, so a refused read leaves the previous state as it was.
        if (refuseState)
            KV_THROW(Util::Exception::DataStreamIO(String("Ran out of bytes")));
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        state.assign(bytes, bytes + size);
    }

private:
    void CopyStateTo(void* buffer, uint32_t size) const
    {
        // A buffer of another size is left untouched, and an empty state skips the memcpy, as its
        // data pointer may be null.
        if (size == state.size() && size > 0)
            std::memcpy(buffer, state.data(), size);
    }
};

class PresetTestSet : public DSP::DSPSetImpl {
public:
    PresetTestSet() : DSPSetImpl(&host)
    {
        using P = ParamDecl;
        std::vector<ParamDecl> vesk = {
            {P::kEnum, "Filter_Mode", 0, 20, 0},
            {P::kFloat, "Filter_Cutoff", 20, 20000, 1000},
            {P::kFloat, "Filter_Cutoff_Target0_Amount", -1, 1, 0},
            {P::kFloat, "Filter_Cutoff_Target1_Amount", -1, 1, 0},
            {P::kFloat, "Mod_Velocity_Amplitude_Amount", 0, 100, 0},
            {P::kFloat, "Glide_Time", 0, 10000, 50},
            {P::kEnum, "Poly_Mode", 0, 2, 0},
            {P::kEnum, "Selected_LFO", 0, 4, 0},
            {P::kEnum, "Selected_ENV", 0, 4, 0},
            {P::kEnum, "Selected_Mod_View", 0, 2, 0},
        };
        for (const char* id : {"ENV0_Attack", "ENV4_Attack", "LFO0_Rate", "LFO1_Rate", "ENV0_AttackCurve",
                               "ENV4_AttackCurve", "ENV4_ReleaseCurve"})
            vesk.push_back({P::kFloat, id, -20000, 20000, 5});
        for (const char* id :
             {"LFO0_Sync", "LFO1_Sync", "Pool0_Loop_Enabled", "Pool1_Loop_Enabled", "ENV0_Invert", "ENV4_Invert"})
            vesk.push_back({P::kBool, id, 0, 1, 0});
        for (const char* id : {"LFO0_RateSync", "LFO1_RateSync"})
            vesk.push_back({P::kFloat, id, 0, 38, 20});
        for (const char* id : {"Pool0_Playback_Mode", "Pool1_Playback_Mode"})
            vesk.push_back({P::kEnum, id, 0, 3, 3});
        for (const char* id : {"Pool0_Gain", "Pool0_Gain_Target0_Amount", "Pool1_Gain"})
            vesk.push_back({P::kFloat, id, -100, 100, 1});

        std::vector<ParamDecl> canopy = {
            {P::kFloat, "Delay_TimeSyncedLeft", 0, 38, 10},
            {P::kFloat, "Delay_TimeSyncedRight", 0, 38, 10},
            {P::kEnum, "FX Mode", 0, 1, 0},
            {P::kBool, "Delay Cross Mix", 0, 1, 0},
        };
        // Four effects by two suffixes give eight switches, all on by default. The joined names
        // are temporaries, so names_ holds them; being a deque, it keeps earlier c_str() pointers
        // valid while later names are added.
        for (const char* effect : {"Distortion", "Chorus", "Delay", "Reverb"})
            for (const char* kind : {"_MasterEnabled", "_SendEnabled"})
                canopy.push_back({P::kBool, names_.emplace_back(std::string(effect) + kind).c_str(), 0, 1, 1});

        vesk_ = Add("Vesk Element", vesk);
        vesk_->keepsState = true;
        Add("EffectCanopy", canopy);
        Add("Global Element", {{P::kFloat, "Global_Gain", -100, 12, 0}, {P::kEnum, "ToolSelected", 0, 5, 0}});
        Add("Maximizer Element", {{P::kFloat, "Amount", 0, 100, 50}});
        // Made after the elements are in the set. The interface takes the metadata's pointer, so
        // the metadata comes first here and, being declared first, is destroyed after it.
        metadata = std::make_unique<Preset::PresetMetadata>(this);
        presets = std::make_unique<Preset::PresetDSPSetInterface>(this, metadata.get());
    }

    void Configure(float, uint32_t) override {}
    Preset::PresetMetadata* GetPresetMetadata() override { return metadata.get(); }
    Preset::PresetDSPSetInterface* GetPresetInterface() override { return presets.get(); }

    DeclaredElement& Vesk() { return *vesk_; }

    DSPTest::CountingHost host;
    std::unique_ptr<Preset::PresetMetadata> metadata;
    std::unique_ptr<Preset::PresetDSPSetInterface> presets;

private:
    std::shared_ptr<DeclaredElement> Add(const char* name, const std::vector<ParamDecl>& decls)
    {
        auto element = std::make_shared<DeclaredElement>(&host, name, decls);
        AddElement(String(name), element);
        return element;
    }

    std::shared_ptr<DeclaredElement> vesk_;

    std::deque<std::string> names_;
};

} // namespace VeskPresetTest
