/*
 * Loads presets of the older layout into the current preset file, guided by the rows of
 * LegacyParamTable. BeginRead resets the values record, writes the old defaults and scans the file
 * once for raw old values; ReadCategories then reads the parameters and the extra bytes; EndRead
 * writes the parameters that depend on several old values at once. The record values_ ties these
 * steps together: ConvertParam consults it, ConvertExtraBytes hands it to the state converter, and
 * the Derive methods turn it into current parameters. The order matters, since EndRead overwrites
 * values that were read earlier.
 */
#include "vesk/preset/LegacyPresetFileHandler.h"

#include "vesk/preset/LegacyParamTable.h"
#include "vesk/preset/LegacyStateConverter.h"

#include "plugincore/preset/PresetFileBase.h"
#include "plugincore/preset/PresetXml.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"

#include <tinyxml2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace Preset {

namespace {

// Serves both as the name of the root element and as the name of the one category below it.
const char* const kLegacyRoot = "Vesk";
// Has to match the element name in the table's targets, since the derived parameters are written
// to the same element as the mapped ones.
const char* const kVeskElement = "Vesk Element";
const char* const kCanopy = "EffectCanopy";

// Old filter types 0-9 in the current numbering.
constexpr std::array<uint32_t, 10> kFilterModes = {2, 3, 4, 6, 7, 8, 11, 14, 15, 16};

// Synced values count down from 38. A signed difference: a large old value
// must land on the parameter's lower end, not near 4.29e9.
float SyncedValue(uint32_t u)
{
    // An old value of 3 gives 35, and 40 gives -2, which SetSyncedFloat then clamps to the
    // parameter's range.
    return static_cast<float>(38 - static_cast<int64_t>(u));
}

// The factor is ln(10) / 20, so the result is 10^(dB / 20): 0 dB gives 1, 6 dB about 1.995 and
// -100 dB 0.00001. Below -400 dB the result is exactly 0.
float Amplitude(float dB)
{
    return dB < -400.0f ? 0.0f : std::exp(dB * 0.115129255f);
}

// The gain's place between -100 dB and +6 dB on the amplitude scale.
float GainPlace(float dB)
{
    // Subtracting the -100 dB amplitude makes that level land on 0 and +6 dB on 1; 0 dB gives
    // about 0.501. Nothing is clamped, so a gain above +6 dB goes past 1 and one below -100 dB
    // comes out slightly negative.
    const float floor = Amplitude(-100.0f);
    return (Amplitude(dB) - floor) / (Amplitude(6.0f) - floor);
}

// Stands in for the logarithm where the argument is practically 0. The finite -1e35 keeps later
// differences finite, where std::log(0) would bring in minus infinity. A clearly negative argument
// still gives NaN.
double LogOrFloor(double x)
{
    return (x > -1e-36 && x < 1e-36) ? -1e35 : std::log(x);
}

// Puts the number in place of %1, so "LFO%1_Sync" with 4 becomes "LFO4_Sync", the id used in the
// table.
String Numbered(const char* format, uint32_t number)
{
    return String(format).ArgUInt(number);
}

} // namespace

// The editor settings are held as a plain pointer and must outlive the handler, while the product
// settings are shared. Either may be null: the library lookup then behaves as if no library were
// set.
LegacyPresetFileHandler::LegacyPresetFileHandler(PresetFileBase* file, Util::ConfigFile* editorSettings,
                                                 std::shared_ptr<Util::ConfigFile> productSettings)
    : LegacyPresetFileHandlerBase(file), editorSettings_(editorSettings), productSettings_(std::move(productSettings))
{
}

LegacyPresetFileHandler::~LegacyPresetFileHandler() = default;

String LegacyPresetFileHandler::GetRootElementName() const
{
    return String(kLegacyRoot);
}

bool LegacyPresetFileHandler::IsParamsVersionSupported(uint32_t presetVersion) const
{
    return presetVersion == 1;
}

