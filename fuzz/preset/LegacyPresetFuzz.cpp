// The framework's legacy reader with a test handler: a file either fails with
// one of the preset errors or loads, and a legacy load runs BeginRead, the
// categories and EndRead once each.
#include "preset/PresetFuzzSet.h"
#include "preset/PresetScratch.h"

#include "plugincore/preset/LegacyPresetFileHandlerBase.h"

#include "kvbase/util/Exception.h"

#include "support/FuzzCheck.h"

namespace {

// Old root "Old", any params version, plug-in 1xxx. Old element 1's parameters
// 0-2 become Synth Gain (text), Mode (converted) and On (converted); extra bytes
// of old element 2 go to Fx, of 3 to Synth (converted here).
class Handler : public Preset::LegacyPresetFileHandlerBase {
public:
    using LegacyPresetFileHandlerBase::LegacyPresetFileHandlerBase;

    String GetRootElementName() const override { return String("Old"); }
    bool IsParamsVersionSupported(uint32_t) const override { return true; }
    uint32_t GetPluginVersion() const override { return 1000; }
    bool IsCategoryRequired(const String& category) const override { return category == "Main"; }
    void BeginRead(const tinyxml2::XMLElement&, uint32_t) override { ++begun; }
    void EndRead(uint32_t) override { ++ended; }
    uint32_t GetParamType(const tinyxml2::XMLElement&) const override { return kFloat; }
    checked_value<uint32_t> FindLegacyParam(uint32_t, int32_t elementId, int32_t paramId) const override
    {
        FUZZ_CHECK(elementId >= 0 && paramId >= 0);
        if (elementId != 1 || paramId > 3)
            return {};
        return static_cast<uint32_t>(paramId);
    }
    checked_value<uint32_t> MapLegacyParam(uint32_t legacy, bool& needsConversion) const override
    {
        needsConversion = legacy != 0;
        return legacy < 3 ? checked_value<uint32_t>(legacy) : checked_value<uint32_t>();
    }
    void ConvertParam(uint32_t target, float f, bool b, uint32_t u) override
    {
        if (target == 1)
            SetParamUInt(target, u);
        else
            SetParamBool(target, b || f != 0.0f);
    }
    String GetTargetElement(uint32_t) const override { return String("Synth"); }
    String GetTargetParamId(uint32_t target) const override
    {
        return String(target == 0 ? "Gain" : target == 1 ? "Mode" : "On");
    }
    checked_value<String> GetExtraBytesElement(int32_t elementId) const override
    {
        FUZZ_CHECK(elementId >= 0);
        if (elementId == 2)
            return String("Fx");
        if (elementId == 3)
            return String("Synth");
        return {};
    }
    bool ConvertExtraBytes(const String& element, std::vector<uint8_t>&) override { return element == "Synth"; }

    int begun = 0;
    int ended = 0;
};

class LegacyFile : public PresetFuzz::FuzzPresetFile {
public:
    using FuzzPresetFile::FuzzPresetFile;
    void CreateLegacyReader() override
    {
        auto handler = std::make_unique<Handler>(this);
        handler_ = handler.get();
        SetLegacyReader(std::move(handler));
    }
    Handler* handler_ = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string in = PresetFuzz::ScratchPath("legacy-preset-in");
    FUZZ_CHECK(PresetFuzz::WriteBytes(in, data, size));

    PresetFuzz::FuzzSet set;
    LegacyFile file(&set.presets);
    file.Init();
    FUZZ_CHECK(file.handler_);
    if (!PresetFuzz::TryLoad(file, in))
        return 0;
    if (file.IsFromLegacy()) {
        FUZZ_CHECK(file.handler_->begun == 1 && file.handler_->ended == 1);
        FUZZ_CHECK(file.GetFileType() == "Old");
    } else {
        FUZZ_CHECK(file.handler_->begun == 0);
    }
    set.presets.Apply(file.GetContents());
    return 0;
}
