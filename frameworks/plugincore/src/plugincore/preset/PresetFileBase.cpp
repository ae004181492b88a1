/*
 * Keeps one preset in memory together with its path, name and file properties, and writes it out
 * as XML. Init has to run once a DSP interface is available, since it creates the legacy reader
 * and fills the contents with defaults. The value setters change only entries that the contents
 * already hold, so the layout built from the DSP decides what they can store. Save adopts the
 * given contents, path and name before it writes; the legacy calls are handed on to the reader,
 * with neutral answers when there is none.
 */
#include "plugincore/preset/PresetFileBase.h"

#include "plugincore/preset/PresetDSPInterfaceBase.h"
#include "plugincore/preset/PresetFileStorage.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/Path.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <type_traits>
#include <variant>

namespace Preset {

namespace {

String Now()
{
    return String("%1").ArgInt64(static_cast<int64_t>(std::time(nullptr)));
}

// The entry of the key when it is of kind Entry, else null.
template <typename Entry> Entry* FindEntry(PresetContents& contents, const String& element, const String& parameter)
{
    const auto found = contents.Params().find(ParamKey(element, parameter));
    // get_if gives null for an entry of another kind, so a typed setter ignores a mismatch just as
    // it ignores an unknown key.
    return found == contents.Params().end() ? nullptr : std::get_if<Entry>(&found->second);
}

} // namespace

PresetFileBase::PresetFileBase() : extension_(".xml")
{
}

PresetFileBase::~PresetFileBase() = default;

void PresetFileBase::Init()
{
    if (!GetDSPInterface())
        return;
    CreateLegacyReader();
    Util::ConfigFile* settings = GetSettings();
    verbose_ = settings ? settings->GetBool(String("VerbosePreset"), false) : false;
    ResetToDefaults();
}

void PresetFileBase::Reload()
{
    Load(path_);
}

void PresetFileBase::Save(const String& path, const PresetContents& contents, bool touchModified)
{
    if (&contents != &contents_)
        contents_ = contents;
    SetPathAndName(path);
    // Stamped before the document is built, because a later stamp would miss the file.
    if (touchModified)
        StampLastModified();
    tinyxml2::XMLDocument document;
    BuildDocument(document, contents_);
    Util::Dir::Create(Util::Path::GetParent(path), true);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating zero, which does not belong in the file.
    Storage::Replace(path, printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

void PresetFileBase::SaveInPlace(bool touchModified)
{
    // A set fromLegacy_ makes this call a silent no-op, whereas SaveAs has no such test.
    if (!fromLegacy_)
        Save(path_, contents_, touchModified);
}

void PresetFileBase::SaveAs(const String& folder, bool touchModified)
{
    if (name_ == "." || name_ == ".." || name_.IndexOf('/') || name_.IndexOf('\\'))
        KV_THROW(Util::Exception::FileIO(String("Invalid preset name: %1").Arg(name_), name_,
                                         Util::Exception::FileIO::WriteError, EINVAL));
    // Save records the new path, so a later SaveInPlace writes to the copy and not to the earlier
    // file.
    Save(Util::Path::Combine(Util::Path::AsFolder(folder), name_ + extension_), contents_, touchModified);
}

void PresetFileBase::Remove()
{
    const int result = std::remove(Util::Path::ToNative(path_).CStr());
    if (result != 0) {
        // errno is copied at once, because building the message may change it.
        const int error = errno;
        KV_THROW(Util::Exception::FileIO(String("Error removing preset %1: %2").Arg(path_).ArgInt(result), path_,
                                         Util::Exception::FileIO::RemoveError, error));
    }
    // Reached only after the file is gone; a failed removal keeps the path so that it can be tried
    // again. The name stays in both cases.
    removed_ = true;
    path_ = String();
}

void PresetFileBase::ResetToDefaults()
{
    if (PresetDSPInterfaceBase* dsp = GetDSPInterface())
        dsp->BuildDefaultContents(contents_);
}

PresetContents& PresetFileBase::MergeInto(PresetContents& out, const PresetContents& contents, int mode)
{
    // The given contents form the base and this preset's own values are laid over them, filtered
    // by this preset's categories. Without a DSP interface the result is a plain copy.
    out = contents;
    if (GetDSPInterface())
        PresetDSPInterfaceBase::Merge(contents_, out, mode);
    return out;
}

void PresetFileBase::StampLastUsed()
{
    fileProperties_[String("LastUsed")] = Now();
}

void PresetFileBase::StampLastModified()
{
    fileProperties_[String("LastModified")] = Now();
}

void PresetFileBase::SetComments(const String& text)
{
    fileProperties_[String("Comments")] = text;
}

String PresetFileBase::GetFileProperty(const String& name) const
{
    const auto found = fileProperties_.find(name);
    return found == fileProperties_.end() ? String() : found->second;
}

void PresetFileBase::SetEnumParamValue(const String& element, const String& parameter, uint32_t value)
{
    if (PresetEnumParam* entry = FindEntry<PresetEnumParam>(contents_, element, parameter))
        entry->value = value;
}

void PresetFileBase::SetBoolParamValue(const String& element, const String& parameter, bool value)
{
    if (PresetBoolParam* entry = FindEntry<PresetBoolParam>(contents_, element, parameter))
        entry->value = value;
}

void PresetFileBase::SetFloatParamValue(const String& element, const String& parameter, float value)
{
    if (PresetFloatParam* entry = FindEntry<PresetFloatParam>(contents_, element, parameter))
        entry->value = value;
}

void PresetFileBase::SetParamValueText(const String& element, const String& parameter, const String& text)
{
    const auto found = contents_.Params().find(ParamKey(element, parameter));
    if (found == contents_.Params().end())
        return;
    PresetParamVariant& entry = found->second;
    if (auto* f = std::get_if<PresetFloatParam>(&entry)) {
        // Text that is no number leaves the stored float as it was.
        if (const checked_value<float> value = text.ToFloat())
            f->value = *value;
    } else if (auto* b = std::get_if<PresetBoolParam>(&entry)) {
        // Only these two spellings count: the text true changes nothing.
        if (text == "0" || text == "1")
            b->value = text == "1";
    } else if (auto* e = std::get_if<PresetEnumParam>(&entry)) {
        const checked_value<unsigned> value = text.ToUnsigned();
        // Unlike the other two kinds, a bad enumerated value stops the caller with an exception.
        if (!value)
            KV_THROW(Exception::Value(String("Invalid uint value.")));
        e->value = *value;
    }
}

void PresetFileBase::SetExtraBytes(const String& element, const std::vector<uint8_t>& bytes)
{
    const auto found = contents_.extraBytes.find(element);
    if (found != contents_.extraBytes.end())
        found->second.bytes = bytes;
}

void PresetFileBase::BeforeLegacyRead(const tinyxml2::XMLElement& root, uint32_t pluginVersion)
{
    if (legacyReader_)
        legacyReader_->BeginRead(root, pluginVersion);
}

void PresetFileBase::AfterLegacyRead(uint32_t pluginVersion)
{
    if (legacyReader_)
        legacyReader_->EndRead(pluginVersion);
}

String PresetFileBase::GetLegacyRootName() const
{
    return legacyReader_ ? legacyReader_->GetRootElementName() : String();
}

bool PresetFileBase::IsValidLegacyPresetVersion(uint32_t version) const
{
    return legacyReader_ && legacyReader_->IsParamsVersionSupported(version);
}

uint32_t PresetFileBase::GetLegacyPluginVersion() const
{
    return legacyReader_ ? legacyReader_->GetPluginVersion() : 0;
}

void PresetFileBase::CreateLegacyReader()
{
    // The base handler supports no version, so a product that reads older presets has to install
    // its own reader.
    SetLegacyReader(std::make_unique<LegacyPresetFileHandlerBase>(this));
}

void PresetFileBase::SetLegacyReader(std::unique_ptr<LegacyPresetFileHandlerBase> reader)
{
    // The earlier reader is destroyed here. Null is accepted, since each use tests the pointer.
    legacyReader_ = std::move(reader);
}

void PresetFileBase::SetPathAndName(const String& path)
{
    path_ = path;
    name_ = Util::Path::GetBaseName(path);
}

} // namespace Preset