uint32_t LegacyPresetFileHandler::GetPluginVersion() const
{
    return 1000;
}

void LegacyPresetFileHandler::ReadCategories(const tinyxml2::XMLElement& root, uint32_t pluginVersion)
{
    // One category whatever the file's category table says.
    const tinyxml2::XMLNode* node = Xml::FirstChildNamed(root, kLegacyRoot);
    // A missing category is an error only if IsCategoryRequired says so; otherwise the preset
    // keeps the old defaults that BeginRead wrote.
    if (!node) {
        if (IsCategoryRequired(String(kLegacyRoot)))
            KV_THROW(Exception::Parse(String("Missing category: ") + kLegacyRoot));
        return;
    }
    const tinyxml2::XMLElement* category = node->ToElement();
    if (!category)
        KV_THROW(Exception::Parse(String("Category was not a valid XML element.")));
    // Parameters come before the extra bytes, so what the state converter stores is written after
    // the plain parameter values.
    ReadParams(*category, pluginVersion);
    ReadExtraBytes(*category, pluginVersion);
}

// The names must match exactly, case included. Any other text throws and stops the load, also
// during the scan in CaptureOldValues, which calls this before the parameters are read.
uint32_t LegacyPresetFileHandler::GetParamType(const tinyxml2::XMLElement& param) const
{
    const String type = Xml::AttributeText(param, "Type");
    if (type == "Float")
        return kFloat;
    if (type == "Bool")
        return kBool;
    if (type == "UInt")
        return kUnsigned;
    KV_THROW(Exception::Parse(String("Invalid parameter type.")));
}

// Scans the rows from the start and returns the position of the first one where all three parts of
// the key agree. An unknown combination gives an empty result, which CaptureOldValues passes over
// without an error.
checked_value<uint32_t> LegacyPresetFileHandler::FindLegacyParam(uint32_t type, int32_t elementId,
                                                                 int32_t paramId) const
{
    for (uint32_t index = 0; index < kLegacyParamCount; ++index) {
        const LegacyParamRow& row = GetLegacyParamRow(index);
        if (row.type == type && row.element == elementId && row.param == paramId)
            return index;
    }
    return {};
}

checked_value<uint32_t> LegacyPresetFileHandler::MapLegacyParam(uint32_t legacy, bool& needsConversion) const
{
    // Set before the early return, so that the caller has a defined value even when there is no
    // target.
    needsConversion = false;
    if (legacy >= kLegacyParamCount || !GetLegacyParamRow(legacy).HasTarget())
        return {};
    needsConversion = GetLegacyParamRow(legacy).conversion != LegacyConversion::None;
    // The target number is the legacy index itself. That lets ConvertParam and the two target
    // lookups get back to the same row: index 59 maps to 59 with a conversion, index 0 to 0
    // without one, and index 120, which has no target, to nothing.
    return legacy;
}

// Expects a number that MapLegacyParam returned, so that the row is known to have a target; one
// past the table gives an empty string.
String LegacyPresetFileHandler::GetTargetElement(uint32_t target) const
{
    return target < kLegacyParamCount ? String(GetLegacyParamRow(target).target.element) : String();
}

String LegacyPresetFileHandler::GetTargetParamId(uint32_t target) const
{
    return target < kLegacyParamCount ? String(GetLegacyParamRow(target).target.id) : String();
}

// Extra bytes are kept for old element 1 alone, the synthesizer; other ids give an empty result.
checked_value<String> LegacyPresetFileHandler::GetExtraBytesElement(int32_t elementId) const
{
    if (elementId == 1)
        return String(kVeskElement);
    return {};
}

bool LegacyPresetFileHandler::ConvertExtraBytes(const String& element, std::vector<uint8_t>& bytes)
{
    // The old state layout is not the element's: never hand it over as it is.
    if (element != kVeskElement)
        return false;
    // The converter gets the values that BeginRead captured. Its result is stored here directly,
    // and true is returned whatever the converter made of the bytes.
    StoreExtraBytes(element, LegacyStateConverter(*this, values_).Convert(bytes));
    return true;
}

