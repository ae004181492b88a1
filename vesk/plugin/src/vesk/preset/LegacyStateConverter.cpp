/*
 * Rewrites an old binary state as a new one in a single forward pass, copying most fields from one
 * little-endian stream to the other and replacing or dropping the rest. Both streams advance in
 * step, so the order of reads and writes is the format itself. Old route records are not written
 * where they are found: they are gathered in a member list, and some also switch on effects or
 * LFOs in the shared legacy values. Only after the last input is read are these records and the
 * legacy values merged into one route list, written at the end. The legacy values must therefore
 * be filled in before the conversion starts.
 */
#include "vesk/preset/LegacyStateConverter.h"

#include "vesk/preset/LegacyParamTable.h"
#include "vesk/preset/LegacyPresetFileHandler.h"
#include "vesk/preset/LegacyValues.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ByteStream.h"

#include <array>
#include <utility>

namespace Preset {

namespace {

// The two markers bracket the route list in the output. No route count is written, so the end
// marker is what closes the list.
constexpr uint32_t kRoutesBegin = 0xDEADFEED;
constexpr uint32_t kRoutesEnd = 0xDEADBABE;
constexpr uint32_t kMacroCount = 8;
// Slots 0 to 2 on the filter cutoff are shared by all kinds of source, and are handed out in the
// order in which BuildRoutes asks for them.
constexpr uint32_t kCutoffSlots = 3;

// The old oscillator layer's waveforms, the more specific names first.
constexpr std::array<std::pair<const char*, const char*>, 10> kSubTables = {{
    {"Sine Clean", "SUBPATH01-Sine/Sine Clean.wav"},
    {"Sine", "SUBPATH01-Sine/Sine Moog Modular.wav"},
    {"Saw", "SUBPATH02-Saw/Saw Moog Modular.wav"},
    {"Square", "SUBPATH04-Square/Square Moog Modular.wav"},
    {"Triangle", "SUBPATH03-Triangle/Triangle Moog Modular.wav"},
    {"Pulse", "SUBPATH05-Pulse/Pulse Moog Modular.wav"},
    {"Pink Noise Filtered", "SUBPATH06-Noise/Noise Pink Filtered Vesk 1.wav"},
    {"Pink Noise", "SUBPATH06-Noise/Noise Pink Vesk 1.wav"},
    {"White Noise Filtered", "SUBPATH06-Noise/Noise White Filtered Vesk 1.wav"},
    {"White Noise", "SUBPATH06-Noise/Noise White Moog.wav"},
}};

constexpr std::array<const char*, 7> kWavetables = {
    "Vesk 1/Sine.wavetable",   "Vesk 1/Square.wavetable",   "Vesk 1/Triangle.wavetable",
    "Vesk 1/Saw up.wavetable", "Vesk 1/Saw down.wavetable", "Analog/Sample & Hold.wavetable",
    "Vesk 1/Noise.wavetable",
};
const char* const kOtherWavetable = "Analog/Sines.wavetable";

const char* WavetableName(uint32_t waveform)
{
    // An index past the table gets the fallback name: 0 gives the sine table, 6 the noise table,
    // and 7 or more the fallback.
    return waveform < kWavetables.size() ? kWavetables[waveform] : kOtherWavetable;
}

// The old route numbering of types and elements differs from the parameters'.
uint32_t RouteType(int32_t code)
{
    constexpr std::array<uint32_t, 3> kTypes = {LegacyPresetFileHandlerBase::kFloat, LegacyPresetFileHandlerBase::kBool,
                                                LegacyPresetFileHandlerBase::kUnsigned};
    // Codes outside 0 to 2 pass through unchanged as unsigned, so -1 becomes 4294967295 and the
    // lookup of the legacy parameter decides about it.
    return code >= 0 && code < 3 ? kTypes[size_t(code)] : static_cast<uint32_t>(code);
}

int32_t RouteElement(int32_t code)
{
    constexpr std::array<int32_t, 4> kElements = {1, 0, 4, 2};
    // 0 becomes 1, 1 becomes 0, 2 becomes 4 and 3 becomes 2; other codes are kept.
    return code >= 0 && code < 4 ? kElements[size_t(code)] : code;
}

// A count of items of at least itemBytes each must fit in what is left, so that
// a damaged count fails at once instead of after billions of reads.
uint32_t ReadCount(Util::ByteStream& in, uint64_t itemBytes)
{
    uint32_t count = 0;
    in >> count;
    // The product is taken in 64 bits because it can exceed 32: a count of 1,000,000,000 with
    // 16-byte items needs 16,000,000,000 bytes, which would wrap to a smaller number and could
    // pass the check.
    if (uint64_t(count) * itemBytes > in.GetSize() - in.GetPosition())
        KV_THROW(Util::Exception::DataStreamIO(String("Ran out of bytes")));
    return count;
}

// Returns the value as well as copying it, so that a flag can land in the output and also steer
// what is read next. T fixes the number of bytes consumed and must match the old field's width.
template <typename T> T Copy(Util::ByteStream& in, Util::ByteStream& out)
{
    T value {};
    in >> value;
    out << value;
    return value;
}

String CopyString(Util::ByteStream& in, Util::ByteStream& out)
{
    String text;
    in.ReadString(text);
    out.WriteString(text);
    return text;
}

void SkipString(Util::ByteStream& in)
{
    String ignored;
    in.ReadString(ignored);
}

// The selection region as it is streamed: its head, the polygons' points and
// the groups of polygon indices.
void CopyRegion(Util::ByteStream& in, Util::ByteStream& out)
{
    Copy<int32_t>(in, out);
    Copy<uint8_t>(in, out);
    Copy<float>(in, out);
    const uint32_t polygons = ReadCount(in, sizeof(uint32_t));
    out << polygons;
    for (uint32_t p = 0; p < polygons; ++p) {
        // A point is a pair of doubles, 16 bytes, hence the loop over twice the count.
        const uint32_t points = ReadCount(in, 2 * sizeof(double));
        out << points;
        for (uint32_t i = 0; i < 2 * points; ++i)
            Copy<double>(in, out);
    }
    // A group takes at least 8 bytes, its leading integer and its member count, even when it has
    // no members.
    const uint32_t groups = ReadCount(in, sizeof(int32_t) + sizeof(uint32_t));
    out << groups;
    for (uint32_t g = 0; g < groups; ++g) {
        Copy<int32_t>(in, out);
        const uint32_t members = ReadCount(in, sizeof(int32_t));
        out << members;
        for (uint32_t i = 0; i < members; ++i)
            Copy<int32_t>(in, out);
    }
}

void CopyUiState(Util::ByteStream& in, Util::ByteStream& out)
{
    // A false flag is the whole block; nothing follows it in either stream.
    if (!Copy<bool>(in, out))
        return;
    const uint32_t entries = ReadCount(in, 2 * sizeof(uint32_t));
    out << entries;
    for (uint32_t e = 0; e < entries; ++e) {
        Copy<uint32_t>(in, out);
        // Checked against the bytes left before the vector is allocated, so a damaged length
        // cannot ask for gigabytes.
        const uint32_t size = ReadCount(in, 1);
        out << size;
        std::vector<uint8_t> bytes(size);
        in.ReadBytes(bytes);
        out.WriteBytes(bytes);
    }
}

} // namespace

LegacyStateConverter::LegacyStateConverter(LegacyPresetFileHandler& handler, LegacyValues& values)
    : handler_(handler), values_(values)
{
}

std::vector<uint8_t> LegacyStateConverter::Convert(const std::vector<uint8_t>& oldState)
{
    Util::ByteStream in(oldState.size(), oldState.data());
    Util::ByteStream out(oldState.size() + 1024);
    in.SetByteOrder(Util::DataStream::LittleEndian);
    out.SetByteOrder(Util::DataStream::LittleEndian);
    // Routes gathered by an earlier call on the same converter would otherwise be written again.
    oldRoutes_.clear();

    for (int i = 0; i < 4; ++i)
        Copy<uint32_t>(in, out);
    for (uint32_t layer = 0; layer < 4; ++layer)
        ConvertLayer(in, out, layer);
    // These five names have no counterpart in the input; they are inserted here from the legacy
    // values, four for the layers and then the global one.
    for (uint32_t n = 0; n < 4; ++n)
        out.WriteString(String(WavetableName(values_.layerLfoWaveform[n])));
    out.WriteString(String(WavetableName(values_.globalLfoWaveform)));

    bool hasRoutes = false;
    in >> hasRoutes;
    // The flag itself is not written. Both branches put exactly eight macro strings in the output,
    // so its layout is the same either way.
    if (hasRoutes) {
        ReadOldRoutes(in, out);
    } else {
        for (uint32_t m = 0; m < kMacroCount; ++m)
            out.WriteString(String("Macro"));
    }

    Copy<bool>(in, out);
    if (Copy<bool>(in, out)) {
        CopyString(in, out);
        CopyString(in, out);
    }
    CopyUiState(in, out);

    out << kRoutesBegin;
    // Must come after the route records are read, since a record can switch a layer's LFO on, and
    // before BuildRoutes, which tests this copy.
    values_.routedLfoEnabled = values_.layerLfoEnabled;
    for (const Route& route : BuildRoutes()) {
        out.WriteString(route.source);
        out.WriteString(String("Output"));
        out.WriteString(route.targetElement);
        out.WriteString(route.targetParam);
        out << route.slot;
    }
    out << kRoutesEnd;
    return out.GetBytes();
}

void LegacyStateConverter::ConvertLayer(Util::ByteStream& in, Util::ByteStream& out, uint32_t layer)
{
    String path;
    in.ReadString(path);
    // Layers 0 to 2 hold samples; the last one, 3, holds the waveform layer and has its path
    // looked up by name.
    out.WriteString(layer < 3 ? ConvertSamplePath(path) : ConvertSubPath(path));
    if (Copy<bool>(in, out))
        CopyRegion(in, out);
    Copy<int64_t>(in, out);
    Copy<int64_t>(in, out);
}

// Tries the library of the product settings first, with the original path, then a ".wav" of the
// same name in the editor's library. If neither is found the old path is kept, so the reference is
// not lost.
String LegacyStateConverter::ConvertSamplePath(const String& path) const
{
    const String wavPath = path.Replace(String(".vess"), String(".wav"));
    const String resolved = path.IndexOfString(".vess") ? handler_.ResolveLibraryPath(path) : String();
    if (!resolved.IsEmpty())
        return resolved;
    if (handler_.LibraryFileExists(wavPath))
        return wavPath;
    return path;
}

String LegacyStateConverter::ConvertSubPath(const String& path)
{
    // The name follows the "SUBPATH" placeholder; a shorter path has none.
    const unsigned placeholder = 7;
    const String name = path.Length() > placeholder ? path.Mid(placeholder) : String();
    // The first name contained in the text wins, so table order matters: "Sine Clean" also
    // contains "Sine" and would get the wrong file if the shorter name came first.
    for (const auto& [waveform, replacement] : kSubTables)
        if (name.IndexOfString(waveform))
            return String(replacement);
    return path;
}

void LegacyStateConverter::ReadOldRoutes(Util::ByteStream& in, Util::ByteStream& out)
{
    // A record takes at least 31 bytes: seven 4-byte words and three flags.
    const uint32_t count = ReadCount(in, 31);
    for (uint32_t r = 0; r < count; ++r)
        ReadOldRoute(in);
    // This string and the four after the macro names have no place in the new layout, but must be
    // read to keep the input aligned.
    SkipString(in);
    for (uint32_t m = 0; m < kMacroCount; ++m)
        CopyString(in, out);
    for (int i = 0; i < 4; ++i)
        SkipString(in);
}

// Reads the whole record before judging it, so that a return for an unknown parameter leaves the
// stream at the next one. A record is 31 bytes, plus 4 for each of the two optional floats whose
// flag is set.
void LegacyStateConverter::ReadOldRoute(Util::ByteStream& in)
{
    int32_t source = 0, ignoredInt = 0, param = 0, typeCode = 0, elementCode = 0;
    float ignoredFloat = 0.0f;
    bool flag = false;
    in >> source >> ignoredInt >> ignoredFloat >> ignoredFloat >> flag;
    in >> param >> typeCode >> elementCode;
    in >> flag;
    if (flag)
        in >> ignoredFloat;
    in >> flag;
    if (flag)
        in >> ignoredFloat;

    const checked_value<uint32_t> legacy = handler_.FindLegacyParam(RouteType(typeCode), RouteElement(elementCode),
                                                                    param);
    if (!legacy)
        return;
    const LegacyParamRow& row = GetLegacyParamRow(*legacy);
    // Mode 0 turns on the effect's master switch and any other mode its send switch; the opposite
    // one is turned off explicitly.
    const bool insert = values_.effectsMode == 0;
    const auto effect = [&](const char* name, bool& enabled) {
        handler_.SetCanopyBool((String(name) + "_MasterEnabled").CStr(), insert);
        handler_.SetCanopyBool((String(name) + "_SendEnabled").CStr(), !insert);
        enabled = true;
    };
    // A route to an old on/off parameter switches that effect or LFO on, whether or not the
    // parameter also maps to a current target below.
    switch (row.capture) {
    case LegacyCapture::DelayEnabled:
        effect("Delay", values_.delayEnabled);
        break;
    case LegacyCapture::ChorusEnabled:
        effect("Chorus", values_.chorusEnabled);
        break;
    case LegacyCapture::DistortionEnabled:
        effect("Distortion", values_.distortionEnabled);
        break;
    case LegacyCapture::ReverbEnabled:
        effect("Reverb", values_.reverbEnabled);
        break;
    case LegacyCapture::LayerLfoEnabled:
        values_.layerLfoEnabled.at(row.slot) = true;
        break;
    default:
        break;
    }
    bool needsConversion = false;
    // Only the target's id is needed for a route, so the conversion flag is ignored.
    if (const checked_value<uint32_t> target = handler_.MapLegacyParam(*legacy, needsConversion)) {
        const String id = handler_.GetTargetParamId(*target);
        if (!id.IsEmpty())
            oldRoutes_.push_back({source, id});
    }
}

bool LegacyStateConverter::TakeCutoffSlot(uint32_t& slot)
{
    if (values_.cutoffRouteSlot >= kCutoffSlots)
        return false;
    slot = values_.cutoffRouteSlot++;
    return true;
}

std::vector<LegacyStateConverter::Route> LegacyStateConverter::BuildRoutes()
{
    // A route with no current counterpart (an unknown destination or source, a
    // fourth cutoff slot) is left out whole.
    static constexpr std::array<const char*, 3> kLayerTargets = {"Gain", "CoarseTune", "Pan"};
    const auto numbered = [](const char* format, uint32_t n) { return String(format).ArgUInt(n); };
    std::vector<Route> routes;
    uint32_t slot = 0;

    for (uint32_t n = 0; n < 4; ++n) {
        const uint32_t dest = values_.layerLfoDest[n];
        if (!values_.routedLfoEnabled[n] || dest >= kLayerTargets.size())
            continue;
        routes.push_back({numbered("LFO%1", n), numbered("Pool%1", n), String(kLayerTargets[dest]), 0});
        // An LFO on gain also gets its depth driven by the layer's envelope.
        if (dest == 0)
            routes.push_back({numbered("ENV%1", n), numbered("LFO%1", n), String("Depth"), 0});
    }
    if (values_.globalLfoEnabled) {
        switch (values_.globalLfoDest) {
        case 0:
            routes.push_back({String("LFO4"), String("Master"), String("Gain"), 0});
            break;
        case 1:
            if (TakeCutoffSlot(slot))
                routes.push_back({String("LFO4"), String("Filter"), String("Cutoff"), slot});
            break;
        case 2:
            routes.push_back({String("LFO4"), String("Master"), String("Pan"), 0});
            break;
        default:
            break;
        }
    }
    // The enabled test comes first so that a disabled envelope uses up no slot.
    if (values_.filterEnvEnabled && TakeCutoffSlot(slot))
        routes.push_back({String("ENV4"), String("Filter"), String("Cutoff"), slot});
    for (uint32_t n = 0; n < 4; ++n) {
        // The envelope takes gain slot 0 unless the layer's LFO already holds it, in which case it
        // moves to slot 1.
        const bool lfoOnGain = values_.routedLfoEnabled[n] && values_.layerLfoDest[n] == 0;
        routes.push_back({numbered("ENV%1", n), numbered("Pool%1", n), String("Gain"), lfoOnGain ? 1u : 0u});
    }

    for (const OldRoute& old : oldRoutes_) {
        const checked_value<unsigned> split = old.targetId.IndexOf('_');
        if (!split || old.source < 0 || old.source > 8)
            continue;
        // The id is split at its first underscore: "Filter_Cutoff" gives element "Filter" and
        // parameter "Cutoff". Source 0 is the wheel and 1 to 8 are the macros. Slot 2 is the
        // default, replaced below for the cutoff.
        Route route {old.source == 0 ? String("ModWheel") : numbered("Macro%1", uint32_t(old.source)),
                     old.targetId.Left(*split), old.targetId.Mid(*split + 1), 2};
        if (route.targetElement == "Filter" && route.targetParam == "Cutoff" && !TakeCutoffSlot(route.slot))
            continue;
        routes.push_back(std::move(route));
    }

    static constexpr std::array<std::pair<const char*, const char*>, 4> kPerformanceTargets = {{
        {"LFO4", "Depth"},
        {"Master", "Gain"},
        {"Filter", "Cutoff"},
        {"Filter", "Resonance"},
    }};
    for (uint32_t k = 0; k < kPerformanceTargets.size(); ++k) {
        const String element(kPerformanceTargets[k].first);
        const String param(kPerformanceTargets[k].second);
        const bool cutoff = k == 2;
        // Velocity is not routed to the master gain, entry 1, even when its switch is on.
        const bool velocity = values_.velocityEnabled[k] && k != 1;
        if (velocity && (!cutoff || values_.cutoffRouteSlot < kCutoffSlots)) {
            uint32_t velocitySlot = 2;
            if (cutoff)
                TakeCutoffSlot(velocitySlot);
            routes.push_back({String("Velocity"), element, param, velocitySlot});
        }
        if (values_.aftertouchEnabled[k] && (!cutoff || values_.cutoffRouteSlot < kCutoffSlots)) {
            // Aftertouch uses slot 2, or 1 when velocity has taken 2 on the same target. For the
            // cutoff the shared counter overrides both; if earlier routes took slots 0 to 2,
            // neither source is added.
            uint32_t aftertouchSlot = velocity ? 1 : 2;
            if (cutoff)
                TakeCutoffSlot(aftertouchSlot);
            routes.push_back({String("Aftertouch"), element, param, aftertouchSlot});
        }
    }
    return routes;
}

} // namespace Preset
