/*
 * Describes a product through virtual getters that a concrete definition overrides, while the
 * plugin core reads them through this base class. Identity getters are pure and must be supplied;
 * the others carry a default, so a definition states only what differs. Some defaults call other
 * getters, so one override can change several answers. The only data held here is the shared
 * translator, made in the constructor together with the attempt to load the embedded resources.
 */
#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Language {
// A forward declaration is enough because the header only holds a shared_ptr to it; code that uses
// the translator itself needs Translation.h.
class Translator;
}

// Which product this library is: names, codes, versions, editor size and limits, settings
// location and the constants hosts read from the information record. Built once inside the
// factory; every operation is a constant getter, safe on any thread.
class PluginDefinition {
public:
    // Has a side effect beyond this object: it asks the process-wide ResourceManager to load the
    // embedded archive, and it ignores the result.
    PluginDefinition();
    PluginDefinition(const PluginDefinition&) = delete;
    PluginDefinition& operator=(const PluginDefinition&) = delete;
    virtual ~PluginDefinition();

    // Together with GetShortName this forms the fallback settings location, so changing either
    // name moves the settings of a definition that has no key path of its own.
    virtual String GetManufacturerName() const = 0;
    virtual String GetCompanyName() const = 0;
    virtual String GetBundleIdPrefix() const = 0;
    virtual String GetShortName() const = 0;
    virtual String GetProductName() const = 0;
    virtual String GetFullName() const = 0;
    virtual String GetDisplayName() const { return {}; }
    virtual String GetAlternateName() const { return {}; }
    virtual String GetPluginName() const { return {}; }
    virtual String GetVersionString() const = 0;
    virtual int32_t GetVersionNumber() const = 0;
    virtual int32_t GetBuildNumber() const = 0;
    virtual int32_t GetPluginId() const = 0;
    virtual int32_t GetHostValue1() const = 0;
    virtual String GetSecondarySettingsName() const { return {}; }
    // Empty means no path of its own, and GetSettingsLocation then builds one from the
    // manufacturer and short names. A non-empty value is returned from there unchanged.
    virtual String GetSettingsKeyPath() const { return {}; }
    virtual bool GetHostFlag1() const { return true; }
    virtual bool GetHostFlag2() const { return false; }
    virtual bool GetHostFlag3() const { return false; }
    virtual bool GetHostFlag4() const { return false; }
    virtual int32_t GetHostValue2() const { return 0; }
    virtual int32_t GetHostValue3() const { return 0; }
    virtual int32_t GetHostValue4() const { return 0; }
    virtual int32_t GetLargestBlockSize() const { return 8192; }
    virtual bool GetHostFlag5() const { return true; }
    virtual bool GetHostFlag6() const { return true; }
    virtual bool GetHostFlag7() const { return true; }
    virtual bool GetHostFlag8() const { return false; }
    virtual bool GetHostFlag9() const { return false; }
    virtual bool GetHostFlag10() const { return false; }
    virtual bool GetHostFlag11() const { return false; }
    virtual bool GetHostFlag12() const { return false; }
    virtual bool GetHostFlag13() const { return false; }
    virtual bool GetHostFlag14() const { return false; }
    virtual bool GetHostFlag15() const { return false; }
    // By default all four limits equal the editor size, which fixes it: with a width of 600,
    // ClampHostSize turns a requested 800 or 400 into 600. Override them to allow resizing; a
    // limit returned as an invalid checked_value is not applied at all.
    virtual checked_value<int32_t> GetMaxEditorWidth() const { return GetEditorWidth(); }
    virtual checked_value<int32_t> GetMaxEditorHeight() const { return GetEditorHeight(); }
    virtual checked_value<int32_t> GetMinEditorWidth() const { return GetEditorWidth(); }
    virtual checked_value<int32_t> GetMinEditorHeight() const { return GetEditorHeight(); }
    virtual int32_t GetTimerInterval() const { return 100; }
    // The default limits above are derived from this value and from GetEditorHeight, so overriding
    // the size moves them too.
    virtual int32_t GetEditorWidth() const { return 0; }
    virtual int32_t GetEditorHeight() const { return 0; }
    virtual String GetHelpFilePath() const { return {}; }
    virtual String GetHelpFileName() const { return {}; }
    virtual int32_t GetHostValue6() const { return -1; }
    virtual String GetHostText1() const { return {}; }
    virtual bool GetHostFlag16() const { return false; }
    virtual float GetRealValue1() const { return 15.0f; }
    virtual float GetRealValue2() const { return 1.0f; }
    virtual float GetRealValue3() const { return 5.0f; }
    // The dispatcher's definition query hands these list getters the host's index without
    // comparing it with this count, so an override has to cope with an index outside its list.
    virtual int32_t GetHostListCount() const { return 0; }
    virtual int32_t GetHostListValue(int32_t /*index*/) const { return 0; }
    virtual int32_t GetHostListValue2(int32_t /*index*/) const { return 0; }
    // An override should assign both outputs, as this default does, so that a caller reusing its
    // variables does not keep an earlier entry's name or bytes.
    virtual void GetHostListEntry(int32_t /*index*/, String& name, std::vector<uint8_t>& data) const
    {
        name = String();
        data.clear();
    }
    virtual int32_t GetHostListCurrent() const { return 0; }
    virtual String GetHostListName() const { return {}; }
    virtual uint32_t GetPluginCode() const = 0;
    virtual int32_t GetHostValue7() const { return 0; }
    virtual String GetManufacturerAliases() const = 0;
    virtual uint32_t GetManufacturerCode() const = 0;
    virtual String GetProductAliases() const = 0;
    virtual String GetHostText2() const { return {}; }
    virtual uint32_t GetSecondaryPluginCode() const = 0;
    virtual bool GetHostFlag17() const { return false; }
    virtual int32_t GetHostValue8() const { return 0; }
    virtual bool GetHostFlag18() const { return true; }
    virtual bool GetHostFlag19() const { return false; }
    virtual bool GetHostFlag20() const { return false; }
    virtual bool GetHostFlag21() const { return false; }
    virtual String GetHostText3() const { return {}; }
    virtual String GetHostText4() const { return {}; }
    virtual bool GetHostFlag22() const { return false; }
    virtual bool GetHostFlag23() const { return false; }
    // Follows GetHostFlag19 through the virtual call: overriding only that one changes both
    // answers, and overriding this one separates them.
    virtual bool GetHostFlag24() const { return GetHostFlag19(); }
    // FourCC packs these letters as 0x61756678, the Audio Unit type code for an effect; a
    // definition of another type has to override it.
    virtual uint32_t GetAudioUnitType() const { return FourCC("aufx"); }
    virtual uint32_t GetAudioUnitManufacturer() const = 0;
    virtual uint32_t GetAudioUnitSubtype() const = 0;
    virtual String GetAudioUnitName() const { return {}; }
    virtual int32_t GetHostValue9() const = 0;
    virtual int32_t GetHostValue10() const = 0;
    virtual int32_t GetHostValue11() const { return 0; }
    virtual String GetDebugMapPath() const { return {}; }
    virtual String GetReWireSignature() const { return {}; }
    virtual String GetReWireDeviceName() const { return {}; }
    virtual int32_t GetReWireChannelCount() const { return 0; }
    virtual String GetReWireChannelName(int32_t /*index*/) const { return {}; }
    virtual bool GetReWireChannelBit(int32_t /*index*/) const { return false; }
    virtual bool GetReWirePairBit(int32_t /*index*/) const { return false; }
    virtual int32_t GetReWireInfoValue() const { return 2; }

    // "SOFTWARE/<maker>/<short name>" unless the definition names its own key path.
    String GetSettingsLocation() const;

    // First character in the most significant byte.
    static constexpr uint32_t FourCC(const char (&code)[5])
    {
        // Each char goes through uint8_t first, because a signed char such as 0xE9 would widen to
        // 0xFFFFFFE9 and overwrite the bytes above it. The array parameter takes exactly four
        // characters and the NUL, so a literal of another length does not compile.
        return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
               (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
    }

    // Returns a reference to the member, valid only while the definition lives; copy the
    // shared_ptr to keep the translator longer.
    const std::shared_ptr<Language::Translator>& GetTranslator() const { return translator_; }

private:
    // Set once by the constructor and not replaced here, so each caller of GetTranslator shares
    // the same object.
    std::shared_ptr<Language::Translator> translator_;
};