namespace {

// The candidate with the library put in, when that names a file.
String LibraryCandidate(Util::ConfigFile* settings, const String& path)
{
    // Null settings and a missing or empty entry end the same way, with an empty result that means
    // no file was found.
    String library = settings ? settings->GetString(String("Library"), String()) : String();
    if (library.IsEmpty())
        return String();
    // Either kind of separator is accepted at the end, and "/" is added only when both are absent:
    // "D:/Lib" becomes "D:/Lib/", while "D:\Lib\" stays as it is.
    if (!library.EndsWith(String("/")) && !library.EndsWith(String("\\")))
        library += "/";
    const String candidate = path.Replace(String("VESKLIBRARY"), library);
    // The normalized path is used just for the existence test; the caller gets the candidate as it
    // was put together.
    return Util::File::Exists(Util::Path::Normalize(candidate)) ? candidate : String();
}

} // namespace

String LegacyPresetFileHandler::ResolveLibraryPath(const String& path) const
{
    return LibraryCandidate(productSettings_.get(), path);
}

// Looks up the library folder in the editor settings, whereas ResolveLibraryPath takes it from the
// product settings. The two answers agree only as far as both settings name the same library.
bool LegacyPresetFileHandler::LibraryFileExists(const String& path) const
{
    return !LibraryCandidate(editorSettings_, path).IsEmpty();
}

void LegacyPresetFileHandler::BeginRead(const tinyxml2::XMLElement& root, uint32_t /*pluginVersion*/)
{
    // Every field afresh, the routed LFOs included: a load without old state
    // must not inherit the previous load's.
    values_ = LegacyValues {};
    // Defaults go in before the file's values are captured. After the capture, ConvertParam would
    // see the file's host sync flags and leave out the default free rate of a synced LFO.
    ApplyOldDefaults();
    CaptureOldValues(root);
}

// Writes the old layout's defaults to the current parameters, so that a parameter absent from the
// file takes its old default and not the current one. Values present in the file are read later
// and replace them.
void LegacyPresetFileHandler::ApplyOldDefaults()
{
    for (uint32_t index = 0; index < kLegacyParamCount; ++index) {
        bool needsConversion = false;
        const checked_value<uint32_t> target = MapLegacyParam(index, needsConversion);
        // Rows without a target are skipped, so their defaults have no effect here. A captured
        // value that the file lacks keeps what a fresh LegacyValues holds.
        if (!target)
            continue;
        const float value = GetLegacyParamRow(index).defaultValue;
        if (needsConversion) {
            // Lets each default be converted as if no sync rate had come before it; a flag left by
            // another row would make the LfoSync case skip its write.
            values_.rateSyncDone.fill(false);
            // Passes the one default in three readings: 3.0f goes in as 3.0, true and 3. The cast
            // is undefined for a negative float, so rows with a conversion need a default of zero
            // or more.
            ConvertParam(*target, value, value > 0.5f, static_cast<uint32_t>(value));
            continue;
        }
        switch (GetLegacyParamRow(index).type) {
        case kFloat:
            SetParamFloat(*target, value);
            break;
        case kBool:
            SetParamBool(*target, value > 0.5f);
            break;
        default:
            SetParamUInt(*target, static_cast<uint32_t>(value));
            break;
        }
    }
}

