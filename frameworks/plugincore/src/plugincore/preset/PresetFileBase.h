#pragma once

#include "plugincore/preset/LegacyPresetFileHandlerBase.h"
#include "plugincore/preset/PresetContents.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace Util {
class ConfigFile;
}

namespace Preset {

class PresetDSPInterfaceBase;
class PresetMetadataBase;

// One preset on disk and in memory: its path and name, its contents, its file
// properties ("ReadOnly", "Comments", "LastUsed", "LastModified") and state
// flags. Reads and writes the preset XML and hands files of the older layout to
// the legacy handler it owns. The product supplies the DSP side, the versions
// and the checks. Files are read whole and refused above kMaxFileBytes; saving
// replaces the file in one step, so a save cut short leaves the old file.
// UI thread.
class PresetFileBase {
public:
    static constexpr uint64_t kMaxFileBytes = 64ull * 1024 * 1024;

    PresetFileBase();
    PresetFileBase(const PresetFileBase&) = delete;
    PresetFileBase& operator=(const PresetFileBase&) = delete;
    virtual ~PresetFileBase();

    virtual PresetDSPInterfaceBase* GetDSPInterface() = 0;
    virtual PresetMetadataBase* GetMetadata() = 0;
    // Throws Util::Exception::FileIO, Preset::Exception::Parse or Value; the
    // contents may be partly read then.
    virtual void Load(const String& path);
    virtual void Reload();
    // Throws Util::Exception::FileIO.
    virtual void Save(const String& path, const PresetContents& contents, bool touchModified);
    // Nothing while the file came from the older layout.
    virtual void SaveInPlace(bool touchModified);
    virtual void ResetToDefaults();
    virtual String GetRootName() const = 0;
    virtual uint32_t GetPluginVersion() const = 0;
    virtual uint32_t GetPluginBuild() const = 0;
    virtual uint32_t GetPresetVersion() const = 0;
    virtual bool IsCurrentFormat(const tinyxml2::XMLElement& root);
    virtual void BuildDocument(tinyxml2::XMLDocument& document, PresetContents& contents);
    virtual void ReadDocument(const tinyxml2::XMLElement& root);
    virtual void ReadLegacyDocument(uint32_t presetVersion, uint32_t pluginVersion, const tinyxml2::XMLElement& root);
    // Each changes the entry only when it exists and is of the matching kind.
    virtual void SetEnumParamValue(const String& element, const String& parameter, uint32_t value);
    virtual void SetBoolParamValue(const String& element, const String& parameter, bool value);
    virtual void SetFloatParamValue(const String& element, const String& parameter, float value);
    // Unparsable text leaves a float or bool entry as it is; on an enumerated
    // entry it throws Preset::Exception::Value "Invalid uint value.".
    virtual void SetParamValueText(const String& element, const String& parameter, const String& text);
    virtual void ReadParams(const tinyxml2::XMLElement& category);
    virtual void SetExtraBytes(const String& element, const std::vector<uint8_t>& bytes);
    virtual void BeforeLegacyRead(const tinyxml2::XMLElement& root, uint32_t pluginVersion);
    virtual void AfterLegacyRead(uint32_t pluginVersion);
    virtual bool IsValidPresetVersion(checked_value<uint32_t> version) const = 0;
    virtual bool IsValidPluginVersion(checked_value<uint32_t> version) const = 0;
    virtual String GetLegacyRootName() const;
    virtual bool IsValidLegacyPresetVersion(uint32_t version) const;
    virtual uint32_t GetLegacyPluginVersion() const;
    // May be null: every setting then reads as its default.
    virtual Util::ConfigFile* GetSettings() = 0;
    virtual void CreateLegacyReader();

    // After the product's own members are set.
    void Init();
    // Into the folder as name + extension. Throws Util::Exception::FileIO for a
    // name that would leave the folder ("/", "\", "." or "..").
    void SaveAs(const String& folder, bool touchModified);
    // Throws Util::Exception::FileIO "Error removing preset %1: %2".
    void Remove();
    PresetContents& MergeInto(PresetContents& out, const PresetContents& contents, int mode);
    void StampLastUsed();
    void StampLastModified();
    void SetComments(const String& text);

    const String& GetFileType() const { return fileType_; }
    const String& GetPath() const { return path_; }
    const String& GetName() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    // What SaveAs appends to the name; ".xml" unless the product sets its own.
    const String& GetExtension() const { return extension_; }
    void SetExtension(const String& extension) { extension_ = extension; }
    PresetContents& GetContents() { return contents_; }
    const PresetContents& GetContents() const { return contents_; }
    const std::map<String, String>& GetFileProperties() const { return fileProperties_; }
    String GetFileProperty(const String& name) const;
    void SetFileProperty(const String& name, const String& value) { fileProperties_[name] = value; }
    bool IsVerbose() const { return verbose_; }
    void SetVerbose(bool verbose) { verbose_ = verbose; }
    bool IsRemoved() const { return removed_; }
    bool IsFromLegacy() const { return fromLegacy_; }
    void SetFromLegacy(bool fromLegacy) { fromLegacy_ = fromLegacy; }
    LegacyPresetFileHandlerBase* GetLegacyReader() const { return legacyReader_.get(); }

protected:
    // Replaces (and deletes) the previous handler.
    void SetLegacyReader(std::unique_ptr<LegacyPresetFileHandlerBase> reader);

private:
    void ReadFileProperties(const tinyxml2::XMLElement& root);
    void ReadSliders(const tinyxml2::XMLElement& root);
    void ReadCheckBoxes(const tinyxml2::XMLElement& root);
    void ReadCategoryExtraBytes(const tinyxml2::XMLElement& category);
    void SetPathAndName(const String& path);

    String fileType_;
    String path_;
    String name_;
    String extension_;
    PresetContents contents_;
    std::map<String, String> fileProperties_;
    bool verbose_ = false;
    bool removed_ = false;
    bool fromLegacy_ = false;
    std::unique_ptr<LegacyPresetFileHandlerBase> legacyReader_;
};

} // namespace Preset
