/*
 * Supplies the fixtures that stand between the preset code and real products. TestSet owns two
 * elements, a counting host, the metadata and the preset interface that joins them; TestPresetFile
 * is then built on that interface and answers the product questions with fixed values. Elements
 * record what was done to them in public fields, which tests read or preset directly. Categories
 * are not assigned on construction, so a test must do that before it initialises a file.
 */
#pragma once

// A small element set with a preset interface over it, and a preset file of
// a test product, shared by the preset tests.

#include "plugincore/preset/PresetDSPSetInterface.h"
#include "plugincore/preset/PresetFileBase.h"
#include "plugincore/preset/PresetMetadataBase.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementDispatcherTestSupport.h"
#include "dsp/element/ElementTestSupport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace PresetTest {

// An element whose extra bytes are a byte vector; defaults are the cached bytes.
class BytesElement : public DSPTest::ParamElement {
public:
    BytesElement(DSP::ElementHost* host, const String& name, const Registration& registration)
        : ParamElement(host, name, registration)
    {
    }

    bool HasExtraBytes() override { return true; }
    uint32_t GetExtraBytesSize() override { return static_cast<uint32_t>(state.size()); }
    uint32_t GetCachedExtraBytesSize() override { return static_cast<uint32_t>(cached.size()); }
    // Copies only when the size matches exactly; otherwise the buffer is left as it was.
    void WriteCachedExtraBytes(void* buffer, uint32_t size) override
    {
        if (size == cached.size())
            std::copy(cached.begin(), cached.end(), static_cast<uint8_t*>(buffer));
    }
    // The hook runs after the copy, and also when the size did not match, so a test can act in the
    // middle of a capture.
    void WriteExtraBytes(void* buffer, uint32_t size) override
    {
        if (size == state.size())
            std::copy(state.begin(), state.end(), static_cast<uint8_t*>(buffer));
        if (onWrite)
            onWrite();
    }
    // The throw comes before the assignment, so a refused read keeps the old bytes.
    void ReadExtraBytes(const void* buffer, uint32_t size) override
    {
        if (throwOnRead)
            throw std::runtime_error("refused");
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        state.assign(bytes, bytes + size);
    }

    // The live bytes, which a capture writes out and a read replaces.
    std::vector<uint8_t> state;
    std::vector<uint8_t> cached;
    std::function<void()> onWrite;
    bool throwOnRead = false;
    // Count the begin and end calls, so a test can check that updates are paired.
    int begun = 0;
    int ended = 0;

protected:
    void OnBeginUpdate() override { ++begun; }
    void OnEndUpdate() override { ++ended; }
};

// "Synth": Cutoff (float 20-20000, 1000), Gain (float 0-2, 1), Mode (enum 0-3,
// 1), On (bool, false), Scale (float kept in the settings store).
// "Fx": Mix (float 0-1, 0.5) and extra bytes.
class TestSet : public DSP::DSPSetImpl {
public:
    TestSet() : DSPSetImpl(&host), presets(this, &metadata)
    {
        // The callback registers each parameter together with the element field that stores its
        // value. StoreInConfig on Scale is what keeps it out of presets.
        synth = std::make_shared<BytesElement>(&host, String("Synth"), [](DSPTest::ParamElement& e) {
            e.AddFloatParam(0, String("Cutoff"), {20.0f, 20000.0f}, 1000.0f, &e.pan);
            e.AddFloatParam(1, String("Gain"), {0.0f, 2.0f}, 1.0f, &e.gain);
            e.AddEnumParam(2, String("Mode"), {0, 3}, 1, nullptr, &e.mode);
            e.AddBoolParam(3, String("On"), false, &e.enabled);
            e.AddFloatParam(4, String("Scale"), {0.0f, 4.0f}, 1.0f, &e.amount).StoreInConfig();
        });
        fx = std::make_shared<BytesElement>(&host, String("Fx"), [](DSPTest::ParamElement& e) {
            e.AddFloatParam(0, String("Mix"), {0.0f, 1.0f}, 0.5f, &e.amount);
        });
        // Live and cached bytes differ in length and content, so a test can tell which of the two
        // was used.
        fx->state = {1, 2, 3};
        fx->cached = {9, 9};
        AddElement(String("Synth"), synth);
        AddElement(String("Fx"), fx);
    }

    // Categories "Main" (Synth's parameters) and "Effects" (Fx's parameters and bytes).
    void AssignDefaultCategories()
    {
        metadata.AddCategory(String("Main"));
        metadata.AddCategory(String("Effects"));
        metadata.AssignElementToCategory(synth.get(), String("Synth"), String("Main"));
        // Has to follow the assignment, which also gives the element itself a category. Clearing
        // that one leaves Synth's parameters in Main but its own extra bytes in no category.
        metadata.SetElementCategory(String("Synth"), {});
        metadata.AssignElementToCategory(fx.get(), String("Fx"), String("Effects"));
    }

    void Configure(float, uint32_t) override {}
    Preset::PresetDSPSetInterface* GetPresetInterface() override { return &presets; }

    // The preset interface is built with a pointer to the metadata, so metadata must stay declared
    // before it.
    DSPTest::CountingHost host;
    Preset::PresetMetadataBase metadata;
    Preset::PresetDSPSetInterface presets;
    std::shared_ptr<BytesElement> synth;
    std::shared_ptr<BytesElement> fx;
};

// The test product's preset file: root "TestPreset", preset version 1, plug-in
// version 2010 (any 2xxx accepted), build 363.
class TestPresetFile : public Preset::PresetFileBase {
public:
    // May be null: GetMetadata then returns null too, as the test without a DSP needs. The pointer
    // is not owned.
    explicit TestPresetFile(Preset::PresetDSPInterfaceBase* dsp) : dsp_(dsp) {}

    Preset::PresetDSPInterfaceBase* GetDSPInterface() override { return dsp_; }
    Preset::PresetMetadataBase* GetMetadata() override { return dsp_ ? dsp_->GetMetadata() : nullptr; }
    String GetRootName() const override { return String("TestPreset"); }
    uint32_t GetPluginVersion() const override { return 2010; }
    uint32_t GetPluginBuild() const override { return 363; }
    uint32_t GetPresetVersion() const override { return 1; }
    bool IsValidPresetVersion(checked_value<uint32_t> version) const override { return version && *version == 1; }
    // Integer division keeps the thousands: 2010 gives 2 and passes, 1000 gives 1 and does not. A
    // missing version is refused as well.
    bool IsValidPluginVersion(checked_value<uint32_t> version) const override
    {
        return version && *version / 1000 == 2;
    }
    Util::ConfigFile* GetSettings() override { return settings; }
    // A test can supply its own reader through makeLegacyReader; while that is empty, the base
    // class makes the usual one.
    void CreateLegacyReader() override
    {
        if (makeLegacyReader)
            SetLegacyReader(makeLegacyReader(this));
        else
            PresetFileBase::CreateLegacyReader();
    }

    Util::ConfigFile* settings = nullptr;
    std::function<std::unique_ptr<Preset::LegacyPresetFileHandlerBase>(Preset::PresetFileBase*)> makeLegacyReader;

private:
    Preset::PresetDSPInterfaceBase* dsp_;
};

} // namespace PresetTest