// Goes through the parameters once before the real read, because conversions depend on values that
// may stand later in the file. An LFO's free rate, for instance, is converted only if its host
// sync is off, and the sync entry may follow the rate. If an entry occurs twice, the later one is
// kept.
void LegacyPresetFileHandler::CaptureOldValues(const tinyxml2::XMLElement& root)
{
    // The category reader reports a missing or odd category next.
    const tinyxml2::XMLNode* node = Xml::FirstChildNamed(root, kLegacyRoot);
    const tinyxml2::XMLElement* category = node ? node->ToElement() : nullptr;
    if (!category)
        return;
    for (node = Xml::FirstChildNamed(*category, "Param"); node; node = Xml::NextSiblingNamed(*node, "Param")) {
        const tinyxml2::XMLElement& param = CheckElement(*node, "Param");
        const int32_t elementId = ReadElementId(param);
        const uint32_t type = GetParamType(param);
        const int32_t paramId = ReadParamId(param);
        if (const checked_value<uint32_t> legacy = FindLegacyParam(type, elementId, paramId))
            Capture(GetLegacyParamRow(*legacy), Xml::AttributeText(param, "Value"));
    }
}

// Reads the text in all three ways and stores the one that fits the field. Text that is no number
// becomes 0, and only exactly "1" counts as true, so "true" is read as false. The slot goes
// through at(), so a wrong slot in the table throws instead of writing past the array.
void LegacyPresetFileHandler::Capture(const LegacyParamRow& row, const String& text)
{
    const float f = text.ToFloat().ValueOr(0.0f);
    const bool b = text == "1";
    const uint32_t u = text.ToUnsigned().ValueOr(0);
    const uint32_t n = row.slot;
    LegacyValues& v = values_;
    switch (row.capture) {
    case LegacyCapture::None:
        break;
    case LegacyCapture::FilterEnvEnabled:
        v.filterEnvEnabled = b;
        break;
    case LegacyCapture::LayerLfoEnabled:
        v.layerLfoEnabled.at(n) = b;
        break;
    case LegacyCapture::GlobalLfoEnabled:
        v.globalLfoEnabled = b;
        break;
    case LegacyCapture::LfoHostSync:
        v.lfoHostSync.at(n) = b;
        break;
    case LegacyCapture::GlideEnabled:
        v.glideEnabled = b;
        break;
    case LegacyCapture::GlobalLfoDest:
        v.globalLfoDest = u;
        break;
    case LegacyCapture::LayerLfoDest:
        v.layerLfoDest.at(n) = u;
        break;
    case LegacyCapture::LayerLfoWaveform:
        v.layerLfoWaveform.at(n) = u;
        break;
    case LegacyCapture::GlobalLfoWaveform:
        v.globalLfoWaveform = u;
        break;
    case LegacyCapture::LayerLfoDepth:
        v.layerLfoDepth.at(n) = f;
        break;
    case LegacyCapture::FilterCutoff:
        v.filterCutoff = f;
        break;
    case LegacyCapture::FilterEnvDepth:
        v.filterEnvDepth = f;
        // Tells a depth of 0 in the file apart from no depth at all, for which EndRead puts in
        // 100.
        v.filterEnvDepthSet = true;
        break;
    case LegacyCapture::LayerGain:
        v.layerGain.at(n) = f;
        break;
    case LegacyCapture::EffectsMode:
        v.effectsMode = u;
        break;
    case LegacyCapture::DistortionEnabled:
        v.distortionEnabled = b;
        break;
    case LegacyCapture::ChorusEnabled:
        v.chorusEnabled = b;
        break;
    case LegacyCapture::DelayEnabled:
        v.delayEnabled = b;
        break;
    case LegacyCapture::ReverbEnabled:
        v.reverbEnabled = b;
        break;
    case LegacyCapture::VelocityEnabled:
        v.velocityEnabled.at(n) = b;
        break;
    case LegacyCapture::AftertouchEnabled:
        v.aftertouchEnabled.at(n) = b;
        break;
    case LegacyCapture::VelocityAmpAmount:
        v.velocityAmpAmount = f;
        break;
    case LegacyCapture::VelocityModAmount:
        v.velocityModAmount = f;
        break;
    }
}

// Writes the current value of a row that needs converting; the target is the row's position, as
// MapLegacyParam returned it. Some cases write nothing, in which case the parameter keeps the
// value it had, or write a second parameter besides the target.
void LegacyPresetFileHandler::ConvertParam(uint32_t target, float f, bool /*b*/, uint32_t u)
{
    if (target >= kLegacyParamCount)
        return;
    const LegacyParamRow& row = GetLegacyParamRow(target);
    const uint32_t n = row.slot;
    switch (row.conversion) {
    case LegacyConversion::None:
        break;
    case LegacyConversion::SyncedTime:
        SetSyncedFloat(target, SyncedValue(u));
        break;
    case LegacyConversion::Seconds:
        // An old attack of 0.001 s becomes 1 ms.
        SetParamFloat(target, f * 1000.0f);
        break;
    case LegacyConversion::FilterMode:
        // Old type 0 becomes 2, and 9 becomes 16. A number of 10 or more has no counterpart and
        // leaves the parameter at the value ApplyOldDefaults gave it.
        if (u < kFilterModes.size())
            SetParamUInt(target, kFilterModes[u]);
        break;
    case LegacyConversion::LfoRate:
        if (!values_.lfoHostSync.at(n))
            SetParamFloat(target, f);
        break;
    case LegacyConversion::LfoRateSync:
        // The rate of an LFO that wasn't synced is dropped. Otherwise the flag set below records
        // that a rate was written, so that a sync entry later in the file doesn't replace it.
        if (values_.lfoHostSync.at(n)) {
            SetVeskBool("LFO%1_Sync", n, true);
            SetSyncedFloat(target, SyncedValue(u));
            values_.rateSyncDone.at(n) = true;
        }
        break;
    case LegacyConversion::LfoSync:
        // Works with the rate conversion in either file order. If the sync entry comes first, 35
        // is written and a later rate replaces it; if the rate came first, rateSyncDone keeps it.
        // The 35 is the old default rate 3 after conversion, 38 - 3. An unsynced LFO gets no write
        // here.
        if (values_.lfoHostSync.at(n) && !values_.rateSyncDone.at(n)) {
            SetVeskBool("LFO%1_Sync", n, true);
            SetVeskFloat("LFO%1_RateSync", n, 35.0f);
        }
        break;
    case LegacyConversion::PlaybackMode:
        // Modes 0 to 3 keep their number and loop. Mode 4 becomes mode 0 without a loop, and 5 or
        // more becomes mode 2 without a loop.
        SetParamUInt(target, u < 4 ? u : u == 4 ? 0 : 2);
        SetVeskBool("Pool%1_Loop_Enabled", n, u < 4);
        break;
    }
}

// Clamps to the range of the target parameter as the loaded preset contents declare it. If the
// parameter is missing, isn't a float or has an empty range, the value is passed on unclamped.
void LegacyPresetFileHandler::SetSyncedFloat(uint32_t target, float value)
{
    const PresetParamMap& params = GetFile()->GetContents().Params();
    const auto found = params.find(ParamKey(GetTargetElement(target), GetTargetParamId(target)));
    if (found != params.end()) {
        if (const auto* entry = std::get_if<PresetFloatParam>(&found->second)) {
            const value_range<float> range = entry->param.GetRange();
            if (!range.IsEmpty())
                value = std::clamp(value, range.first, range.last);
        }
    }
    SetParamFloat(target, value);
}

void LegacyPresetFileHandler::SetVeskFloat(const char* format, uint32_t number, float value)
{
    GetFile()->SetFloatParamValue(String(kVeskElement), Numbered(format, number), value);
}

void LegacyPresetFileHandler::SetVeskBool(const char* format, uint32_t number, bool value)
{
    GetFile()->SetBoolParamValue(String(kVeskElement), Numbered(format, number), value);
}

void LegacyPresetFileHandler::SetVeskUInt(const char* format, uint32_t number, uint32_t value)
{
    GetFile()->SetEnumParamValue(String(kVeskElement), Numbered(format, number), value);
}

void LegacyPresetFileHandler::SetCanopyBool(const char* id, bool value)
{
    GetFile()->SetBoolParamValue(String(kCanopy), String(id), value);
}

// Runs after the parameters and extra bytes have been read, because several writes below replace
// values that were read or defaulted before.
void LegacyPresetFileHandler::EndRead(uint32_t /*pluginVersion*/)
{
    // Must come before DeriveLayerGains, which turns the inversion off again for layers whose LFO
    // drives the gain. In the other order those layers would end up inverted.
    for (uint32_t n = 0; n < 4; ++n)
        SetVeskBool("ENV%1_Invert", n, true);
    DeriveLayerGains();
    SetVeskBool("ENV%1_Invert", 4, false);
    DeriveEnvelopeCurves();
    // The old layout had a separate glide switch. Off is expressed as a time of 0, which replaces
    // the converted time, even one given in the file.
    if (!values_.glideEnabled)
        GetFile()->SetFloatParamValue(String(kVeskElement), String("Glide_Time"), 0.0f);
    // Slot 1 is the amplitude switch, row 169. The two old percentages multiply: 50 and 80 give
    // 0.5 * 0.8 * 100 = 40. With the switch off the amount is 0, which is still written.
    const float velocityAmount = values_.velocityEnabled[1] ? (values_.velocityModAmount / 100.0f) *
                                                                  (values_.velocityAmpAmount / 100.0f) * 100.0f
                                                            : 0.0f;
    GetFile()->SetFloatParamValue(String(kVeskElement), String("Mod_Velocity_Amplitude_Amount"), velocityAmount);
    DeriveEffectSwitches();
    // The captured record stands in for the row's default here, as row 140 has no target and
    // ApplyOldDefaults passes it over.
    if (!values_.filterEnvDepthSet) {
        values_.filterEnvDepth = 100.0f;
        values_.filterEnvDepthSet = true;
    }
    DeriveFilterEnvAmount();
}

// Moves each layer's gain into its modulation amounts. At 0 dB the place is about 0.501, so a
// layer in the plain case gets a Target0 amount of -0.501, paired with the inverted envelope set
// in EndRead.
void LegacyPresetFileHandler::DeriveLayerGains()
{
    for (uint32_t n = 0; n < 4; ++n) {
        const float place = GainPlace(values_.layerGain[n]);
        // Both conditions are needed: the old destination must be 0 and the LFO must be marked in
        // routedLfoEnabled. Capture doesn't fill that field, so the LFO's own enable switch is not
        // enough.
        if (values_.routedLfoEnabled[n] && values_.layerLfoDest[n] == 0) {
            // The layer's LFO drove its gain: the gain moves into the modulation.
            SetVeskFloat("Pool%1_Gain_Target0_Amount", n, 0.5f * place);
            // The place is split evenly over two targets: 0 dB gives about 0.25 to each. The
            // writes that follow put the layer's own gain at -100 dB and its LFO depth at 0,
            // replacing what was read for them, while an old depth of 10 lives on as a Target0
            // amount of 0.1.
            SetVeskFloat("Pool%1_Gain_Target1_Amount", n, 0.5f * place);
            SetVeskUInt("Pool%1_Gain_Target0_CombineOperation", n, 0);
            SetVeskBool("ENV%1_Invert", n, false);
            SetVeskFloat("Pool%1_Gain", n, -100.0f);
            SetVeskFloat("LFO%1_Depth", n, 0.0f);
            SetVeskFloat("LFO%1_Depth_Target0_Amount", n, values_.layerLfoDepth[n] / 100.0f);
        } else {
            SetVeskFloat("Pool%1_Gain_Target0_Amount", n, -place);
        }
    }
}

void LegacyPresetFileHandler::DeriveEnvelopeCurves()
{
    // Layer envelopes 0-3 share one shape, the filter envelope 4 has its own.
    static constexpr std::array<std::pair<const char*, std::pair<float, float>>, 3> kCurves = {{
        {"ENV%1_AttackCurve", {-1.0f, -1.318f}},
        {"ENV%1_DecayCurve", {7.136f, 2.545f}},
        {"ENV%1_ReleaseCurve", {7.5f, 3.909f}},
    }};
    // The first number of a pair goes to envelopes 0-3, the second to envelope 4: the attack curve
    // is -1 for the layers and -1.318 for the filter.
    for (const auto& [format, values] : kCurves) {
        for (uint32_t n = 0; n < 4; ++n)
            SetVeskFloat(format, n, values.first);
        SetVeskFloat(format, 4, values.second);
    }
}

// Splits each old on/off switch into two, of which at most one is on. With mode 0 an enabled delay
// sets Delay_MasterEnabled and clears Delay_SendEnabled; any other mode does the reverse. Both are
// written even when off, so nothing set earlier remains.
void LegacyPresetFileHandler::DeriveEffectSwitches()
{
    GetFile()->SetEnumParamValue(String(kCanopy), String("FX Mode"), values_.effectsMode);
    const bool insert = values_.effectsMode == 0;
    const std::array<std::pair<const char*, bool>, 4> effects = {{
        {"Distortion", values_.distortionEnabled},
        {"Chorus", values_.chorusEnabled},
        {"Delay", values_.delayEnabled},
        {"Reverb", values_.reverbEnabled},
    }};
    for (const auto& [name, enabled] : effects) {
        // The joined name is a temporary that lives until the call returns, long enough for
        // SetCanopyBool to build its own String from it.
        SetCanopyBool((std::string(name) + "_MasterEnabled").c_str(), enabled && insert);
        SetCanopyBool((std::string(name) + "_SendEnabled").c_str(), enabled && !insert);
    }
}

void LegacyPresetFileHandler::DeriveFilterEnvAmount()
{
    // The envelope's depth as a move on a log cutoff scale from 30 Hz to 20 kHz,
    // never quite 0 so that the route stays.
    const double range = LogOrFloor(20000.0) - LogOrFloor(30.0);
    const double cutoff = values_.filterCutoff;
    const double depth = values_.filterEnvDepth / 100.0;
    float amount = 0.0f;
    // A positive depth moves the cutoff linearly towards 20 kHz, and the distance is then measured
    // on the log scale. A cutoff of 800 Hz at depth 100 reaches 20000, and ln(20000 / 800) /
    // ln(20000 / 30) is about 0.495.
    if (values_.filterEnvDepth >= 0.0f) {
        const double top = (20000.0 - cutoff) * depth + cutoff;
        const double s = (LogOrFloor(top) - LogOrFloor(cutoff)) / range;
        // Also catches a cutoff already at or above 20 kHz, where s is 0 or less, and a NaN, since
        // the comparison is then false.
        amount = s > 1e-5 ? static_cast<float>(s) : 1e-5f;
    } else {
        // The depth is negative here, so the sum moves down towards 30 Hz. A cutoff of 800 Hz at
        // depth -50 gives 770 * -0.5 + 800 = 415 Hz and an amount of about -0.10.
        const double bottom = (cutoff - 30.0) * depth + cutoff;
        const double s = (LogOrFloor(bottom) - LogOrFloor(cutoff)) / range;
        amount = s < -1e-5 ? static_cast<float>(s) : -1e-5f;
    }
    // With the global LFO enabled the amount goes to target 1 and target 0 is left alone;
    // otherwise it goes to target 0.
    GetFile()->SetFloatParamValue(
        String(kVeskElement),
        String(values_.globalLfoEnabled ? "Filter_Cutoff_Target1_Amount" : "Filter_Cutoff_Target0_Amount"), amount);
}

} // namespace Preset
